/*
 * Answers the nine download calls from a script and keeps a log of them. Each call first goes
 * through Record, then reads its result from script_ under mutex_. StartDown hands the scripted
 * events to a player thread running Play, and JoinPlayer is the one place that stops and joins it.
 * Two locks divide the state: player_mutex_ covers the thread object, mutex_ the rest, and mutex_
 * must be free during a join because Play needs it to finish. The C functions at the end forward
 * to one shared instance.
 */
#include "platform/flashcore/fake/fake_flashcore.h"

namespace qn {
namespace {

// Building a std::string from a null pointer is undefined, and `code` may be null, so null gets a
// visible text.
std::string Text(const char* text) { return text ? text : "(null)"; }

}  // namespace

// Destroying a std::thread that is still joinable ends the program, so the player is joined first.
FakeFlashcore::~FakeFlashcore() { JoinPlayer(); }

void FakeFlashcore::JoinPlayer() {
  std::lock_guard player_lock(player_mutex_);
  stop_ = true;
  // Sent without mutex_, so a player about to wait can miss it; the 20 ms limit of the wait in
  // Play makes up for that.
  changed_.notify_all();
  if (player_.joinable()) player_.join();
  // Cleared only after the join, and still under player_mutex_, so the old player has seen the
  // stop and the next one does not start out stopped.
  stop_ = false;
}

void FakeFlashcore::Reset(FakeScript script) {
  // Must come before mutex_ is taken: the player locks mutex_ to end, so joining with it held
  // would deadlock.
  JoinPlayer();
  std::lock_guard lock(mutex_);
  script_ = std::move(script);
  calls_.clear();
  progress_ = nullptr;
  log_ = nullptr;
  status_ = nullptr;
  merge_log_ = nullptr;
  next_handle_ = 1;
  released_ = false;
  played_ = false;
}

std::vector<FakeCall> FakeFlashcore::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeFlashcore::ReleaseEvents() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

// False when `bound` runs out first. A stopped download counts as played too, since Play sets
// played_ on both ways out.
bool FakeFlashcore::WaitPlayed(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, bound, [this] { return played_; });
}

std::thread::id FakeFlashcore::EmitterThread() const {
  std::lock_guard lock(mutex_);
  return emitter_id_;
}

// Locks mutex_ itself, and the mutex is not recursive, so callers record before they take the
// lock.
void FakeFlashcore::Record(std::string name, std::vector<std::string> args) {
  std::lock_guard lock(mutex_);
  calls_.push_back({std::move(name), std::move(args)});
}

int FakeFlashcore::InitDown(const char* config, int mode, int* error, int kind) {
  Record("InitDown", {Text(config), std::to_string(mode), std::to_string(kind)});
  std::lock_guard lock(mutex_);
  if (error) *error = script_.init_error;
  // Handles count 1, 2, 3 from the last Reset; a scripted error gives 0 and uses up no number.
  return script_.init_error == 0 ? next_handle_++ : 0;
}

int FakeFlashcore::SetCallBack(FlashProgressCallback progress, FlashLogCallback log,
                               FlashStatusCallback status, int handle) {
  Record("SetCallBack", {std::to_string(handle)});
  std::lock_guard lock(mutex_);
  progress_ = progress;
  log_ = log;
  status_ = status;
  return 0;
}

int FakeFlashcore::StartDown(const char* image, int port, int flags, int handle) {
  Record("StartDown",
         {Text(image), std::to_string(port), std::to_string(flags), std::to_string(handle)});
  // Assigning to a joinable std::thread ends the program, so an earlier player is joined before
  // player_ is set again.
  JoinPlayer();
  {
    std::lock_guard lock(mutex_);
    if (script_.start_result != 0) return script_.start_result;
    // Cleared before the thread exists, so that WaitPlayed cannot take the previous download's end
    // for this one's. released_ stays as it is: after ReleaseEvents, later downloads are not held
    // until a Reset.
    played_ = false;
  }
  std::lock_guard player_lock(player_mutex_);
  player_ = std::thread([this, handle] { Play(handle); });
  return 0;
}

