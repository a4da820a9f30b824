/*
 * Names raw air records in two stages: Push checks and copies a record on the caller's thread, and
 * Run takes the copies one at a time, names them through an AirNameSource and appends compact
 * rows. The parsing functions keep no state and take no lock, so either stage can call them. Text
 * rebuilds a cell on request from the row's name set and stamp. Whatever the two stages share
 * changes under one mutex, while naming runs outside it.
 */
#include "tracelens/msgviews/air_decode_queue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tracelens/capture/decode/nas_names.h"
#include "tracelens/capture/decode/sigunpack_binding.h"

namespace qn {

namespace {

constexpr std::size_t kLengthOffset = 4;
constexpr std::size_t kPcDateOffset = 8;
constexpr std::size_t kPcTimeOffset = 12;
constexpr std::size_t kPayloadOffset = 32;
constexpr std::uint8_t kRrcKind = 0;
constexpr std::uint8_t kNasKind = 1;

// Assembles the value byte by byte, so neither alignment nor the host's byte order matters: 2C 01
// 00 00 gives 0x2C + 256 = 300. The indexing is unchecked, so callers must first know that offset
// + sizeof(T) lies within the span.
template <typename T>
T ReadLe(std::span<const std::uint8_t> bytes, std::size_t offset) {
  T value = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) value |= T(bytes[offset + i]) << (8 * i);
  return value;
}

// The IndexId the record's header carries (32 bits).
std::uint32_t RecordIndexId(std::span<const std::uint8_t> record) {
  return ReadLe<std::uint32_t>(record, 0);
}

// Only the message name depends on the encoded bytes; the other three texts are looked up by pdu
// alone, even when msg is empty.
void NameRrc(AirMsgRow& row, AirNameSource& names, unsigned short pdu,
             std::span<const std::uint8_t> msg) {
  row.strMsgName = names.GetRRCMsgType(pdu, msg.data(), static_cast<int>(msg.size()));
  row.strDirection = names.GetPDUDir(pdu);
  row.strMsgType = names.GetPDUStr(pdu);
  row.strStructName = names.GetStructName(pdu);
}

void NameNas(AirMsgRow& row, AirNameSource& names, std::uint8_t dir,
             std::span<const std::uint8_t> msg) {
  int index = 0;
  const unsigned char code = names.NasDecode(msg.data(), static_cast<int>(msg.size()), &index, dir);
  // A nonzero code means index names no message, so the code itself goes into the name (97 gives
  // "unknown nas message 97") and the structure name stays empty. Direction and type depend on dir
  // alone and are set either way.
  if (code != 0) {
    char text[48];
    std::snprintf(text, sizeof text, "unknown nas message %d", code);
    row.strMsgName = text;
  } else {
    row.strMsgName = names.NasMsgName(index, dir);
    row.strStructName = names.NasMsgStName(index, dir);
  }
  row.strDirection = names.NasDirName(dir);
  row.strMsgType = names.NasPduKindName(dir);
}

}  // namespace

std::string ProcessAirNames::GetRRCMsgType(unsigned short pdu, const unsigned char* msg, int len) {
  return CSigunpackBinding::GetInstance()->GetRRCMsgType(pdu, msg, len);
}
std::string ProcessAirNames::GetPDUDir(unsigned short pdu) {
  return CSigunpackBinding::GetInstance()->GetPDUDir(pdu);
}
std::string ProcessAirNames::GetPDUStr(unsigned short pdu) {
  return CSigunpackBinding::GetInstance()->GetPDUStr(pdu);
}
std::string ProcessAirNames::GetStructName(unsigned short pdu) {
  return CSigunpackBinding::GetInstance()->GetStructName(pdu);
}
unsigned char ProcessAirNames::NasDecode(const unsigned char* msg, int len, int* msg_index,
                                         unsigned char dir) {
  return CNasNames::GetInstance()->Decode(msg, nullptr, len, msg_index, dir, 1);
}
std::string ProcessAirNames::NasMsgName(int msg_index, int dir) {
  return CNasNames::GetInstance()->NasMsgName(msg_index, dir);
}
std::string ProcessAirNames::NasMsgStName(int msg_index, int dir) {
  return CNasNames::GetInstance()->NasMsgStName(msg_index, dir);
}
std::string ProcessAirNames::NasDirName(unsigned short dir) {
  return CNasNames::GetInstance()->NasDirName(dir);
}
std::string ProcessAirNames::NasPduKindName(unsigned short dir) {
  return CNasNames::GetInstance()->NasPduKindName(dir);
}

