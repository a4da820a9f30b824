#include "jotline/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ini_file.h"
#include "platform/log_file_name.h"
#include "platform/program_folder.h"

namespace qn {
namespace {

// The port whose log this is: serverInfor serverPort, or its default when it is missing or
// refused (the programs that serve it refuse such a value, and their lines say why).
int ServerPort(const std::string& exe_dir) {
  const IniFile ini(exe_dir + "qnDownLoadCfg.ini");
  return NumericSettings(ini).Get("serverInfor", "serverPort", kComServerPortBase, kTcpPortRange);
}

std::string LogFilePath(const std::string& exe_dir, int server_port, const std::tm& now) {
  return exe_dir + "LogTmpData/" + ProgramName() + "/" + LogFileTail(server_port, now);
}

std::string FormatLine(const std::string& text, const std::tm& now) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &now);
  return "Log " + std::string(stamp) + ";" + text + "\r\n";
}

std::tm SystemLocalTime() {
  std::time_t seconds = std::time(nullptr);
  std::tm now{};
  localtime_r(&seconds, &now);
  return now;
}

// Writes one line with one write(): two processes sharing a file (O_APPEND) never interleave
// lines.
void WriteLine(int fd, const std::string& line) {
  ssize_t written;
  do {
    written = write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
}

// The file the lines of one batch go to; it stays open while consecutive lines share a path.
class OpenLogFile {
 public:
  ~OpenLogFile() { Close(); }
  // The descriptor of `path`, opened (and its folder made) when it differs from the last one;
  // -1 when the folder or the file cannot be made.
  int For(const std::string& path) {
    if (path == path_) return fd_;
    Close();
    path_ = path;
    if (MakeDirPath(path.substr(0, path.rfind('/'))))
      fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return fd_;
  }

 private:
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  std::string path_;
  int fd_ = -1;
};

}  // namespace

void AppendLogLines(const std::vector<std::string>& texts, JotlineClock clock) {
  const std::string exe_dir = GetExeDir();
  const int server_port = ServerPort(exe_dir);
  OpenLogFile file;
  for (const std::string& text : texts) {
    const std::tm now = clock ? clock() : SystemLocalTime();
    const int fd = file.For(LogFilePath(exe_dir, server_port, now));
    if (fd >= 0) WriteLine(fd, FormatLine(text, now));
  }
}

void AppendLogLine(const std::string& text, JotlineClock clock) {
  AppendLogLines({text}, clock);
}

}  // namespace qn
