#include "tracelens/capture/link/server_log_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "jotline/jotline.h"
#include "tracelens/capture/link/regular_file.h"

namespace qn {
namespace {

// Lines that count records the server dropped: "<prefix>N<suffix>..." counts N + `extra`.
struct DropLine {
  std::string_view prefix;
  std::string_view suffix;
  std::uint64_t extra;  // records the line counts beyond N
};
constexpr DropLine kDropLines[] = {
    {"mq_maxmsgs ful: ", " messages dropped, the new one refused", 1},  // a full queue
    {"BLE stream: ", " messages dropped, the reader fell behind", 0},   // the BLE stream's
};
constexpr std::size_t kReadPiece = 64 * 1024;
constexpr std::size_t kMarkBytes = 256;  // of the file's head and of what was read last

std::int64_t Nanoseconds(const timespec& time) {
  return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

ServerLogFileSeen SeenOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size),
          std::max(Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim))};
}

// The file at `path` as stat tells it; a missing file is the file not seen.
ServerLogFileSeen SeenAt(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? SeenOf(status) : ServerLogFileSeen{};
}

std::optional<ServerLogFileSeen> SeenOpen(int fd) {
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) return std::nullopt;
  return SeenOf(status);
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// The text of a Jotline line: what follows "Log <date time>;".
std::string_view TextOf(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::size_t semicolon = line.find(';');
  return line.starts_with("Log ") && semicolon != std::string_view::npos
             ? line.substr(semicolon + 1)
             : line;
}

// The parts of a line after its first "; ".
std::vector<std::string_view> PartsAfterHead(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t at = text.find("; "); at != std::string_view::npos;) {
    text.remove_prefix(at + 2);
    at = text.find("; ");
    parts.push_back(text.substr(0, at));
  }
  return parts;
}

// A queue's drop belongs to this capture when the queue is the device's, which every client
// shares, or this client's own; a line naming no queue is counted too, never hidden.
bool OurQueue(std::string_view owner, const ServerLogScope& scope) {
  if (owner.starts_with(kClientQueueOwner)) {
    return !scope.own_client.empty() && owner.substr(kClientQueueOwner.size()) == scope.own_client;
  }
  return owner != kCommandQueueOwner;
}

// True when `head` is `pattern` with each '#' standing for a whole number.
bool IsHead(std::string_view head, std::string_view pattern) {
  for (const char c : pattern) {
    if (c != '#') {
      if (!head.starts_with(c)) return false;
      head.remove_prefix(1);
      continue;
    }
    if (head.starts_with('-')) head.remove_prefix(1);
    const std::size_t digits = std::min(head.find_first_not_of("0123456789"), head.size());
    if (digits == 0) return false;
    head.remove_prefix(digits);
  }
  return head.empty();
}

// "<head>; frame <k> dropped after sequence number <n>" (or "... before any sequence number")
// and nothing more: one frame, presumed numbered n + k. Read from the line's start, so that a
// client's name in a line of another kind cannot pass for one.
bool ReadFrameDrop(std::string_view text, ServerLogNews& news) {
  const std::size_t at = text.find(kFrameDropped);
  if (at == std::string_view::npos ||
      std::none_of(std::begin(kFrameDropHeads), std::end(kFrameDropHeads),
                   [&](std::string_view pattern) { return IsHead(text.substr(0, at), pattern); })) {
    return false;
  }
  std::string_view rest = text.substr(at + kFrameDropped.size());
  std::uint64_t since_good = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), since_good);
  if (error != std::errc()) return false;
  rest = std::string_view(end, rest.data() + rest.size());
  constexpr std::string_view kAfter = " dropped after sequence number ";
  std::uint16_t last_good = 0;
  if (rest == " dropped before any sequence number") {
    ++news.frames_dropped;
    return true;
  }
  if (!rest.starts_with(kAfter)) return false;
  rest.remove_prefix(kAfter.size());
  const auto [number_end, number_error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), last_good);
  if (number_error != std::errc() || number_end != rest.data() + rest.size()) return false;
  ++news.frames_dropped;
  news.places.push_back({static_cast<std::uint16_t>(last_good + since_good), 1});
  return true;
}

// "COM<n>" of a line "COM<n><rest>": the modem's port the server names (its log is its own,
// whatever COM number it was set to); empty for any other line.
std::string_view ModemPortOf(std::string_view text, std::string_view rest) {
  if (!text.starts_with("COM") || !text.ends_with(rest)) return {};
  const std::string_view port = text.substr(0, text.size() - rest.size());
  const std::string_view number = port.substr(3);
  const bool digits = !number.empty() && number.size() <= 5 &&
                      number.find_first_not_of("0123456789") == std::string_view::npos;
  return digits ? port : std::string_view();
}

}  // namespace

std::string ServerLogPath(const std::string& program_dir, int server_port, const std::tm& day) {
  return program_dir + "LogTmpData/portmux/" + LogFileTail(server_port, day);
}