std::size_t AirRecordSize(std::span<const std::uint8_t> record) {
  // The length field ends at byte 8, so a shorter span must be refused before it is read.
  if (record.size() < kLengthOffset + 4) return 0;
  // Length 24 gives 40, the smallest size accepted, and 4079 gives 4095, the largest. Length
  // 0xFFFFFFFF becomes 4294967311 and fails the upper limit instead of wrapping.
  const std::uint64_t n = std::uint64_t{ReadLe<std::uint32_t>(record, kLengthOffset)} + 16;
  if (n < kMinAirRecordSize || n > kMaxAirRecordSize || n > record.size()) return 0;
  return static_cast<std::size_t>(n);
}

PcStamp AirRecordStamp(std::span<const std::uint8_t> record) {
  // The size check has to come first: it proves that the header bytes read after it exist.
  if (AirRecordSize(record) == 0 || RecordIndexId(record) == 0) return {};
  const PcStamp stamp{ReadLe<std::uint32_t>(record, kPcDateOffset),
                      ReadLe<std::uint32_t>(record, kPcTimeOffset)};
  // A zero date discards the time as well, so callers can test PCDate alone.
  return stamp.PCDate == 0 ? PcStamp{} : stamp;
}

std::string FormatAirPcTime(const PcStamp& stamp) {
  if (stamp.PCDate == 0) return {};
  return FormatPcDate(stamp.PCDate, stamp.PCTime) + FormatPcTime(stamp.PCDate, stamp.PCTime);
}

AirMsgRow NameAirRecord(std::span<const std::uint8_t> record, AirNameSource& names) {
  AirMsgRow row;
  const std::size_t size = AirRecordSize(record);
  if (size == 0) return row;
  // Bytes handed in beyond the record's own size must not be taken for message bytes.
  record = record.first(size);
  const std::uint8_t kind = record[kPayloadOffset];
  const std::uint8_t pdu = record[kPayloadOffset + 4];
  const std::size_t msg_len = ReadLe<std::uint16_t>(record, kPayloadOffset + 6);
  // The message's own length field can claim more than the record holds: in a 60-byte record a
  // claim of 100 is cut to 20. The subtraction cannot go below zero because size is at least 40.
  const auto msg =
      record.subspan(kAirMessageOffset, std::min(msg_len, record.size() - kAirMessageOffset));
  if (kind == kRrcKind) NameRrc(row, names, pdu, msg);
  if (kind == kNasKind) NameNas(row, names, pdu, msg);
  row.strPcTime = FormatAirPcTime(AirRecordStamp(record));
  return row;
}

// The thread uses names until the destructor has joined it, so names must outlive the queue.
AirDecodeQueue::AirDecodeQueue(AirNameSource& names)
    : names_(names), thread_([this](std::stop_token stop) { Run(stop); }) {}

AirDecodeQueue::~AirDecodeQueue() {
  thread_.request_stop();  // wakes the wait (condition_variable_any with the stop token)
  thread_.join();
}

// The caller's bytes are needed only during the call. The copy is made before locking and the
// wake-up sent after unlocking, which keeps the time under mutex_ short.
bool AirDecodeQueue::Push(std::span<const std::uint8_t> record) {
  const std::size_t size = AirRecordSize(record);
  if (size == 0) return false;
  std::vector<std::uint8_t> copy(record.begin(), record.begin() + size);
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(copy));
  }
  wake_.notify_one();
  return true;
}

