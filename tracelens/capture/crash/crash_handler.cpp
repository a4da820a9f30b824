/*
 * Splits the work into a part that may allocate and lock, run by normal code, and a part that runs
 * inside the signal and reads prepared globals. InstallCrashHandler and the setters fill fixed
 * arrays; the handler finds the current slots through acquire loads of their indices. On a signal,
 * control goes from EnterHandler through OpenDumpFile and WriteReport to WritePendingRecord, then
 * to the stderr line, and ends in DieBySignal, which does not return.
 */
#include "tracelens/capture/crash/crash_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "tracelens/capture/crash/signal_safe_text.h"

namespace qn {
namespace {

struct SignalName {
  int number;
  std::string_view name;
};
constexpr SignalName kCrashSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},   {SIGILL, "SIGILL"},
    {SIGFPE, "SIGFPE"},   {SIGABRT, "SIGABRT"},
};

constexpr int kMaxFrames = 64;

// Fixed at install time, read by the handler.
char g_dump_base[kCrashPathMax];  // dump folder + stem
char g_text_written[kCrashTextMax];
char g_text_not_written[kCrashTextMax];

// Two slots per published value: a setter fills the slot the handler is not pointed at, then
// moves the index with one atomic store.
struct WorkNameSlot {
  char text[kCrashWorkNameMax];
};
// Bytes and length stay in the caller's memory and are read at the crash; only the path is copied
// into the slot.
struct PendingSlot {
  const std::uint8_t* bytes;
  const std::atomic<std::size_t>* length;
  std::size_t capacity;
  char path[kCrashPathMax];
};
WorkNameSlot g_work_names[2];
std::atomic<int> g_work_name_index{-1};
PendingSlot g_pending[2];
std::atomic<int> g_pending_index{-1};
std::mutex g_setter_mutex;  // guards the slots not yet published; the handler never takes it

std::atomic<long> g_crashing_thread{0};
std::unique_ptr<CrashAltStack> g_main_alt_stack;

// The capacity counts the closing NUL: 200 bytes take 199 characters. The size is tested before
// any store, so a refused text leaves the buffer unchanged.
bool CopyBounded(char* out, std::size_t capacity, std::string_view text) {
  if (text.size() >= capacity) return false;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return true;
}

std::string_view CrashSignalName(int number) {
  for (const auto& s : kCrashSignals)
    if (s.number == number) return s.name;
  return "?";
}

// write may take only part of the data, so the loop goes on from there; an interrupted call is
// repeated, any other failure gives up.
bool WriteAll(int fd, const void* data, std::size_t length) {
  const auto* p = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t n = write(fd, p, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    length -= std::size_t(n);
  }
  return true;
}

bool WriteText(int fd, std::string_view text) { return WriteAll(fd, text.data(), text.size()); }

template <std::size_t N>
bool BuildDumpPath(SignalSafeText<N>& path, bool with_pid) {
  path.Append(g_dump_base);
  if (const int index = g_work_name_index.load(std::memory_order_acquire); index >= 0)
    path.Append(g_work_names[index].text);
  if (with_pid) path.Append("_").AppendDecimal(std::uint64_t(getpid()));
  path.Append(".dmp");
  return !path.Overflowed();
}