void ReadServerLogLine(std::string_view line, const ServerLogScope& scope, ServerLogNews& news) {
  const std::string_view text = TextOf(line);
  if (ReadFrameDrop(text, news)) return;
  for (const DropLine& drop : kDropLines) {
    if (!text.starts_with(drop.prefix)) continue;
    const std::string_view count = text.substr(drop.prefix.size());
    std::uint64_t dropped = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), dropped);
    if (error != std::errc() ||
        !std::string_view(end, count.data() + count.size()).starts_with(drop.suffix)) {
      return;
    }
    const std::vector<std::string_view> parts = PartsAfterHead(text);
    if (!OurQueue(parts.empty() ? std::string_view() : parts[0], scope)) return;
    news.records_dropped += dropped + drop.extra;
    if (parts.size() > 1) {
      const std::vector<SeqRun> runs = ParseSeqRuns(parts[1]);
      news.places.insert(news.places.end(), runs.begin(), runs.end());
    }
    return;
  }
  if (const std::string_view port = ModemPortOf(text, " open fail "); !port.empty()) {
    news.port_told = true;
    news.port_failure = std::string(port) + " open fail";
  } else if (!ModemPortOf(text, " open success ").empty() || text == "portmux start") {
    news.port_told = true;
    news.port_failure.clear();
  } else if (text == "close port " + std::to_string(scope.com) + " success") {
    ++news.ports_lost;
  }
}

std::string ServerLogWatch::TodaysPath() const {
  return ServerLogPath(program_dir_, server_port_, LocalNow());
}

void ServerLogWatch::Begin(std::uint16_t server_port) {
  std::lock_guard lock(mutex_);
  server_port_ = server_port;
  scope_ = {server_port - kServerLogComBase, {}};
  path_ = TodaysPath();
  StartAtEnd();
  const ServerLogNews before = PortWordBefore();
  {
    std::lock_guard news_lock(news_mutex_);
    news_ = {};
    news_.readable = Readable();
    news_.port_told = before.port_told;
    news_.port_failure = before.port_failure;
  }
}

ServerLogNews ServerLogWatch::PortWordBefore() const {
  ServerLogNews news;
  const RegularFile file(path_);
  if (file.fd() < 0) return news;
  const std::uint64_t from = offset_ - std::min(offset_, kPortWordBytes);
  std::string bytes;
  ReadAt(file.fd(), from, offset_ - from, bytes);
  std::string_view rest = bytes;
  if (from > 0) rest.remove_prefix(std::min(rest.size(), rest.find('\n') + 1));  // a part line
  for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    ReadServerLogLine(rest.substr(0, end), scope_, news);
    rest.remove_prefix(end + 1);
  }
  return news;
}

// The server writes its log from its start on: a log that is not there, or that this program
// cannot open, is on another machine or in another program folder.
bool ServerLogWatch::Readable() const { return server_port_ != 0 && RegularFile(path_).fd() >= 0; }

// A log that was not there at Begin may come later: the server may have written its first line.
void ServerLogWatch::NoteReadable() {
  if (News().readable || !Readable()) return;
  std::lock_guard news_lock(news_mutex_);
  news_.readable = true;
}

void ServerLogWatch::Poll() {
  std::lock_guard lock(mutex_);
  if (server_port_ == 0) return;
  NoteReadable();
  if (!ReadNewLines()) return;  // the rest of a long file at the next poll
  if (std::string today = TodaysPath(); today != path_) {
    path_ = std::move(today);
    seen_ = {};
    StartAgain();
    ReadNewLines();
  }
}

void ServerLogWatch::ReadToEnd() {
  std::lock_guard lock(mutex_);
  if (server_port_ == 0) return;
  NoteReadable();
  // Bounded by the file's length now, should it grow as fast as it is read.
  for (std::uint64_t pieces = SeenAt(path_).size / kServerLogPollBytes + 1; pieces > 0; --pieces)
    if (ReadNewLines()) return;
}

std::uint64_t ServerLogWatch::ReadOffset() {
  std::lock_guard lock(mutex_);
  return offset_;
}

void ServerLogWatch::StartAtEnd() {
  const RegularFile file(path_);
  StartAgain();
  seen_ = SeenOpen(file.fd()).value_or(ServerLogFileSeen{});
  offset_ = seen_.size;
  line_start_ = offset_;
  marks_ = MarksOf(file.fd());
}

// The file is read on from `offset_` only when it is the file read so far: the same device
// and inode, no shorter than `offset_`, and with the same bytes at its head and just before
// `offset_`. Its inode tells a file made anew while the old one is still there (renamed
// away), but a file removed and made again may get the freed inode back, and one cut in place
// keeps it; its size tells that it shrank, not that it was cut and grew past `offset_` again
// between two polls. Its bytes tell those: Jotline begins every line with its date and time
// to the second, so a file written again from its start differs in its first line or in the
// line before `offset_`, unless the very same lines came again in the same seconds, which no
// reader of the file alone can tell.
bool ServerLogWatch::IsFileRead(const ServerLogFileSeen& file, int fd) const {
  return file.device == seen_.device && file.inode == seen_.inode && file.size >= offset_ &&
         MarksOf(fd) == marks_;
}