// name_sets_ points at keys inside names_kept_, and rows_ holds positions in name_sets_, so the
// three must be emptied together under one lock. Set numbers then start at 0 again.
void AirDecodeQueue::Clear() {
  std::lock_guard lock(mutex_);
  queue_.clear();
  rows_.clear();
  names_kept_.clear();
  name_sets_.clear();
  ++generation_;
}

void AirDecodeQueue::Run(std::stop_token stop) {
  while (true) {
    std::vector<std::uint8_t> record;
    std::uint64_t generation = 0;
    {
      std::unique_lock lock(mutex_);
      // After a stop request the wait still returns the predicate's value, so the thread leaves
      // only once the queue is empty. Records queued at destruction are named first, and the join
      // waits for them.
      if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
      record = std::move(queue_.front());
      queue_.pop_front();
      // Read under the same lock as the pop, so a Clear falls either before both or after both.
      generation = generation_;
    }
    AirMsgRow row = NameAirRecord(record, names_);
    std::lock_guard lock(mutex_);
    if (generation != generation_) continue;  // cleared meanwhile (invariant 3)
    rows_.push_back(Keep(std::move(row), record));
  }
}

AirDecodeQueue::KeptRow AirDecodeQueue::Keep(AirMsgRow&& row,
                                             std::span<const std::uint8_t> record) {
  Names names{std::move(row.strMsgName), std::move(row.strDirection), std::move(row.strMsgType),
              std::move(row.strStructName)};
  // The new number is the count of sets before insertion: the first set gets 0, the next distinct
  // one 1. A repeated set gets the number it already has, and nothing is added.
  const auto [kept, added] =
      names_kept_.try_emplace(std::move(names), static_cast<std::uint32_t>(name_sets_.size()));
  if (added) name_sets_.push_back(&kept->first);
  return {AirRecordStamp(record), kept->second, RecordIndexId(record)};
}

std::size_t AirDecodeQueue::RowCount() const {
  std::lock_guard lock(mutex_);
  return rows_.size();
}

std::string AirDecodeQueue::Text(std::size_t row, int column) const {
  std::lock_guard lock(mutex_);
  // Checked under the same lock as the access, since a Clear may have come after the caller's
  // RowCount.
  if (row >= rows_.size()) return {};
  const KeptRow& r = rows_[row];
  // A name set holds name, direction, type and structure in that order, without the PC time, so
  // columns 3 to 5 read entries 1 to 3.
  switch (column) {
    case 0:
      return std::to_string(row + 1);
    case 1:
      return NamesOf(r)[0];
    case 2:
      return FormatAirPcTime(r.stamp);
    case 3:
      return NamesOf(r)[1];
    case 4:
      return NamesOf(r)[2];
    case 5:
      return NamesOf(r)[3];
    default:
      return {};
  }
}

std::int64_t AirDecodeQueue::IndexIdAt(std::size_t row) const {
  std::lock_guard lock(mutex_);
  return row < rows_.size() ? std::int64_t{rows_[row].index_id} : -1;
}

int AirDecodeQueue::RowAtOrAfter(std::int64_t index_id) const {
  std::lock_guard lock(mutex_);
  if (rows_.empty()) return -1;
  // Scans in arrival order and does not rely on sorted ids. With ids 10, 20, 30, asking for 15
  // gives row 1 and asking for 99 gives row 2.
  const auto it = std::find_if(rows_.begin(), rows_.end(),
                               [index_id](const KeptRow& r) { return r.index_id >= index_id; });
  return it == rows_.end() ? static_cast<int>(rows_.size()) - 1
                           : static_cast<int>(it - rows_.begin());
}

}  // namespace qn
