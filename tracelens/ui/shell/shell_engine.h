// ShellEngine: what the frame asks of the capture engine and the decode library. The program
// gives the real engine (the trace work object and the loader); tests give a scripted one.
#pragma once

#include <string>

namespace qn {

class ShellEngine {
 public:
  virtual ~ShellEngine() = default;
  // Loads the decode library the ini names now and rereads the dictionary; false on failure.
  virtual bool ReloadDecodeLibrary() = 0;
  virtual bool MiniDecodeLib() const = 0;
  // Opens a ".qnl" or ".qnz" for viewing; empty on success, else the text to show.
  virtual std::string OpenLogFile(const std::string& path) = 0;
  // Root of the capture folders from the next capture on.
  virtual void SetStoreRoot(const std::string& root) = 0;
  // Offers to save the capture; false when the user cancelled the choice of a folder.
  virtual bool PromptSaveLogs() = 0;
  // Stops the capture and the replay; called once, before the windows go.
  virtual void Shutdown() = 0;
};

}  // namespace qn
