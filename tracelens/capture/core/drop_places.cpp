#include "tracelens/capture/core/drop_places.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <utility>

#include "platform/byte_reader.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/core/trace_record.h"

namespace qn {
namespace {

constexpr std::string_view kRunsHead = "sequence numbers ";
constexpr std::uint32_t kClassMask = 0xF;

// Reads an unsigned number at the front of `text` and moves past it.
template <typename T>
bool TakeNumber(std::string_view& text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool TakeText(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

// The numbers from the end of `before` up to the start of `after`, going up.
std::uint16_t Hole(const SeqRun& before, const SeqRun& after) {
  return static_cast<std::uint16_t>(after.first - before.first - before.Span());
}

// Merges the neighbours with the smallest holes between them until at most `most` are left.
std::vector<SeqRun> Compacted(std::span<const SeqRun> runs, std::size_t most) {
  if (runs.size() <= most) return {runs.begin(), runs.end()};
  std::vector<std::uint16_t> holes;
  for (std::size_t i = 1; i < runs.size(); ++i) holes.push_back(Hole(runs[i - 1], runs[i]));
  const std::size_t merges = runs.size() - std::max<std::size_t>(most, 1);
  std::vector<std::uint16_t> sorted = holes;
  std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(merges - 1), sorted.end());
  const std::uint16_t widest = sorted[merges - 1];
  std::size_t at_widest =
      merges - std::size_t(std::count_if(holes.begin(), holes.end(),
                                         [&](std::uint16_t hole) { return hole < widest; }));
  std::vector<SeqRun> ranges{runs.front()};
  for (std::size_t i = 1; i < runs.size(); ++i) {
    const std::uint16_t hole = holes[i - 1];
    if (hole > widest || (hole == widest && at_widest == 0)) {
      ranges.push_back(runs[i]);
      continue;
    }
    if (hole == widest) --at_widest;
    SeqRun& merged = ranges.back();
    merged.span = merged.Span() + hole + runs[i].Span();
    merged.count += runs[i].count;
    if (merged.span == merged.count) merged.span = 0;
  }
  return ranges;
}

// The numbers a range of `count` records from `first` to `last` spans: the fewest turns of
// the number that hold them.
std::uint64_t SpanOf(std::uint16_t first, std::uint16_t last, std::uint64_t count) {
  const std::uint64_t one_turn = static_cast<std::uint16_t>(last - first) + std::uint64_t{1};
  if (count <= one_turn) return one_turn;
  return one_turn + (count - one_turn + 65535) / 65536 * 65536;
}

}  // namespace

std::string ClientEndOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  char ip[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, ip, sizeof ip);
  return std::string(ip) + ":" + std::to_string(ntohs(address.sin_port));
}

std::optional<std::uint16_t> CheckedSqeNum(std::span<const std::uint8_t> message) {
  // The header: sync word and length, then the sequence number, trace word and time info.
  ByteReader header(message);
  std::uint16_t sqe_num = 0;
  std::uint32_t trace_word = 0, time_info = 0;
  if (!header.Skip(6) || !header.ReadU16(sqe_num) || !header.ReadU32(trace_word) ||
      !header.ReadU32(time_info)) {
    return std::nullopt;
  }
  if (sqe_num == kMarkerSqeNum && time_info == kMarkerTimeInfo) return std::nullopt;
  if ((trace_word & kClassMask) == kClassMemoryDump) return std::nullopt;
  return sqe_num;
}

void DropPlaces::NoteDiagItem(std::span<const std::uint8_t> item) {
  if (item.size() > kDiagItemHeaderSize) NoteMessage(item.subspan(kDiagItemHeaderSize));
}

void DropPlaces::NoteMessage(std::span<const std::uint8_t> message) {
  const std::optional<std::uint16_t> sqe_num = CheckedSqeNum(message);
  if (!sqe_num) return;
  std::lock_guard lock(mutex_);
  NoteLocked(*sqe_num);
}

// The run extended last is tried first, then the newest: a run that has gone round the
// 16-bit number meets the end of an older run, which it must not join. Only the newest
// kSearchRuns are tried, so that a drop of many runs costs no more per record than a few.
void DropPlaces::NoteLocked(std::uint16_t sqe_num) {
  const auto continues = [&](std::size_t i) {
    return static_cast<std::uint16_t>(runs_[i].first + runs_[i].count) == sqe_num;
  };
  std::size_t i = last_ < runs_.size() && continues(last_) ? last_ : runs_.size();
  const std::size_t oldest = runs_.size() - std::min(runs_.size(), kSearchRuns);
  for (std::size_t j = runs_.size(); i == runs_.size() && j-- > oldest;)
    if (continues(j)) i = j;
  if (i == runs_.size()) runs_.push_back({sqe_num, 0});
  ++runs_[i].count;
  last_ = i;
}

std::vector<SeqRun> DropPlaces::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(runs_, {});
}

std::string FrameDropText(std::uint64_t since_good, std::optional<std::uint16_t> last_good) {
  return std::string(kFrameDropped) + std::to_string(since_good) + " dropped " +
         (last_good ? "after sequence number " + std::to_string(*last_good)
                    : std::string("before any sequence number"));
}

void FrameDropPlace::Good(std::span<const std::uint8_t> message) {
  if (const std::optional<std::uint16_t> sqe_num = CheckedSqeNum(message)) {
    last_good_ = sqe_num;
    since_good_ = 0;
  }
}

std::string SeqRunsText(std::span<const SeqRun> runs) {
  std::string text;
  for (const SeqRun& run : Compacted(runs, DropPlaces::kMaxRuns)) {
    const auto last = static_cast<std::uint16_t>(run.first + run.Span() - 1);
    text += (text.empty() ? std::string(kRunsHead) : ", ") + std::to_string(run.first) + "-" +
            std::to_string(last) + " (" + std::to_string(run.count) + ")";
  }
  return text;
}

std::vector<SeqRun> ParseSeqRuns(std::string_view text) {
  std::vector<SeqRun> runs;
  if (!TakeText(text, kRunsHead)) return runs;
  do {
    SeqRun run;
    std::uint16_t last = 0;
    if (!TakeNumber(text, run.first) || !TakeText(text, "-") || !TakeNumber(text, last) ||
        !TakeText(text, " (") || !TakeNumber(text, run.count) || !TakeText(text, ")") ||
        run.count == 0) {
      return {};
    }
    const std::uint64_t span = SpanOf(run.first, last, run.count);
    if (span != run.count) run.span = span;
    runs.push_back(run);
  } while (TakeText(text, ", "));
  return runs;
}

}  // namespace qn