ServerLogFileMarks ServerLogWatch::MarksOf(int fd) const {
  const std::uint64_t size = std::min<std::uint64_t>(offset_, kMarkBytes);
  ServerLogFileMarks marks;
  ReadAt(fd, 0, size, marks.head);
  ReadAt(fd, offset_ - size, size, marks.tail);
  return marks;
}

void ServerLogWatch::StartAgain() {
  offset_ = 0;
  StartLine(0);
  long_line_told_ = false;
  zeros_told_ = false;
}

bool ServerLogWatch::ReadNewLines() {
  // Polled with the status bar: a file read to its end is not opened again until it changed.
  if (SeenAt(path_) == seen_ && offset_ >= seen_.size) return true;
  const RegularFile file(path_);
  const std::optional<ServerLogFileSeen> now = SeenOpen(file.fd());
  if (!now) return true;
  if (!IsFileRead(*now, file.fd())) StartAgain();
  const std::uint64_t end = std::min(now->size, offset_ + kServerLogPollBytes);
  ServerLogNews news;
  std::string piece;
  while (offset_ < end) {
    ReadAt(file.fd(), offset_, std::min<std::uint64_t>(end - offset_, kReadPiece), piece);
    if (piece.empty()) break;  // cut meanwhile: seen at the next poll
    TakeBytes(piece, news);
    offset_ += piece.size();
  }
  seen_ = *now;
  marks_ = MarksOf(file.fd());
  Add(news);
  return offset_ >= now->size;
}

// A line ends at its line break. A zero byte ends what came before it too: Jotline writes
// none, and a log a crash cut short holds zeros where its last lines were, with the server's
// next line right after them.
void ServerLogWatch::TakeBytes(std::string_view bytes, ServerLogNews& news) {
  for (std::uint64_t at = offset_; !bytes.empty();) {
    const std::size_t end = bytes.find('\n');
    std::string_view part = bytes.substr(0, end);
    if (const std::size_t zero = part.find('\0'); zero != std::string_view::npos) {
      PassZeros(at + zero);
      const auto* last = static_cast<const char*>(memrchr(part.data(), 0, part.size()));
      const std::size_t after = static_cast<std::size_t>(last - part.data()) + 1;
      StartLine(at + after);
      part.remove_prefix(after);
    }
    if (!passing_over_ && line_.size() + part.size() > kServerLogLineBytes) PassOver();
    if (!passing_over_) line_.append(part);
    if (end == std::string_view::npos) return;
    if (!passing_over_) ReadServerLogLine(line_, scope_, news);
    bytes.remove_prefix(end + 1);
    at += end + 1;
    StartLine(at);
  }
}

void ServerLogWatch::StartLine(std::uint64_t at) {
  line_.clear();
  line_start_ = at;
  passing_over_ = false;
}

// Each told once a file: a file of garbage could hold a long line every few kilobytes.
void ServerLogWatch::PassOver() {
  if (!long_line_told_) {
    WriteJotline(
        "trace server log %s: the line at byte %llu is longer than %zu bytes; it and any "
        "such line after it in this file are passed over to their end",
        path_.c_str(), static_cast<unsigned long long>(line_start_), kServerLogLineBytes);
  }
  long_line_told_ = true;
  line_.clear();
  passing_over_ = true;
}

void ServerLogWatch::PassZeros(std::uint64_t at) {
  if (!zeros_told_) {
    WriteJotline(
        "trace server log %s: zero bytes from byte %llu on, as a crash leaves them; what the "
        "server told there is lost, its lines after them are read",
        path_.c_str(), static_cast<unsigned long long>(at));
  }
  zeros_told_ = true;
}

void ServerLogWatch::Add(const ServerLogNews& news) {
  std::lock_guard lock(news_mutex_);
  news_.records_dropped += news.records_dropped;
  news_.frames_dropped += news.frames_dropped;
  news_.ports_lost += news.ports_lost;
  if (news.port_told) {
    news_.port_told = true;
    news_.port_failure = news.port_failure;
  }
  news_.places.insert(news_.places.end(), news.places.begin(), news.places.end());
}

ServerLogNews ServerLogWatch::News() const {
  std::lock_guard lock(news_mutex_);
  ServerLogNews news = news_;
  news.places.clear();
  return news;
}

std::vector<SeqRun> ServerLogWatch::TakePlaces() {
  std::lock_guard lock(news_mutex_);
  return std::exchange(news_.places, {});
}

void ServerLogWatch::SetOwnClient(std::string address) {
  std::lock_guard lock(mutex_);
  scope_.own_client = std::move(address);
}

}  // namespace qn
