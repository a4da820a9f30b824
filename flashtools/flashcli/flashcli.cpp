/*
 * Runs one command of a flashing tool: it reads the option in args[1], checks the arguments, calls
 * the matching Flashcore function and turns the outcome into printed text and an exit code. Merge,
 * split and diff are single calls whose result number goes straight to TellResult. A download
 * instead reports through callbacks, so Download starts it and then polls flags in the shared
 * g_download until a final status arrives or the wait runs out. RunFlashcli must attach the output
 * streams to g_download before a download and detach them afterwards, because the callbacks print
 * through it.
 */
#include "flashtools/flashcli/flashcli.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/flashcore/flashcore_texts.h"
#include "platform/ini_file.h"

namespace qn {
namespace {

constexpr const char* kParameterError = "参数错误";
constexpr const char* kFormatError = "格式错误";
constexpr const char* kDiffError = "差分错误";
constexpr const char* kCodeRefused = "加密码不符合要求";

// Shared with the library's callback thread while a download runs.
struct DownloadState {
  // True from just before StartDown until an end status, or until StartDown itself fails;
  // Download's wait loop runs on it.
  std::atomic<bool> busy{false};
  // Set only by a success status, so a timeout, a failed start or an error status leaves it false
  // and Download returns kFlashcliFailed.
  std::atomic<bool> done{false};
  std::atomic<bool> show_log{false};
  std::mutex out_mutex;  // guards *out, *err and the writes to them from both threads
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;

  void Print(std::string_view line) { Write(out, line); }
  void PrintError(std::string_view line) { Write(err, line); }

