// The QApplication of the window tests, deleted when the tests end (before the leak check).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

namespace qn::test {

class ApplicationEnvironment final : public ::testing::Environment {
 public:
  void TearDown() override { delete QApplication::instance(); }
};

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "qn_view_tests";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance()) return;
  new QApplication(argc, argv);
  ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
}

}  // namespace qn::test
