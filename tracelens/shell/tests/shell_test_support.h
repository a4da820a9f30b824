// Test doubles of the shell: a prompt that answers from a script and records what it was told,
// a scripted engine, and the QApplication the widget tests need.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <deque>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "tracelens/capture/store/store_rebuild.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/shell/shell_engine.h"
#include "tracelens/ui/user_prompt.h"

namespace qn::testing {

// The application lives until the tests end; it is deleted then, before the leak check, so that
// the font and platform caches it holds are released.
class ApplicationEnvironment final : public ::testing::Environment {
 public:
  void TearDown() override { delete QApplication::instance(); }
};

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "shell_tests";
  static char* argv[] = {name, nullptr};
  if (QApplication::instance()) return;
  new QApplication(argc, argv);
  ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
}

class ScriptedPrompt final : public UserPrompt {
 public:
  // Answers given in order; a question beyond the script is answered Cancel / No.
  std::deque<PromptAnswer> answers;
  std::deque<std::optional<std::string>> files;  // files and folders chosen, in order
  std::vector<std::string> questions, told, errors;

  PromptAnswer Ask(const std::string& text, PromptButtons buttons) override {
    questions.push_back(text);
    if (answers.empty()) {
      return buttons == PromptButtons::kYesNo ? PromptAnswer::kNo : PromptAnswer::kCancel;
    }
    const PromptAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Tell(const std::string& text) override { told.push_back(text); }
  void TellError(const std::string& text) override { errors.push_back(text); }
  std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&,
                                            const std::string&) override {
    return NextFile();
  }
  std::optional<std::string> ChooseOpenFile(const std::string&, const std::string&,
                                            const std::string&) override {
    return NextFile();
  }
  std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override {
    return NextFile();
  }

 private:
  std::optional<std::string> NextFile() {
    if (files.empty()) return std::nullopt;
    auto file = files.front();
    files.pop_front();
    return file;
  }
};

class ScriptedEngine final : public ShellEngine {
 public:
  std::deque<bool> reload_results;  // beyond the script: success
  bool mini = false;
  bool save_answer = true;
  int reloads = 0, save_prompts = 0, shutdowns = 0;
  std::vector<std::string> opened;
  std::string open_failure;
  TracelensView* view = nullptr;  // reset by a successful open
  std::string store_root;

  bool ReloadDecodeLibrary() override {
    ++reloads;
    if (reload_results.empty()) return true;
    const bool result = reload_results.front();
    reload_results.pop_front();
    return result;
  }
  bool MiniDecodeLib() const override { return mini; }
  // Like the viewer's engine, an open that succeeds resets `view` (when set) to the store.
  std::string OpenLogFile(const std::string& path) override {
    opened.push_back(path);
    if (open_failure.empty() && view) view->ResetForNewStore();
    return open_failure;
  }
  void SetStoreRoot(const std::string& root) override { store_root = root; }
  bool PromptSaveLogs() override {
    ++save_prompts;
    return save_answer;
  }
  void Shutdown() override { ++shutdowns; }
  RebuildHost* rebuild_host = nullptr;
  RebuildHost* StoreRebuildHost() override { return rebuild_host; }

  // The capture: StartWork answers start_result (a failure tells start_failure); sent commands
  // are kept; store_problem is what StoreProblem says.
  bool start_result = true;
  std::string start_failure = "Cannot connect to the trace server at 127.0.0.1:23328: refused";
  std::string store_problem;
  bool working = false;
  std::vector<std::string> starts;
  int stops = 0;
  int version_reports = 0;
  TraceStats stats;
  struct Command {
    std::uint32_t trace_id;
    std::vector<std::uint8_t> payload;
    std::uint16_t sqe_num;
  };
  std::vector<Command> commands;
  ViewTimers* timers = nullptr;

  bool StartWork(const std::string& name) override {
    starts.push_back(name);
    working = start_result;
    return start_result;
  }
  std::string StartFailure() const override { return start_failure; }
  std::string StoreProblem() const override { return store_problem; }
  void StopWork() override {
    ++stops;
    working = false;
  }
  bool IsConnected() const override { return working; }
  TraceStats GetStats() const override { return stats; }
  int VersionReports() const override { return version_reports; }
  bool SendUeCommand(std::uint32_t trace_id, std::vector<std::uint8_t> payload,
                     std::uint16_t sqe_num) override {
    commands.push_back({trace_id, std::move(payload), sqe_num});
    return working;
  }
  void SetViewTimers(ViewTimers* view_timers) override { timers = view_timers; }

  // Acknowledged commands go to `commands` too (SqeNum 0) and end with `acked_result`; with
  // `acked_gate` set, only once it is ready (at most 5 s: `acked_gate_timed_out` then tells).
  UeCommandResult acked_result = UeCommandResult::kAcknowledged;
  std::shared_future<void> acked_gate;
  bool acked_gate_timed_out = false;
  UeCommandResult SendAckedUeCommand(std::uint32_t trace_id,
                                     std::vector<std::uint8_t> payload) override {
    commands.push_back({trace_id, std::move(payload), 0});
    if (acked_gate.valid()) {
      acked_gate_timed_out =
          acked_gate.wait_for(std::chrono::seconds(5)) == std::future_status::timeout;
    }
    return acked_result;
  }

  // Store commands: saves are kept with their renew flag; the results come from the script.
  std::vector<std::pair<std::string, bool>> saves;
  std::string save_failure;
  bool reset_result = true, log_info_result = true;
  int resets = 0, log_info_reloads = 0;
  std::string SaveAs(const std::string& target, bool renew) override {
    saves.emplace_back(target, renew);
    return save_failure;
  }
  bool ResetStore() override {
    ++resets;
    return reset_result;
  }
  std::string active_log_info;
  std::string ActiveLogInfoPath() const override { return active_log_info; }
  bool ReloadLogInfo() override {
    ++log_info_reloads;
    return log_info_result;
  }
};

// A store rebuild host whose writer never starts.
class IdleRebuildHost final : public RebuildHost {
 public:
  bool UseFormatFile(const std::string&) override { return false; }
  void RestoreFormatFile() override {}
  bool StartRebuild(MsgQueue&) override { return false; }
  bool WriterAlive() const override { return false; }
  void StopRebuild() override {}
  bool SaveAs(const std::string&) override { return false; }
};

}  // namespace qn::testing