 private:
  void Write(std::ostream* to, std::string_view line) {
    // The lock covers the null check as well as the write, so the stream cannot be detached
    // between the two, and lines from two threads do not mix.
    std::lock_guard lock(out_mutex);
    if (to) *to << line << '\n' << std::flush;
  }
};

// Global because the callbacks receive only text and numbers, no pointer to a caller's state. It
// therefore serves one download at a time.
DownloadState g_download;

int OnProgress(int, int, int) { return 0; }

int OnLog(const char* text, int) {
  if (g_download.show_log && text) g_download.Print(text);
  return 0;
}

// Success text goes to standard output and other known text to standard error. An end code without
// text is shown by number, for example "Download Error 7"; a code that has no text and ends
// nothing prints nothing.
int OnStatus(int code, int) {
  const std::string_view text = DownloadStatusText(code);
  if (IsDownloadSuccess(code)) {
    if (!text.empty()) g_download.Print(text);
  } else if (!text.empty()) {
    g_download.PrintError(text);
  } else if (IsDownloadEnd(code)) {
    g_download.PrintError("Download Error " + std::to_string(code));
  }
  // done must be set before busy is cleared: the waiting thread may leave its loop as soon as busy
  // is false, and it then reads done to choose the exit code.
  if (IsDownloadSuccess(code)) g_download.done = true;
  if (IsDownloadEnd(code)) g_download.busy = false;
  return 0;
}

constexpr IntRange kComNumberRange{1, std::numeric_limits<int>::max(), "a COM port number"};

int Download(const std::vector<std::string>& args, const FlashcoreApi& api,
             const std::string& config_path, std::ostream& err, FlashcliClock& clock) {
  if (args.size() < 4) {
    err << kParameterError << '\n';
    return kFlashcliBadArguments;
  }
  const std::string& image = args[3];
  const std::optional<int> port = ParseWholeNumber(args[2], kComNumberRange);
  if (!port) {
    err << kParameterError << ": " << args[2] << " is not a COM port number (for COM4 write 4)\n";
    return kFlashcliBadArguments;
  }
  // A value that does not parse gives an empty optional, which never equals 1, so the log stays
  // off.
  g_download.show_log = args.size() == 5 && ParseWholeNumber(args[4]) == 1;
  // g_download outlives a run, so a done left over from an earlier download in the same process
  // would otherwise turn a failure into success.
  g_download.busy = false;
  g_download.done = false;
  int error = 0;
  const int handle = api.InitDown(config_path.c_str(), 2, &error, ImageKindOf(image));
  if (error != 0) {
    err << (error == kFlashcoreMissing ? kFlashcoreMissingText
                                       : "InitDown Error " + std::to_string(error))
        << '\n';
    return kFlashcliFailed;
  }
  api.SetCallBack(OnProgress, OnLog, OnStatus, handle);
  // Raised before StartDown because a status may arrive on the library's thread before that call
  // returns; setting it afterwards could overwrite a final status and make the loop wait for the
  // full timeout.
  g_download.busy = true;
  const int started = api.StartDown(image.c_str(), *port, 0, handle);
  if (started != 0) {
    // No final status is expected after a refused start, so clearing busy makes the loop below end
    // at once, while the handle is still released on the common path.
    g_download.busy = false;
    g_download.PrintError(
        OperationFailureText(started, DownloadStatusText(started), "Download Error"));
  }
  const std::int64_t wait_start = clock.NowMs();
  while (g_download.busy && clock.NowMs() - wait_start < kDownloadWaitMs) {
    clock.SleepMs(kWaitStepMs);
  }
  // Read once, so the message and StopDown depend on the same answer even if a status arrives
  // meanwhile.
  const bool timed_out = g_download.busy;
  if (timed_out) {
    g_download.PrintError("Download Timeout: no final status in " +
                          std::to_string(kDownloadWaitMs / 1000) + " s");
    api.StopDown(handle);
  }
  api.ReleaseDown(handle);
  // Read only after the release, so a success that came in while a timed-out download was being
  // stopped still counts as OK.
  if (g_download.done) {
    clock.SleepMs(kAfterSuccessMs);
    return kFlashcliOk;
  }
  return kFlashcliFailed;
}

// The optional code argument: null when absent or empty; false when it is refused.
bool TakeCode(const std::vector<std::string>& args, bool present, const char** code,
              std::ostream& err) {
  *code = nullptr;
  // The size test behind present comes first, so args[4] is not read when it does not exist. The
  // pointer handed out refers into args and stays valid only while args is unchanged.
  if (!present || args[4].empty()) return true;
  if (!IsImageCodeText(args[4])) {
    err << kCodeRefused << ": at most 32 ASCII characters\n";
    return false;
  }
  *code = args[4].c_str();
  return true;
}

// "OK" on standard output for result 0; else the failure's text on standard error.
int TellResult(int result, std::string_view known, std::string_view what,
               const FlashcliStreams& to) {
  if (result == 0) {
    to.out << "OK\n";
    return kFlashcliOk;
  }
  to.err << OperationFailureText(result, known, what) << '\n';
  return kFlashcliFailed;
}

int Merge(const std::vector<std::string>& args, const FlashcoreApi& api,
          const FlashcliStreams& to) {
  if (args.size() < 4) {
    to.err << kParameterError << '\n';
    return kFlashcliBadArguments;
  }
  // The kind comes from the output file's name, since the input is a folder; 0 means the name is
  // not accepted.
  const int kind = MergeOutputKind(args[3]);
  if (kind == 0) {
    to.err << "File Format Error\n";
    return kFlashcliBadArguments;
  }
  const char* code = nullptr;
  if (!TakeCode(args, args.size() == 5, &code, to.err)) return kFlashcliBadArguments;
  const int result = api.MergeFile(args[2].c_str(), args[3].c_str(), code, kind);
  return TellResult(result, MergeResultText(result), "Merge Error", to);
}

int Split(const std::vector<std::string>& args, const FlashcoreApi& api,
          const FlashcliStreams& to) {
  if (args.size() < 4) {
    to.err << kParameterError << '\n';
    return kFlashcliBadArguments;
  }
  const char* code = nullptr;
  if (!TakeCode(args, args.size() >= 5, &code, to.err)) return kFlashcliBadArguments;
  const int result = api.SplitFile(args[2].c_str(), args[3].c_str(), code, ImageKindOf(args[2]));
  return TellResult(result, SplitResultText(result), "Split Error", to);
}

int Diff(const std::vector<std::string>& args, const FlashcoreApi& api, const FlashcliStreams& to) {
  if (args.size() != 5) {
    to.err << kParameterError << '\n';
    return kFlashcliBadArguments;
  }
  const int kind = ImageKindOf(args[2]);
  // Both images must be of the same kind, because DiffFile takes a single kind for the pair.
  if (ImageKindOf(args[3]) != kind) {
    to.err << kFormatError << '\n';
    return kFlashcliBadArguments;
  }
  const int result = api.DiffFile(args[2].c_str(), args[3].c_str(), args[4].c_str(), kind);
  // No known text is passed for a diff, so a failure is described from the result number and
  // kDiffError alone.
  return TellResult(result, {}, kDiffError, to);
}

void PrintUsage(std::ostream& out) {
  for (std::string_view line : FlashcliUsage()) out << line << '\n';
}

}  // namespace

std::int64_t SteadyFlashcliClock::NowMs() {
  // The steady clock does not jump when the system time is changed, so the download timeout
  // measures real elapsed time.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SteadyFlashcliClock::SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

const std::vector<std::string_view>& FlashcliUsage() {
  static const std::vector<std::string_view> kUsage = {
      "<-dl> :",
      "功能描述:往UE下载程序",
      "参数:",
      "<PortNo.> 串口号（例如com4，写4）。 ",
      "<DownFile> 下载文件全目录。",
      "[ShowLog] 1 输出log，其它不输出。",
      "成功打印OK,失败打印失败结果",
      "",
      "<-m> :",
      " 功能描述:合并下载文件",
      "参数:",
      "<Forder> 要合并的目录",
      "<File> 合并目标文件,必须加上正确的扩展名。扩展名必须为mimgx或mimg",
      "[EncodeCode] 合并加密码。",
      "成功打印OK,失败打印失败结果",
      "",
      "<-s> :",
      " 功能描述:拆分文件",
      "参数:",
      "<File> 要拆分的文件",
      "<Forlder> 拆分后保存文件的目标文件夹。",
      "[decodeCode]拆分解密码",
      "成功打印OK,失败打印失败结果",
      "",
      "<-df> :",
      " 功能描述:差分文件",
      "参数:",
      "<image1> 要差分的文件1",
      "<image2> 要差分的文件2",
      "<diff file>差分文件",
      "成功打印OK,失败打印失败结果",
      "",
      "Exit status:",
      "  0  done (OK printed), or -h/--help",
      "  1  the operation failed, or the Flashcore library is not available",
      "  2  wrong or missing arguments",
  };
  return kUsage;
}

int RunFlashcli(const std::vector<std::string>& args, const FlashcoreApi& api,
                const std::string& config_path, const FlashcliStreams& to, FlashcliClock& clock) {
  if (args.size() < 2) {
    PrintUsage(to.err);
    return kFlashcliBadArguments;
  }
  {
    // The inner scope frees the mutex before the command runs; Print takes the same non-recursive
    // mutex and would otherwise deadlock.
    std::lock_guard lock(g_download.out_mutex);
    g_download.out = &to.out;
    g_download.err = &to.err;
  }
  const std::string_view option = args[1];
  // Stays in force for an unknown option, whose branch only prints a message.
  int code = kFlashcliBadArguments;
  if (option == "-dl") {
    code = Download(args, api, config_path, to.err, clock);
  } else if (option == "-m") {
    code = Merge(args, api, to);
  } else if (option == "-s") {
    code = Split(args, api, to);
  } else if (option == "-df") {
    code = Diff(args, api, to);
  } else if (option == "-h" || option == "-help" || option == "--help") {
    PrintUsage(to.out);
    code = kFlashcliOk;
  } else {
    to.err << kParameterError << ": " << option << " is no option (-dl, -m, -s, -df, -h)\n";
  }
  // The streams belong to the caller and may be gone after the return. With null pointers, a late
  // callback prints nothing instead of writing to a dead stream.
  std::lock_guard lock(g_download.out_mutex);
  g_download.out = nullptr;
  g_download.err = nullptr;
  return code;
}

}  // namespace qn
