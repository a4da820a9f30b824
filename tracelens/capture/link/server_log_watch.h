// ServerLogWatch: what the trace server of one COM port tells in its application log about the
// records of a connection, read beside the relay so that the relay's wire format stays as every
// client knows it. The server's log is the file Jotline keeps for it:
//   <program folder>LogTmpData/portmux/<YYYYMM>/Com<n>_<Y-MM-DD>.log
// These lines count:
//   "mq_maxmsgs ful: N messages dropped, the new one refused ...; <queue>[; <places>]"
//                                              N + 1 records dropped
//   "BLE stream: N messages dropped, the reader fell behind; <queue>[; <places>]"
//                                              N records dropped
//   "<error>; frame <k> dropped after sequence number <n>"   one spoilt frame, at n + k
//   "close port <n> success"                                 the modem's port was lost
// A queue's drops count when the queue is the device's (all clients lose them) or this
// client's own, named by its address and port; another client's are not this capture's.
// Begin() starts at the end of today's file, so only what the server says from then on counts.
// Poll() reads the lines completed since (a line is taken once its line break is there); when
// the day changes, the rest of the old day's file is read, then the new one from its start.
// A log that is not there at Begin (the server runs on another machine or from another program
// folder) leaves the server's drops unknown (News().readable false) until it can be read.
// Threads: Begin, SetOwnClient and Poll are serialised by the watch; News and TakePlaces may be
// called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tracelens/capture/core/drop_places.h"

namespace qn {

// Jotline files a program's lines under COM serverPort - this.
inline constexpr int kServerLogComBase = 23323;

// What the server's log tells this capture.
struct ServerLogNews {
  bool readable = false;              // the log could be read: the figures below are known
  std::uint64_t records_dropped = 0;  // by the device queue and this client's send queue
  std::uint64_t frames_dropped = 0;   // frames from the modem dropped spoilt (tail, check, length)
  std::uint64_t ports_lost = 0;       // times the server lost the modem's port
  std::vector<SeqRun> places;         // where the records dropped were, as far as told
};

// Whose lines count: the server's port and this client's end of its connection ("ip:port",
// empty while not known).
struct ServerLogScope {
  int com = -1;
  std::string own_client;
};

// The trace server's log file of COM `com` for the local day `day`.
std::string ServerLogPath(const std::string& program_dir, int com, const std::tm& day);

// Adds what one line of the server's log (without its line break) tells the capture of `scope`.
void ReadServerLogLine(std::string_view line, const ServerLogScope& scope, ServerLogNews& news);

class ServerLogWatch {
 public:
  // Reads the log files below `program_dir` (with its trailing '/').
  explicit ServerLogWatch(std::string program_dir) : program_dir_(std::move(program_dir)) {}

  // Watches the log of the server on `server_port` from its present end on, counts at 0.
  void Begin(std::uint16_t server_port);
  // This client's end of the connection ("ip:port"): its send queue's drops are its own.
  void SetOwnClient(std::string address);
  void Poll();
  // The counts so far (without the places).
  ServerLogNews News() const;
  // The places of the drops read since the last call.
  std::vector<SeqRun> TakePlaces();

 private:
  std::string TodaysPath() const;
  bool Readable() const;
  // Reads the complete lines of `path_` after `offset_`.
  void ReadNewLines();
  void Add(const ServerLogNews& news);

  const std::string program_dir_;
  std::mutex mutex_;      // guards the members below, up to news_mutex_
  ServerLogScope scope_;  // com -1: not begun
  std::string path_;
  std::uint64_t offset_ = 0;
  mutable std::mutex news_mutex_;  // guards news_
  ServerLogNews news_;
};

}  // namespace qn
