// ServerLogWatch: what the trace server of one COM port tells in its application log about the
// records of a connection, read beside the relay so that the relay's wire format stays as every
// client knows it. The server's log is the file Jotline keeps for it:
//   <program folder>LogTmpData/portmux/<LogFileTail(server port, day)>
// (.../<YYYYMM>/Com<n>_<Y-MM-DD>.log for the port of COM n, .../Port<port>_... below those)
// These lines count:
//   "mq_maxmsgs ful: N messages dropped, the new one refused ...; <queue>[; <places>]"
//                                              N + 1 records dropped
//   "BLE stream: N messages dropped, the reader fell behind; <queue>[; <places>]"
//                                              N records dropped
//   "<error>; frame <k> dropped after sequence number <n>"   one spoilt frame, at n + k
//   "close port <n> success"                                 the modem's port was lost
//   "COM<k> open fail "        the modem's port could not be opened (k: the COM number the
//                              server was set to, which its port need not tell);
//                              "COM<k> open success " and "portmux start" take that word back
// A queue's drops count when the queue is the device's (all clients lose them) or this
// client's own, named by its address and port; another client's are not this capture's.
// Begin() starts at the end of today's file, so only what the server says from then on counts,
// but for its last word on the modem's port, which it says once as it starts (and again a minute
// later while the port still fails): that is looked for in the last kPortWordBytes before.
// Poll() reads on from where the last poll stopped (a line is taken once its line break is
// there), at most kServerLogPollBytes a poll, so that a huge file (one zero-filled by a crash)
// is read over many polls and never holds up the caller. A line longer than
// kServerLogLineBytes is passed over to its end; zero bytes (a crash's) end a line; the first
// of each in a file is logged. A file that was cut or made anew is read from its start;
// ReadToEnd() reads the rest at once. When the day changes, the rest of the old day's file is
// read, then the new one from its start.
// A log that is not there at Begin (the server runs on another machine or from another program
// folder) leaves the server's drops unknown (News().readable false) until it can be read. Only a
// regular file is read, opened without waiting (RegularFile): a FIFO in its place is no log.
//
// Threads: Begin, SetOwnClient, Poll and ReadToEnd are serialised by the watch; News and
// TakePlaces may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log_file_name.h"
#include "tracelens/capture/core/drop_places.h"

namespace qn {

// Jotline files a program's lines under COM serverPort - this.
inline constexpr int kServerLogComBase = kComServerPortBase;
// The most a poll reads of the server's log: a few milliseconds from the page cache, so that
// the status bar's poll (every 5 s) gets through a 1 GiB file in 32 polls.
inline constexpr std::uint64_t kServerLogPollBytes = 32 << 20;
// The longest line taken: Jotline cuts a line's text to 1023 bytes.
inline constexpr std::size_t kServerLogLineBytes = 4096;
// How far back from its end the server's log is read at Begin for its last word on the port: a
// server whose port fails relays nothing, so its log grows by a few client lines a minute.
inline constexpr std::uint64_t kPortWordBytes = 1 << 20;

// What the server's log tells this capture.
struct ServerLogNews {
  bool readable = false;              // the log could be read: the figures below are known
  std::uint64_t records_dropped = 0;  // by the device queue and this client's send queue
  std::uint64_t frames_dropped = 0;   // frames from the modem dropped spoilt (tail, check, length)
  std::uint64_t ports_lost = 0;       // times the server lost the modem's port
  bool port_told = false;             // the server said whether it opened the modem's port
  std::string port_failure;           // its words when it could not ("COM97 open fail")
  std::vector<SeqRun> places;         // where the records dropped were, as far as told
};

// Whose lines count: the server's port and this client's end of its connection ("ip:port",
// empty while not known).
struct ServerLogScope {
  int com = -1;
  std::string own_client;
};

// The log file of the trace server on `server_port` for the local day `day`.
std::string ServerLogPath(const std::string& program_dir, int server_port, const std::tm& day);

// Adds what one line of the server's log (without its line break) tells the capture of `scope`.
void ReadServerLogLine(std::string_view line, const ServerLogScope& scope, ServerLogNews& news);

// A file read by the watch, as fstat tells it (see ServerLogWatch::ReadNewLines).
struct ServerLogFileSeen {
  std::uint64_t device = 0, inode = 0;  // 0, 0: no file seen
  std::uint64_t size = 0;
  std::int64_t changed_ns = 0;  // the later of its last modification and status change
  bool operator==(const ServerLogFileSeen&) const = default;
};

// Bytes of a file read that must be found again for it to be read on where it was left.
struct ServerLogFileMarks {
  std::string head;  // its first bytes
  std::string tail;  // the bytes just before where it was left
  bool operator==(const ServerLogFileMarks&) const = default;
};

class ServerLogWatch {
 public:
  // Reads the log files below `program_dir` (with its trailing '/').
  explicit ServerLogWatch(std::string program_dir) : program_dir_(std::move(program_dir)) {}

  // Watches the log of the server on `server_port` from its present end on, counts at 0; its
  // last word on the modem's port is taken from before that end too.
  void Begin(std::uint16_t server_port);
  // This client's end of the connection ("ip:port"): its send queue's drops are its own.
  void SetOwnClient(std::string address);
  void Poll();
  // Reads the rest of the file watched, however long: for the last figures of a connection.
  void ReadToEnd();
  // The counts so far (without the places).
  ServerLogNews News() const;
  // The places of the drops read since the last call.
  std::vector<SeqRun> TakePlaces();
  // How far the file watched has been read (its bytes before this are taken).
  std::uint64_t ReadOffset();

 private:
  std::string TodaysPath() const;
  bool Readable() const;
  void NoteReadable();
  // Begins at the end of `path_` (at 0 when it is missing).
  void StartAtEnd();
  // What the last kPortWordBytes of `path_` before `offset_` tell of the modem's port.
  ServerLogNews PortWordBefore() const;
  // Reads on in `path_` (at most kServerLogPollBytes); true once its end is reached.
  bool ReadNewLines();
  bool IsFileRead(const ServerLogFileSeen& file, int fd) const;
  // Reads from the file's start, as a file not read before.
  void StartAgain();
  ServerLogFileMarks MarksOf(int fd) const;
  // Takes the bytes of the file that follow `offset_`.
  void TakeBytes(std::string_view bytes, ServerLogNews& news);
  void StartLine(std::uint64_t at);
  void PassOver();
  void PassZeros(std::uint64_t at);
  void Add(const ServerLogNews& news);

  const std::string program_dir_;
  std::mutex mutex_;      // guards the members below, up to news_mutex_
  int server_port_ = 0;   // 0: not begun
  ServerLogScope scope_;
  std::string path_;
  std::uint64_t offset_ = 0;              // the bytes of `path_` read
  ServerLogFileSeen seen_;                // `path_` when last read
  ServerLogFileMarks marks_;              // of `path_` at `offset_`
  std::string line_;                      // the line begun before `offset_`, its end not read yet
  std::uint64_t line_start_ = 0;          // where that line begins
  bool passing_over_ = false;             // that line is longer than kServerLogLineBytes: dropped
  bool long_line_told_ = false;           // a line of `path_` was passed over, and logged
  bool zeros_told_ = false;               // zero bytes in `path_` were passed over, and logged
  mutable std::mutex news_mutex_;         // guards news_
  ServerLogNews news_{.readable = true};  // a watch not begun leaves nothing unknown
};

}  // namespace qn
