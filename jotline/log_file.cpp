#include "jotline/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/ini_file.h"
#include "platform/program_folder.h"

namespace qn {
namespace {

// serverPort of the COM port n is 23323 + n; the ini's default makes COM 0.
constexpr int kBasePort = 23323;

int ComNumber(const std::string& exe_dir) {
  return IniFile(exe_dir + "qnDownLoadCfg.ini").GetInt("serverInfor", "serverPort", kBasePort) -
         kBasePort;
}

std::string LogFilePath(const std::string& exe_dir, const std::tm& now) {
  char tail[96];
  std::snprintf(tail, sizeof tail, "%d%02d/Com%d_%d-%02d-%02d.log", now.tm_year + 1900,
                now.tm_mon + 1, ComNumber(exe_dir), now.tm_year + 1900, now.tm_mon + 1,
                now.tm_mday);
  return exe_dir + "LogTmpData/" + ProgramName() + "/" + tail;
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

}  // namespace

void AppendLogLine(const std::string& text, JotlineClock clock) {
  const std::tm now = clock ? clock() : SystemLocalTime();
  const std::string path = LogFilePath(GetExeDir(), now);
  if (!MakeDirPath(path.substr(0, path.rfind('/')))) return;
  // O_APPEND and one write() per line: two processes sharing the file never interleave lines.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string line = FormatLine(text, now);
  ssize_t written;
  do {
    written = write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  close(fd);
}

}  // namespace qn
