// DropPlaces: where in the stream the records a queue dropped were, by their sequence numbers,
// so that a reader of the loss can tell which sequence gaps it left.
//
// The dropped records are gathered into runs of consecutive sequence numbers (modulo 65536).
// Records of two streams interleave, so a record extends a run it continues (the one extended
// last first, then the newest kSearchRuns) and starts a new one otherwise; every record keeps
// its place, however many runs it takes. Marker records and memory-dump blocks carry no checked
// sequence number and have no place.
//
// The runs travel in a log line as "sequence numbers 100-1099 (1000), 7-9 (3)": first and last
// number of each run and the records in it (more than 65536 when the numbers wrapped round).
// A line holds at most kMaxRuns of them: beyond, the runs closest to each other are told as one
// range with holes, "100-1099 (980)": 980 records among the numbers 100 to 1099, the numbers
// between them being other drops (a spoilt frame's) or the line's.
// Threads: Note and Take may be called from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

// The trace server's drop lines name whose queue dropped after "; ": the device queue that
// every client shares, one client's send queue by the client's address and TCP port as the
// client sees them from its side (its socket's own name), or the commands' queue.
inline constexpr std::string_view kDeviceQueueOwner = "queue of the device";
inline constexpr std::string_view kClientQueueOwner = "queue of client ";  // then "<ip>:<port>"
inline constexpr std::string_view kCommandQueueOwner = "queue towards the device";
// A client's own end of its connected socket `fd` as the server names the client after
// kClientQueueOwner: "<ip>:<port>" (empty when the socket cannot tell).
std::string ClientEndOf(int fd);
// A frame the server dropped for a bad tail, check byte or length ends its line with
// "; frame <k> dropped after sequence number <n>": the k-th dropped since the record numbered
// n, so presumed to carry n + k; "before any sequence number" when no record came before it.
inline constexpr std::string_view kFrameDropped = "; frame ";
// What such a line says before kFrameDropped: why the frame was dropped, '#' standing for a
// whole number (the length field read), "No data" for a frame whose rest never came. Nothing
// else stands before a frame's drop.
inline constexpr std::string_view kFrameDropHeads[] = {
    "TAIL error", "cCheck error", "error nAllLen", "error nAllLen #", "error # datalen #",
    "No data"};
std::string FrameDropText(std::uint64_t since_good, std::optional<std::uint16_t> last_good);

// Where a device reader's dropped frames are: counted from the last good numbered message.
class FrameDropPlace {
 public:
  // A message read whole.
  void Good(std::span<const std::uint8_t> message);
  // The end of the line for the next frame dropped (FrameDropText).
  std::string Dropped() { return FrameDropText(++since_good_, last_good_); }

 private:
  std::optional<std::uint16_t> last_good_;
  std::uint64_t since_good_ = 0;
};

// `count` records with the sequence numbers first, first + 1, ... (modulo 65536); a range with
// holes holds `count` records among the `span` numbers from `first` on.
struct SeqRun {
  std::uint16_t first = 0;
  std::uint64_t count = 0;
  std::uint64_t span = 0;  // 0: no holes, the run spans `count` numbers
  std::uint64_t Span() const { return span == 0 ? count : span; }
  bool operator==(const SeqRun&) const = default;
};

// The sequence number of a device message (header first) whose number is checked, or none.
std::optional<std::uint16_t> CheckedSqeNum(std::span<const std::uint8_t> message);

class DropPlaces {
 public:
  // Runs a log line tells at most (SeqRunsText).
  static constexpr std::size_t kMaxRuns = 16;
  // Runs a record is tried against besides the one extended last.
  static constexpr std::size_t kSearchRuns = 16;

  // Notes one dropped record: a DiagItem (its header, then the device message).
  void NoteDiagItem(std::span<const std::uint8_t> item);
  // Notes one dropped device message.
  void NoteMessage(std::span<const std::uint8_t> message);
  // The runs noted since the last Take.
  std::vector<SeqRun> Take();

 private:
  void NoteLocked(std::uint16_t sqe_num);

  std::mutex mutex_;  // guards the members below
  std::vector<SeqRun> runs_;
  std::size_t last_ = 0;  // the run extended last
};

// "sequence numbers 100-1099 (1000), 7-9 (3)", at most kMaxRuns of them; empty without runs.
std::string SeqRunsText(std::span<const SeqRun> runs);
// The runs of a text SeqRunsText wrote, from "sequence numbers" on; nothing when it is not one.
std::vector<SeqRun> ParseSeqRuns(std::string_view text);

}  // namespace qn