// Opens a new dump file; never overwrites an earlier crash's dump.
int OpenDumpFile() {
  for (bool with_pid : {false, true}) {
    // Room for the longest parts: 4095 bytes of base, 199 of work name and 15 for the underscore,
    // ten pid digits and .dmp make 4309, below the 4328 here.
    SignalSafeText<kCrashPathMax + kCrashWorkNameMax + 32> path;
    if (!BuildDumpPath(path, with_pid)) return -1;
    // O_EXCL makes the test for an existing file and its creation one step. Only EEXIST leads to
    // the second try; other errors, such as a missing folder, end the search.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (with_pid ? O_TRUNC : O_EXCL);
    const int fd = open(path.CStr(), flags, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteReport(int fd, int signal_number, const siginfo_t* info) {
  SignalSafeText<512> head;
  head.Append("signal ").AppendDecimal(std::uint64_t(signal_number)).Append(" ");
  head.Append(CrashSignalName(signal_number)).Append("\ncode ");
  head.AppendSigned(info ? info->si_code : 0).Append("\naddress ");
  head.AppendHex(info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0).Append("\npid ");
  head.AppendDecimal(std::uint64_t(getpid())).Append("\nbacktrace:\n");
  if (!WriteText(fd, head.View())) return false;
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  // Writes straight to the descriptor, while backtrace_symbols would allocate its result with
  // malloc.
  backtrace_symbols_fd(frames, count, fd);
  return true;
}

void WritePendingRecord() {
  const int index = g_pending_index.load(std::memory_order_acquire);
  if (index < 0) return;
  const PendingSlot& slot = g_pending[index];
  // The counter belongs to the owner of the buffer, so it is clamped before any byte is read.
  std::size_t length = slot.length->load(std::memory_order_acquire);
  if (length > slot.capacity) length = slot.capacity;
  if (length == 0) return;
  const int fd = open(slot.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char text[256];  // 64 bytes as "\x%02X" per write
  std::size_t n = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t byte = slot.bytes[i];
    text[n++] = '\\';
    text[n++] = 'x';
    text[n++] = kDigits[byte >> 4];
    text[n++] = kDigits[byte & 0xF];
    // Each byte adds four characters, so n meets 256 exactly after 64 bytes. A 70-byte record goes
    // out as 256 and then 24 characters.
    if (n == sizeof text) {
      if (!WriteAll(fd, text, n)) break;
      n = 0;
    }
  }
  if (n > 0) WriteAll(fd, text, n);
  close(fd);
}

[[noreturn]] void DieBySignal(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  // The signal is blocked while its handler runs; without this, raise would leave it pending and
  // the process would end through _exit, not by the signal.
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // only when the default action did not end the process
}

// Lets only the first crashing thread write; see invariant (4).
bool EnterHandler() {
  const long self = syscall(SYS_gettid);
  long expected = 0;
  // Succeeds just for the thread that finds 0. Another thread sleeps up to 50 times 100 ms, about
  // 5 seconds, before it gets false; the owning thread gets false at once.
  if (g_crashing_thread.compare_exchange_strong(expected, self)) return true;
  if (expected != self) {
    const timespec pause{0, 100 * 1000 * 1000};
    for (int i = 0; i < 50; ++i) nanosleep(&pause, nullptr);
  }
  return false;
}

void CrashSignalHandler(int signal_number, siginfo_t* info, void*) {
  if (!EnterHandler()) DieBySignal(signal_number);
  const int saved_errno = errno;
  const int fd = OpenDumpFile();
  bool written = fd >= 0 && WriteReport(fd, signal_number, info);
  // A failed close can be the first report of lost data, so it also selects the not-written text.
  if (fd >= 0 && close(fd) != 0) written = false;
  WritePendingRecord();
  WriteText(STDERR_FILENO, written ? g_text_written : g_text_not_written);
  WriteText(STDERR_FILENO, "\n");
  errno = saved_errno;
  DieBySignal(signal_number);
}

bool MakeFolder(const std::string& folder) {
  std::error_code error;
  // Also returns false for a folder that already exists, so the result is ignored and is_directory
  // decides.
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

}  // namespace

CrashInstallStatus InstallCrashHandler(const CrashHandlerConfig& config) {
  if (config.dump_folder.empty()) return CrashInstallStatus::kNoFolder;
  std::string base = config.dump_folder;
  if (base.back() != '/') base += '/';
  const std::string dump_base = base + config.dump_stem;
  // Lengths are checked before the folder is made or a global changes, which is why the
  // CopyBounded results below need no test.
  if (dump_base.size() >= kCrashPathMax || config.dump_stem.size() > kCrashStemMax ||
      config.text_written.size() >= kCrashTextMax ||
      config.text_not_written.size() >= kCrashTextMax)
    return CrashInstallStatus::kTooLong;
  if (!MakeFolder(base)) return CrashInstallStatus::kFolderNotCreated;
  CopyBounded(g_dump_base, sizeof g_dump_base, dump_base);
  CopyBounded(g_text_written, sizeof g_text_written, config.text_written);
  CopyBounded(g_text_not_written, sizeof g_text_not_written, config.text_not_written);

  // The first backtrace loads the unwinder (it may allocate); do it here, not in the handler.
  void* warm_up[4];
  backtrace(warm_up, 4);

  if (!g_main_alt_stack) g_main_alt_stack = std::make_unique<CrashAltStack>();
  if (!g_main_alt_stack->Active()) return CrashInstallStatus::kAltStackFailed;

  struct sigaction action {};
  action.sa_sigaction = CrashSignalHandler;
  // SA_ONSTACK lets the handler run after a stack overflow, when the normal stack has no room for
  // its frame.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  // Blocks all five signals during the handler, so a second one cannot nest another run in this
  // thread.
  for (const auto& s : kCrashSignals) sigaddset(&action.sa_mask, s.number);
  for (const auto& s : kCrashSignals)
    if (sigaction(s.number, &action, nullptr) != 0) return CrashInstallStatus::kSigactionFailed;
  return CrashInstallStatus::kInstalled;
}

bool SetCrashWorkName(std::string_view work_name) {
  // The explicit length 2 keeps the NUL in the search set; otherwise the view would end before it.
  if (work_name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) return false;
  std::lock_guard lock(g_setter_mutex);
  // Indices -1 and 1 lead to slot 0, and 0 leads to slot 1, so the published slot is not written.
  // A refused copy returns before the store, and the old name stays.
  const int next = g_work_name_index.load(std::memory_order_relaxed) == 0 ? 1 : 0;
  if (!CopyBounded(g_work_names[next].text, kCrashWorkNameMax, work_name)) return false;
  g_work_name_index.store(next, std::memory_order_release);
  return true;
}

bool SetCrashPendingRecord(const std::uint8_t* bytes, const std::atomic<std::size_t>* length,
                           std::size_t capacity, std::string_view path) {
  if (bytes == nullptr || length == nullptr) return false;
  std::lock_guard lock(g_setter_mutex);
  const int next = g_pending_index.load(std::memory_order_relaxed) == 0 ? 1 : 0;
  PendingSlot& slot = g_pending[next];
  if (!CopyBounded(slot.path, kCrashPathMax, path)) return false;
  slot.bytes = bytes;
  slot.length = length;
  slot.capacity = capacity;
  // Stored last with release, so a handler that loads this index also sees the fields filled
  // above.
  g_pending_index.store(next, std::memory_order_release);
  return true;
}

void ClearCrashPendingRecord() {
  std::lock_guard lock(g_setter_mutex);
  g_pending_index.store(-1, std::memory_order_release);
}

}  // namespace qn
