// The air-message pane's records and their naming, without windows.
//
// A record is a DiagItem as the trace work dispatches it (trace_record.h): IndexId at 0,
// Length at 4 (the record is Length + 16 bytes), the row's PCDate at 8 and PCTime at 12 (live
// and replayed records alike), the device message from 16 and its payload
// from 32, an AirMsgPayload (record_payloads.h): ucMsgKind at +0, ucPdu at +4, usMsgLen at +6,
// the encoded message from +8, that is from record offset 40.
//
// AirDecodeQueue: the control thread only copies records in (Push); one decode thread names
// them in arrival order into rows that the window thread reads.
// Invariants:
//   (1) A record is kept only when 40 <= Length + 16 <= 4095 (computed in 64 bits) and the
//       bytes handed in hold all of it; the message is cut to the record's end.
//   (2) mutex_ guards queue_, rows_, names_kept_ and generation_. The decode thread
//       pops under it, names outside it (the binding and the NAS codec take locks of their
//       own, never while mutex_ is held) and appends under it.
//   (3) Clear drops queued records and rows and counts a generation: a record popped before
//       the Clear is not appended after it, so a new store never shows rows of the old one.
//   (4) The decode thread waits on a condition variable and stops cooperatively; the
//       destructor asks it to stop and joins it.
//   (5) A kept row takes 16 bytes whatever its texts: the number of its set of names, each
//       distinct set kept once (names_kept_, numbered in name_sets_), its PC stamp packed and
//       formatted when shown, and the 32-bit IndexId of its record's header. Rows are kept in
//       blocks that never move, so adding one copies none.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "tracelens/capture/core/pc_time.h"

namespace qn {

// One named message: the texts of the columns after "No.".
struct AirMsgRow {
  std::string strMsgName;     // "Message Name"
  std::string strPcTime;      // "PC Time"
  std::string strDirection;   // "Direction"
  std::string strMsgType;     // "Message Type"
  std::string strStructName;  // "Struct Name"
  bool operator==(const AirMsgRow&) const = default;
};

inline constexpr std::uint64_t kMinAirRecordSize = 40;  // headers and AirMsgPayload fields
inline constexpr std::uint64_t kMaxAirRecordSize = 4095;
inline constexpr std::size_t kAirMessageOffset = 40;

// Where the names come from: the process's Sigunpack binding and NAS names (ProcessAirNames),
// or a fake in tests. Called on the decode thread only.
class AirNameSource {
 public:
  virtual ~AirNameSource() = default;
  virtual std::string GetRRCMsgType(unsigned short pdu, const unsigned char* msg, int len) = 0;
  virtual std::string GetPDUDir(unsigned short pdu) = 0;
  virtual std::string GetPDUStr(unsigned short pdu) = 0;
  virtual std::string GetStructName(unsigned short pdu) = 0;
  // The NAS codec asked for the message index only: 0 and *msg_index when it knows the type.
  virtual unsigned char NasDecode(const unsigned char* msg, int len, int* msg_index,
                                  unsigned char dir) = 0;
  virtual std::string NasMsgName(int msg_index, int dir) = 0;
  virtual std::string NasMsgStName(int msg_index, int dir) = 0;
  virtual std::string NasDirName(unsigned short dir) = 0;
  virtual std::string NasPduKindName(unsigned short dir) = 0;
};

// The process-wide CSigunpackBinding and CNasNames. The binding belongs to the application,
// which loads it at start and unloads it at exit; the pane never unloads it.
class ProcessAirNames final : public AirNameSource {
 public:
  std::string GetRRCMsgType(unsigned short pdu, const unsigned char* msg, int len) override;
  std::string GetPDUDir(unsigned short pdu) override;
  std::string GetPDUStr(unsigned short pdu) override;
  std::string GetStructName(unsigned short pdu) override;
  unsigned char NasDecode(const unsigned char* msg, int len, int* msg_index,
                          unsigned char dir) override;
  std::string NasMsgName(int msg_index, int dir) override;
  std::string NasMsgStName(int msg_index, int dir) override;
  std::string NasDirName(unsigned short dir) override;
  std::string NasPduKindName(unsigned short dir) override;
};

// The number of bytes of a record worth keeping (Length + 16); 0 when it is to be dropped
// (invariant 1).
std::size_t AirRecordSize(std::span<const std::uint8_t> record);
// The PC stamp a kept record's header carries; {0, 0} (shown as "") for a record without a
// row (IndexId 0) or without a stamp (PCDate 0).
PcStamp AirRecordStamp(std::span<const std::uint8_t> record);
// "2026-12-17 09:05:07.042" of a stamp; "" for {0, 0}.
std::string FormatAirPcTime(const PcStamp& stamp);
// The row of a kept record: RRC (kind 0) or NAS (kind 1) names, and the PC time its header
// carries. Other kinds get the PC time only.
AirMsgRow NameAirRecord(std::span<const std::uint8_t> record, AirNameSource& names);

class AirDecodeQueue {
 public:
  explicit AirDecodeQueue(AirNameSource& names);
  ~AirDecodeQueue();
  AirDecodeQueue(const AirDecodeQueue&) = delete;
  AirDecodeQueue& operator=(const AirDecodeQueue&) = delete;

  // Any thread: copies the record (false when it is dropped) and wakes the decode thread.
  bool Push(std::span<const std::uint8_t> record);
  // Drops queued records and every row (invariant 3).
  void Clear();

  std::size_t RowCount() const;
  // Column 0 "No." (the row's number from 1), 1 name, 2 PC time, 3 direction, 4 type,
  // 5 structure; "" outside the rows.
  std::string Text(std::size_t row, int column) const;
  // -1 outside the rows.
  std::int64_t IndexIdAt(std::size_t row) const;
  // The first row whose IndexId is at least `index_id`, else the last row; -1 without rows.
  int RowAtOrAfter(std::int64_t index_id) const;

 private:
  // A row as kept (invariant 5).
  // The texts of columns 1, 3, 4 and 5: a handful of combinations, kept once each.
  using Names = std::array<std::string, 4>;
  struct KeptRow {
    PcStamp stamp;
    std::uint32_t names;  // position in name_sets_
    std::uint32_t index_id;
  };
  static_assert(sizeof(KeptRow) == 16);

  void Run(std::stop_token stop);
  // `row`, named from `record`, as kept: its names kept once in names_kept_. Under mutex_.
  KeptRow Keep(AirMsgRow&& row, std::span<const std::uint8_t> record);
  const Names& NamesOf(const KeptRow& row) const { return *name_sets_[row.names]; }

  AirNameSource& names_;
  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::vector<std::uint8_t>> queue_;
  std::deque<KeptRow> rows_;
  std::map<Names, std::uint32_t> names_kept_;  // each set and its number
  std::vector<const Names*> name_sets_;        // by number: names_kept_'s keys, never moved
  std::uint64_t generation_ = 0;
  std::jthread thread_;  // last: started once everything it uses exists
};

}  // namespace qn
