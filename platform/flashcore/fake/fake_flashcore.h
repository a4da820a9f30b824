// FakeFlashcore: a scriptable stand-in for the outside download library, for tests only. It
// exports the library's nine C functions (so it also loads through FlashcoreLibrary when copied
// as libflashcore.so), records every call with its arguments, and plays a scripted download
// on a thread of its own, as the real library calls its callbacks.
// Invariants:
//   (1) A started download plays its events in order on one emitter thread, with the handle
//       StartDown was given; the thread is joined by StopDown, ReleaseDown, the next StartDown,
//       Reset and the destructor, never detached.
//   (2) With `hold` set, each event waits until ReleaseEvents() or a stop; every wait is
//       bounded so that a stop is seen within 20 ms.
//   (3) Merge, split and diff run on the caller's thread; MergeFile reports the scripted
//       merge log lines through the merge callback before it returns.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/flashcore/flashcore_library.h"

namespace qn {

struct FakeEvent {
  enum Kind { kProgress, kLog, kStatus } kind;
  int first = 0;     // progress type or status code
  int second = 0;    // progress value
  std::string text;  // log line
};

inline FakeEvent FakeProgress(int type, int value) {
  return {FakeEvent::kProgress, type, value, {}};
}
inline FakeEvent FakeLog(std::string text) { return {FakeEvent::kLog, 0, 0, std::move(text)}; }
inline FakeEvent FakeStatus(int code) { return {FakeEvent::kStatus, code, 0, {}}; }

struct FakeScript {
  int init_error = 0;    // InitDown's error code; non-zero gives handle 0
  int start_result = 0;  // StartDown's result; non-zero plays nothing
  std::vector<FakeEvent> events;
  bool hold = false;
  int merge_result = 0;
  std::vector<std::string> merge_log;
  int split_result = 0;
  int diff_result = 0;
};

struct FakeCall {
  std::string name;
  std::vector<std::string> args;  // in order; ints as decimal, a null text as "(null)"
};

class FakeFlashcore {
 public:
  ~FakeFlashcore();

  // Joins a running download, forgets calls and callbacks and takes `script`.
  void Reset(FakeScript script = {});
  std::vector<FakeCall> Calls() const;
  // Lets held events go on.
  void ReleaseEvents();
  // Waits (at most `bound`) until the last started download has played every event.
  bool WaitPlayed(std::chrono::milliseconds bound);
  // The id of the thread that played the last download's events.
  std::thread::id EmitterThread() const;

  // The library's exports, as the C functions call them.
  int InitDown(const char* config, int mode, int* error, int kind);
  int SetCallBack(FlashProgressCallback progress, FlashLogCallback log, FlashStatusCallback status,
                  int handle);
  int StartDown(const char* image, int port, int flags, int handle);
  int StopDown(int handle);
  int ReleaseDown(int handle);
  int SetMergeCallBack(FlashMergeLogCallback merge_log);
  int MergeFile(const char* folder, const char* output, const char* code, int kind);
  int SplitFile(const char* image, const char* folder, const char* code, int kind);
  int DiffFile(const char* old_image, const char* new_image, const char* diff, int kind);

 private:
  void Record(std::string name, std::vector<std::string> args);
  void Play(int handle);
  void JoinPlayer();

  mutable std::mutex mutex_;  // guards script_, calls_, callbacks, next_handle_, flags
  std::condition_variable changed_;
  FakeScript script_;
  std::vector<FakeCall> calls_;
  FlashProgressCallback progress_ = nullptr;
  FlashLogCallback log_ = nullptr;
  FlashStatusCallback status_ = nullptr;
  FlashMergeLogCallback merge_log_ = nullptr;
  int next_handle_ = 1;
  bool released_ = false;
  bool played_ = false;
  std::thread::id emitter_id_;
  std::atomic<bool> stop_{false};
  std::mutex player_mutex_;  // guards player_ (start and join)
  std::thread player_;
};

// The one fake behind the exported C functions of this library.
FakeFlashcore& FakeFlashcoreInstance();
// A table over the exported C functions, for tests that link the fake.
FlashcoreApi FakeFlashcoreApi();

}  // namespace qn