void FakeFlashcore::Play(int handle) {
  std::unique_lock lock(mutex_);
  emitter_id_ = std::this_thread::get_id();
  // A copy, as the lock is open during each callback.
  const std::vector<FakeEvent> events = script_.events;
  for (const FakeEvent& event : events) {
    while (script_.hold && !released_ && !stop_) {
      changed_.wait_for(lock, std::chrono::milliseconds(20));
    }
    // Checked before each event, held or not; a callback already running is finished first.
    if (stop_) break;
    // The callbacks run without the lock, as the caller may call back into the library.
    const auto progress = progress_;
    const auto log = log_;
    const auto status = status_;
    lock.unlock();
    switch (event.kind) {
      case FakeEvent::kProgress:
        if (progress) progress(event.first, event.second, handle);
        break;
      case FakeEvent::kLog:
        if (log) log(event.text.c_str(), handle);
        break;
      case FakeEvent::kStatus:
        if (status) status(event.first, handle);
        break;
    }
    lock.lock();
  }
  // Reached after the last event and after a stop alike.
  played_ = true;
  changed_.notify_all();
}

int FakeFlashcore::StopDown(int handle) {
  Record("StopDown", {std::to_string(handle)});
  JoinPlayer();
  return 0;
}

int FakeFlashcore::ReleaseDown(int handle) {
  Record("ReleaseDown", {std::to_string(handle)});
  JoinPlayer();
  return 0;
}

int FakeFlashcore::SetMergeCallBack(FlashMergeLogCallback merge_log) {
  Record("SetMergeCallBack", {merge_log ? "callback" : "(null)"});
  std::lock_guard lock(mutex_);
  merge_log_ = merge_log;
  return 0;
}

int FakeFlashcore::MergeFile(const char* folder, const char* output, const char* code, int kind) {
  Record("MergeFile", {Text(folder), Text(output), Text(code), std::to_string(kind)});
  // Lines, callback and result are copied under the lock and used after it, so the merge callback
  // may call into the fake. Without a callback the lines are dropped and the result stays the
  // same.
  std::vector<std::string> lines;
  FlashMergeLogCallback merge_log = nullptr;
  int result = 0;
  {
    std::lock_guard lock(mutex_);
    lines = script_.merge_log;
    merge_log = merge_log_;
    result = script_.merge_result;
  }
  for (const std::string& line : lines) {
    if (merge_log) merge_log(line.c_str());
  }
  return result;
}

int FakeFlashcore::SplitFile(const char* image, const char* folder, const char* code, int kind) {
  Record("SplitFile", {Text(image), Text(folder), Text(code), std::to_string(kind)});
  std::lock_guard lock(mutex_);
  return script_.split_result;
}

int FakeFlashcore::DiffFile(const char* old_image, const char* new_image, const char* diff,
                            int kind) {
  Record("DiffFile", {Text(old_image), Text(new_image), Text(diff), std::to_string(kind)});
  std::lock_guard lock(mutex_);
  return script_.diff_result;
}

FakeFlashcore& FakeFlashcoreInstance() {
  static FakeFlashcore fake;
  return fake;
}

FlashcoreApi FakeFlashcoreApi() {
  // Filled by position, so the order must match the fields of FlashcoreApi. StopDown and
  // ReleaseDown have the same type, as do the three file calls, so the compiler would not notice a
  // swap.
  return {::InitDown,         ::SetCallBack, ::StartDown, ::StopDown, ::ReleaseDown,
          ::SetMergeCallBack, ::MergeFile,   ::SplitFile, ::DiffFile};
}

}  // namespace qn

extern "C" {

int InitDown(const char* config, int mode, int* error, int kind) {
  return qn::FakeFlashcoreInstance().InitDown(config, mode, error, kind);
}
int SetCallBack(FlashProgressCallback progress, FlashLogCallback log, FlashStatusCallback status,
                int handle) {
  return qn::FakeFlashcoreInstance().SetCallBack(progress, log, status, handle);
}
int StartDown(const char* image, int port, int flags, int handle) {
  return qn::FakeFlashcoreInstance().StartDown(image, port, flags, handle);
}
int StopDown(int handle) { return qn::FakeFlashcoreInstance().StopDown(handle); }
int ReleaseDown(int handle) { return qn::FakeFlashcoreInstance().ReleaseDown(handle); }
int SetMergeCallBack(FlashMergeLogCallback merge_log) {
  return qn::FakeFlashcoreInstance().SetMergeCallBack(merge_log);
}
int MergeFile(const char* folder, const char* output, const char* code, int kind) {
  return qn::FakeFlashcoreInstance().MergeFile(folder, output, code, kind);
}
int SplitFile(const char* image, const char* folder, const char* code, int kind) {
  return qn::FakeFlashcoreInstance().SplitFile(image, folder, code, kind);
}
int DiffFile(const char* old_image, const char* new_image, const char* diff, int kind) {
  return qn::FakeFlashcoreInstance().DiffFile(old_image, new_image, diff, kind);
}

}  // extern "C"
