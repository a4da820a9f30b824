// Records the uses of shared connections without their lock (see SetUnlockedUseHandler) while
// it lives, instead of the default report.
#pragma once

#include <string>
#include <vector>

#include "tracelens/capture/core/cpp_sqlite3.h"

namespace qn::test {

class UnlockedUseRecorder {
 public:
  UnlockedUseRecorder() : before_(SetUnlockedUseHandler(&Record)) { Uses().clear(); }
  ~UnlockedUseRecorder() { SetUnlockedUseHandler(before_); }
  UnlockedUseRecorder(const UnlockedUseRecorder&) = delete;
  UnlockedUseRecorder& operator=(const UnlockedUseRecorder&) = delete;

  // What was done without the lock, in order ("step", "finalize", ...).
  static std::vector<std::string>& Uses() {
    static std::vector<std::string> uses;
    return uses;
  }

 private:
  static void Record(const char* what) { Uses().emplace_back(what); }

  UnlockedUseHandler before_;
};

}  // namespace qn::test
