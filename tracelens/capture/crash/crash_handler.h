// Crash handler: when the process dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT it leaves a
// dump file in the dump folder, writes the pending record the log store keeps ready, tells the
// user on stderr and then dies of the same signal (default action, so a core can still follow).
//
// Dump file: <dump folder><stem><work name>.dmp, a text report:
//   signal <number> <name>
//   code <si_code>
//   address <fault address, hex>
//   pid <process id>
//   backtrace:
//   <one line per frame, as backtrace_symbols_fd writes them>
// An existing file of that name is never overwritten: the process id is added to the name
// ("<stem><work name>_<pid>.dmp").
//
// Invariants:
//   (1) Everything the handler needs (paths, texts, alternate stack, unwinder) is prepared at
//       install time; the handler itself only uses async-signal-safe calls (open, write, close,
//       sigaction, raise) and backtrace, which is warmed up at install so it loads nothing later.
//   (2) The handler never commits or touches the log store database: rows not yet committed are
//       lost (the store commits often), the store file stays consistent through its journal.
//   (3) Work name and pending record are published by the setters with one atomic store into
//       one of two slots, so the handler sees the old or the new value whole (unless two more
//       updates land while it is reading, which is best effort by nature).
//   (4) The handler runs once: a second crash while it runs (in another thread) waits briefly
//       for the first to finish; a crash inside the handler itself dies at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "tracelens/capture/crash/thread_alt_stack.h"

namespace qn {

struct CrashHandlerConfig {
  std::string dump_folder;       // "<program folder>dump/"; made (all levels) at install
  std::string dump_stem;         // from a rule of dump_name.h
  std::string text_written;      // told on stderr after a dump was written
  std::string text_not_written;  // told on stderr when no dump could be written
};

enum class CrashInstallStatus {
  kInstalled,
  kNoFolder,          // dump_folder is empty
  kFolderNotCreated,  // the folder neither exists nor could be made
  kTooLong,           // a path or text exceeds the handler's fixed buffers
  kAltStackFailed,    // no alternate signal stack: a stack overflow could not be reported
  kSigactionFailed,
};

inline constexpr std::size_t kCrashPathMax = 4096;
// The dump's file name (stem, work name, "_<pid>", ".dmp") must stay one file-name component
// of at most 255 bytes (NAME_MAX): stems are at most 40 bytes, a pid at most 10 digits.
inline constexpr std::size_t kCrashStemMax = 40;
inline constexpr std::size_t kCrashWorkNameMax = 200;
static_assert(kCrashStemMax + (kCrashWorkNameMax - 1) + 11 + 4 <= 255);
inline constexpr std::size_t kCrashTextMax = 256;

// Installs the handlers for the calling process and an alternate signal stack for the calling
// thread (every thread started later gets its own: thread_alt_stack.h). Call once at start-up
// from the main thread.
CrashInstallStatus InstallCrashHandler(const CrashHandlerConfig& config);

// The name the capture was last started with (for example "_7"); empty before. It becomes
// part of the dump's file name, so it is refused (and the old name stays) when it is longer
// than kCrashWorkNameMax - 1 or holds a '/' or a NUL: the dump never leaves its folder.
bool SetCrashWorkName(std::string_view work_name);

// The record being decoded, which the handler writes best-effort to `path` at a crash as one
// line of "\x%02X" per byte. The owner registers its buffer once: the handler reads `*length`
// when it runs (at most `capacity` bytes; 0 writes no file), so nothing is published per record.
// The owner keeps both alive until it registers another buffer or clears it. False when the
// path is too long.
bool SetCrashPendingRecord(const std::uint8_t* bytes, const std::atomic<std::size_t>* length,
                           std::size_t capacity, std::string_view path);
void ClearCrashPendingRecord();

}  // namespace qn
