// CRawRecorder: collects the blocks of one memory dump of the modem and writes them as one
// ".bin" file into the capture folder when the last block has come.
//
// File name: <folder>/<name>_<Y><M><D><h><m><s>.bin with the local time's fields in decimal
// without leading zeros (other programs look for this form); "_<n>" is added before ".bin"
// when that file exists already, so two dumps in one second both survive.
//
// Invariants:
//   (1) The dump name comes from the device: every character outside [A-Za-z0-9_.-] becomes
//       '_', the name is cut to kMaxDumpName bytes, "", "." and ".." become "dump"
//       and any other leading '.' becomes '_', so the file always lands inside the folder and its
//       name stays a valid length.
//   (2) One limit, kMaxDumpBytes, bounds what is held; a block beyond it is dropped and the
//       dump is marked truncated. Blocks of up to kMaxDumpBlock bytes (the largest body a
//       memory-dump record can carry) are taken.
//   (3) Save reports what happened: written (and truncated or not, with its size), or failed
//       with the system's reason. A dump that could not be written is never reported as
//       written, and its partial file is removed.
//       No filesystem error escapes as an exception: the path holds device text.
//   (4) mutex_ guards everything: the store's writer appends while another thread may save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tracelens/capture/core/trace_record.h"

namespace qn {

inline constexpr std::size_t kMaxDumpBytes = 10485760;
// A memory-dump payload holds 4 bytes of head (DumpSeq, BodyLen) and the block's body.
inline constexpr std::size_t kMaxDumpBlock = kMaxPayloadSize - 4;
static_assert(kMaxDumpBlock == 4075);
// Room for "_<stamp>_<n>.bin" behind the name within a 255-byte file name.
inline constexpr std::size_t kMaxDumpName = 200;

// `name` made safe as one file-name component (invariant 1).
std::string SanitiseDumpName(std::string_view name);
// "<name>_<Y><M><D><h><m><s>" of `when`, no leading zeros.
std::string DumpFileStem(const std::string& name, const std::tm& when);

struct DumpSaveResult {
  enum class Status { kWritten, kTruncated, kFailed } status = Status::kWritten;
  std::string path;    // the file written, or the one that failed
  std::string reason;  // why it failed: the system's words ("No space left on device")
  std::size_t bytes = 0;  // bytes written (a truncated dump: where it was cut)
};

class CRawRecorder {
 public:
  void SetTarget(std::string_view name, std::string folder);
  // False when the block was dropped (empty, larger than kMaxDumpBlock, or past the limit).
  bool Append(std::span<const std::uint8_t> data);
  // Writes what is held and empties the recorder; `when` is the local time of the stamp.
  DumpSaveResult Save(const std::tm& when);
  DumpSaveResult Save();
  // Empties the recorder without writing a file: a new dump began before this one ended.
  void Discard();

  std::size_t BytesHeld() const;

 private:
  mutable std::mutex mutex_;
  std::string name_ = "dump";
  std::string folder_;
  std::vector<std::uint8_t> bytes_;
  bool truncated_ = false;
};

}  // namespace qn
