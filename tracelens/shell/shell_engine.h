// ShellEngine: what the frame asks of the capture engine and the decode library. The program
// gives the real engine (the trace work object and the loader); tests give a scripted one.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tracelens/capture/link/trace_link.h"
#include "tracelens/capture/link/ue_command.h"

namespace qn {

class RebuildHost;

// The view's timers, which the engine's control thread restarts or stops (heartbeat 3,
// log-filter send 4). Callable from any thread.
class ViewTimers {
 public:
  virtual ~ViewTimers() = default;
  virtual void SetViewTimer(int id, std::chrono::milliseconds period) = 0;
  virtual void KillViewTimer(int id) = 0;
};

// The connection's side of a link loss: the engine's link ended without a disconnect. Called
// on the user-interface thread with the text to tell.
class LinkLossListener {
 public:
  virtual ~LinkLossListener() = default;
  virtual void OnLinkLost(const std::string& text) = 0;
};

class ShellEngine {
 public:
  virtual ~ShellEngine() = default;
  // Loads the decode library the ini names now and rereads the dictionary; false on failure.
  virtual bool ReloadDecodeLibrary() = 0;
  virtual bool MiniDecodeLib() const = 0;
  // Opens a ".qnl" or ".qnz" for viewing, the view reset to it before its replay starts; empty
  // on success, else the text to show.
  virtual std::string OpenLogFile(const std::string& path) = 0;
  // Root of the capture folders from the next capture on.
  virtual void SetStoreRoot(const std::string& root) = 0;
  // Offers to save the capture; false when the user cancelled the choice of a folder.
  virtual bool PromptSaveLogs() = 0;
  // Stops the capture and the replay; called once, before the windows go.
  virtual void Shutdown() = 0;

  // The capture of one port through the trace server. The defaults are those of an engine
  // without a link: nothing starts and nothing is sent.
  virtual bool StartWork(const std::string& /*name*/) { return false; }
  // Why the last StartWork failed, as the user reads it.
  virtual std::string StartFailure() const { return "There is no trace link"; }
  // Why the capture's rows are not stored now; empty while the store works.
  virtual std::string StoreProblem() const { return {}; }
  virtual void StopWork() {}
  virtual bool IsConnected() const { return false; }
  virtual TraceStats GetStats() const { return {}; }
  // Device version reports since the connect: the sequence number of periodic commands.
  virtual int VersionReports() const { return 0; }
  // Queues a device command (record class 6) without waiting for its acknowledgement; false
  // when it was not queued.
  virtual bool SendUeCommand(std::uint32_t /*trace_id*/, std::vector<std::uint8_t> /*payload*/,
                             std::uint16_t /*sqe_num*/) {
    return false;
  }
  // Sends a device command that waits for the modem's acknowledgement (sent again up to three
  // times); blocks the caller for at most the three waits.
  virtual UeCommandResult SendAckedUeCommand(std::uint32_t /*trace_id*/,
                                             std::vector<std::uint8_t> /*payload*/) {
    return UeCommandResult::kNotConnected;
  }
  // Moves the finished capture's files into the folder `target`; with `renew` a new capture
  // starts at once. Empty on success, else the text to show.
  virtual std::string SaveAs(const std::string& /*target*/, bool /*renew*/) {
    return "There is no capture to save";
  }
  // Drops the running capture and starts a new one; false on failure.
  virtual bool ResetStore() { return false; }
  // Where a chosen "loginfo.info" is copied: the active format file, in the writable data
  // folder, which is read before the program folder's own; empty when there is none.
  virtual std::string ActiveLogInfoPath() const { return {}; }
  // Reads the string-log formats again; false when they cannot be read.
  virtual bool ReloadLogInfo() { return false; }
  // The unpacked definitions of the decode library (all.tmp); empty while none is written.
  virtual std::filesystem::path AllTmpPath() const { return {}; }
  // Where the engine's timer requests go; nullptr stops them.
  virtual void SetViewTimers(ViewTimers* /*timers*/) {}
  // The store rebuild's host over the engine's log store (a chosen format file is used for
  // the rebuild only); nullptr when no store runs.
  virtual RebuildHost* StoreRebuildHost() { return nullptr; }
  // Who hears of a lost link (else the engine tells it itself); nullptr stops it.
  virtual void SetLinkLossListener(LinkLossListener* /*listener*/) {}
};

}  // namespace qn
