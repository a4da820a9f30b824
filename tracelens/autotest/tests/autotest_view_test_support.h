// Shared by the AutoTest window tests: the QApplication of a suite, and prompts that answer from
// a script and record what they were told.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tracelens/autotest/autotest_prompts.h"

namespace qn::testing {

// The application lives until the tests end and is deleted then, before the leak check, so
// that the font and platform caches it holds are released.
class AutoTestApplication final : public ::testing::Environment {
 public:
  void TearDown() override { delete QApplication::instance(); }
};

inline void EnsureAutoTestApplication() {
  static int argc = 1;
  static char name[] = "autotest_view_tests";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance()) return;
  new QApplication(argc, argv);
  ::testing::AddGlobalTestEnvironment(new AutoTestApplication);
}

class AutoTestUiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureAutoTestApplication(); }
};

struct ScriptedAutoTestPrompts {
  std::vector<std::string> told, asked;
  std::deque<bool> answers;  // beyond the script: No
  std::deque<std::optional<std::string>> files;

  AutoTestPrompts Prompts() {
    AutoTestPrompts prompts;
    prompts.tell = [this](QWidget*, const QString& text) { told.push_back(text.toStdString()); };
    prompts.ask = [this](QWidget*, const QString& text) {
      asked.push_back(text.toStdString());
      if (answers.empty()) return false;
      const bool answer = answers.front();
      answers.pop_front();
      return answer;
    };
    prompts.choose_file = [this](QWidget*, bool, const QString&,
                                 const QString&) -> std::optional<std::string> {
      if (files.empty()) return std::nullopt;
      auto file = files.front();
      files.pop_front();
      return file;
    };
    return prompts;
  }
};

}  // namespace qn::testing
