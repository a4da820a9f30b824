// Shared by the tool tests: a fixture owning the QApplication of a suite, and a prompt recorder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <string>
#include <vector>

#include "tracelens/ui/dialog_prompt.h"

namespace qn::testing {

class ToolsUiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "tools_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  DialogPrompt Recorder() {
    return [this](QWidget*, const QString& text) { messages_.push_back(text.toStdString()); };
  }
  std::vector<std::string> messages_;

 private:
  static inline QApplication* app_ = nullptr;
};

}  // namespace qn::testing
