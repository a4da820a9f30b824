#include "tracelens/capture/link/server_log_watch.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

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

// "; frame <k> dropped after sequence number <n>": one frame, presumed numbered n + k.
bool ReadFrameDrop(std::string_view text, ServerLogNews& news) {
  const std::size_t at = text.rfind(kFrameDropped);
  if (at == std::string_view::npos) return false;
  std::string_view rest = text.substr(at + kFrameDropped.size());
  std::uint64_t since_good = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), since_good);
  rest = std::string_view(end, rest.data() + rest.size());
  if (error != std::errc() || !rest.starts_with(" dropped ")) return false;
  ++news.frames_dropped;
  constexpr std::string_view kAfter = " dropped after sequence number ";
  std::uint16_t last_good = 0;
  if (rest.starts_with(kAfter) &&
      std::from_chars(rest.data() + kAfter.size(), rest.data() + rest.size(), last_good).ec ==
          std::errc()) {
    news.places.push_back({static_cast<std::uint16_t>(last_good + since_good), 1});
  }
  return true;
}

}  // namespace

std::string ServerLogPath(const std::string& program_dir, int com, const std::tm& day) {
  char tail[96];
  std::snprintf(tail, sizeof tail, "%d%02d/Com%d_%d-%02d-%02d.log", day.tm_year + 1900,
                day.tm_mon + 1, com, day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
  return program_dir + "LogTmpData/portmux/" + tail;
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
  if (text == "close port " + std::to_string(scope.com) + " success") ++news.ports_lost;
}


std::string ServerLogWatch::TodaysPath() const {
  return ServerLogPath(program_dir_, scope_.com, LocalNow());
}

void ServerLogWatch::Begin(std::uint16_t server_port) {
  std::lock_guard lock(mutex_);
  scope_ = {server_port >= kServerLogComBase ? server_port - kServerLogComBase : -1, {}};
  path_ = TodaysPath();
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path_, error);
  offset_ = error ? 0 : size;
  {
    std::lock_guard news_lock(news_mutex_);
    news_ = {};
    news_.readable = Readable();
  }
  if (scope_.com < 0) path_.clear();
}

// The server writes its log from its start on: a log that is not there, or that this program
// cannot open, is on another machine or in another program folder.
bool ServerLogWatch::Readable() const {
  return scope_.com >= 0 && std::ifstream(path_, std::ios::binary).is_open();
}

void ServerLogWatch::Poll() {
  std::lock_guard lock(mutex_);
  if (scope_.com < 0) return;
  if (!News().readable && Readable()) {
    std::lock_guard news_lock(news_mutex_);
    news_.readable = true;
  }
  ReadNewLines();
  if (std::string today = TodaysPath(); today != path_) {
    path_ = std::move(today);
    offset_ = 0;
    ReadNewLines();
  }
}

void ServerLogWatch::ReadNewLines() {
  // Polled with the status bar: a file that has not grown is not opened.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path_, error);
  if (error || size == offset_) return;
  if (size < offset_) offset_ = 0;  // the file was made anew: all of it is new
  std::ifstream in(path_, std::ios::binary);
  if (!in || !in.seekg(static_cast<std::streamoff>(offset_))) return;
  ServerLogNews news;
  std::string pending;
  std::vector<char> piece(kReadPiece);
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    pending.append(piece.data(), static_cast<std::size_t>(in.gcount()));
    std::size_t start = 0;
    for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      ReadServerLogLine(std::string_view(pending).substr(start, end - start), scope_, news);
      offset_ += end + 1 - start;
    }
    pending.erase(0, start);
  }
  Add(news);
}

void ServerLogWatch::Add(const ServerLogNews& news) {
  std::lock_guard lock(news_mutex_);
  news_.records_dropped += news.records_dropped;
  news_.frames_dropped += news.frames_dropped;
  news_.ports_lost += news.ports_lost;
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
