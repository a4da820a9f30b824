// ServerLogWatch: what the trace server of one COM port tells in its application log about the
// records of a connection, read beside the relay so that the relay's wire format stays as every
// client knows it. The server's log is the file Jotline keeps for it:
//   <program folder>LogTmpData/portmux/<LogFileTail(server port, day)>
// (.../<YYYYMM>/Com<n>_<Y-MM-DD>.log for the port of COM n, .../Port<port>_... below those)
// Two kinds of line count:
//   "mq_maxmsgs ful: N messages dropped, the new one refused ..."  N + 1 records dropped
//   "BLE stream: N messages dropped, the reader fell behind"       N records dropped
//   "close port <n> success"                                       the modem's port was lost
// Begin() starts at the end of today's file, so only what the server says from then on counts.
// Poll() reads the lines completed since (a line is taken once its line break is there); when
// the day changes, the rest of the old day's file is read, then the new one from its start.
// Threads: Begin and Poll are serialised by the watch; News may be read from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/log_file_name.h"

namespace qn {

// Jotline files a program's lines under COM serverPort - this.
inline constexpr int kServerLogComBase = kComServerPortBase;

struct ServerLogNews {
  std::uint64_t records_dropped = 0;  // by the server's full queues
  std::uint64_t ports_lost = 0;       // times the server lost the modem's port
};

// The log file of the trace server on `server_port` for the local day `day`.
std::string ServerLogPath(const std::string& program_dir, int server_port, const std::tm& day);

// Adds what one line of the server's log (without its line break) tells about COM `com`.
void ReadServerLogLine(std::string_view line, int com, ServerLogNews& news);

class ServerLogWatch {
 public:
  // Reads the log files below `program_dir` (with its trailing '/').
  explicit ServerLogWatch(std::string program_dir) : program_dir_(std::move(program_dir)) {}

  // Watches the log of the server on `server_port` from its present end on, counts at 0.
  void Begin(std::uint16_t server_port);
  void Poll();
  ServerLogNews News() const { return {records_dropped_.load(), ports_lost_.load()}; }

 private:
  std::string TodaysPath() const;
  // Reads the complete lines of `path_` after `offset_`.
  void ReadNewLines();

  const std::string program_dir_;
  std::mutex mutex_;  // guards the members below
  int server_port_ = 0;  // 0: not begun
  int com_ = -1;
  std::string path_;
  std::uint64_t offset_ = 0;
  std::atomic<std::uint64_t> records_dropped_{0};
  std::atomic<std::uint64_t> ports_lost_{0};
};

}  // namespace qn
