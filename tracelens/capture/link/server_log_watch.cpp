#include "tracelens/capture/link/server_log_watch.h"

#include <charconv>
#include <filesystem>
#include <fstream>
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

}  // namespace

std::string ServerLogPath(const std::string& program_dir, int server_port, const std::tm& day) {
  return program_dir + "LogTmpData/portmux/" + LogFileTail(server_port, day);
}

void ReadServerLogLine(std::string_view line, int com, ServerLogNews& news) {
  const std::string_view text = TextOf(line);
  for (const DropLine& drop : kDropLines) {
    if (!text.starts_with(drop.prefix)) continue;
    const std::string_view count = text.substr(drop.prefix.size());
    std::uint64_t dropped = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), dropped);
    if (error == std::errc() &&
        std::string_view(end, count.data() + count.size()).starts_with(drop.suffix)) {
      news.records_dropped += dropped + drop.extra;
    }
    return;
  }
  if (text == "close port " + std::to_string(com) + " success") ++news.ports_lost;
}

std::string ServerLogWatch::TodaysPath() const {
  return ServerLogPath(program_dir_, server_port_, LocalNow());
}

void ServerLogWatch::Begin(std::uint16_t server_port) {
  std::lock_guard lock(mutex_);
  server_port_ = server_port;
  com_ = server_port - kServerLogComBase;
  path_ = TodaysPath();
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path_, error);
  offset_ = error ? 0 : size;
  records_dropped_ = 0;
  ports_lost_ = 0;
}

void ServerLogWatch::Poll() {
  std::lock_guard lock(mutex_);
  if (server_port_ == 0) return;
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
      ReadServerLogLine(std::string_view(pending).substr(start, end - start), com_, news);
      offset_ += end + 1 - start;
    }
    pending.erase(0, start);
  }
  records_dropped_ += news.records_dropped;
  ports_lost_ += news.ports_lost;
}

}  // namespace qn
