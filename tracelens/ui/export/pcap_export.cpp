/*
 * Turns stored payloads into a pcap capture of Ethernet frames. ExportPcap selects the rows with a
 * query that depends on the source and gives RunChunkedExport a callback that cuts the IP packet
 * out of a payload, converts the packed time stamp and appends a record. A row that yields no
 * packet is skipped and not counted. The file is created even when no row matches, and then holds
 * just the header.
 */
#include "tracelens/ui/export/pcap_export.h"

#include <ctime>

#include "platform/byte_reader.h"
#include "tracelens/ui/details/record_details.h"
#include "tracelens/ui/export/chunked_export.h"

namespace qn {

namespace {

constexpr std::uint8_t kUeMac[6] = {0x00, 0x00, 0x00, 0x11, 0x00, 0x00};
constexpr std::uint8_t kZeroMac[6] = {};
constexpr char kEsmDataTransport[] = "Esm_Data_Trans";
constexpr std::size_t kAirLengthAt = 11;
constexpr std::size_t kIpReportDirectionAt = 4;

// Low byte first; the magic number is written in the same order, which is how a pcap reader learns
// the byte order.
void PutU16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutBytes(std::string& out, std::span<const std::uint8_t> bytes) {
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

std::string PcapFileHeader() {
  std::string out;
  PutU32(out, kPcapMagic);
  PutU16(out, 2);
  PutU16(out, 4);
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, kPcapSnapLength);
  PutU32(out, kPcapLinkEthernet);
  return out;
}

// Takes a packet only when its first byte is 0x45 (IPv4 with a 20-byte header) or 0x60, and writes
// nothing otherwise. The Ethernet header made here is 14 bytes, which kEthernetHeaderSize must
// match: a 40-byte packet gives a length of 54 and a record of 70 bytes.
bool AppendPcapPacket(std::string& out, std::uint32_t seconds, std::uint32_t microseconds,
                      std::span<const std::uint8_t> packet, int direction) {
  if (packet.empty() || (packet[0] != 0x45 && packet[0] != 0x60)) return false;
  const bool ipv6 = packet[0] >> 4 == 6;
  const auto length = static_cast<std::uint32_t>(packet.size() + kEthernetHeaderSize);
  PutU32(out, seconds);
  PutU32(out, microseconds);
  PutU32(out, length);
  PutU32(out, length);
  const std::uint8_t* mac = direction == 1 ? kUeMac : kZeroMac;
  PutBytes(out, {mac, 6});
  PutBytes(out, {mac, 6});
  // The EtherType goes high byte first, unlike the record fields, so PutU16 would swap it.
  out += static_cast<char>(ipv6 ? 0x86 : 0x08);
  out += static_cast<char>(ipv6 ? 0xDD : 0x00);
  PutBytes(out, packet);
  return true;
}

// An air payload has its length at bytes 11 and 12, high byte first, and the packet from byte 13,
// so a length of 40 needs at least 53 bytes; its direction stays 1. An IP report has the direction
// at byte 4, the length at byte 6 and the packet from byte 8. A failed read gives nullopt.
std::optional<PcapPacket> PcapPacketOf(PcapSource source, std::span<const std::uint8_t> payload) {
  ByteReader in(payload);
  std::uint16_t length = 0;
  std::uint8_t direction = 1;
  if (source == PcapSource::kAir) {
    if (!in.Skip(kAirLengthAt) || !in.ReadU16Be(length)) return std::nullopt;
  } else if (!in.Skip(kIpReportDirectionAt) || !in.ReadU8(direction) || !in.Skip(1) ||
             !in.ReadU16(length)) {
    return std::nullopt;
  }
  PcapPacket packet;
  packet.direction = direction;
  if (!in.ReadSpan(length, packet.packet)) return std::nullopt;
  return packet;
}

namespace {

// The calendar fields of a packed PC stamp, by the reader's rule.
std::tm SplitPcTime(std::uint32_t pc_date, std::uint32_t pc_time, int* milliseconds) {
  std::tm when{};
  when.tm_year = static_cast<int>(pc_date >> 16) - 1900;
  when.tm_mon = static_cast<int>((pc_date >> 8) & 0xFF) - 1;
  when.tm_mday = static_cast<int>(pc_date & 0xFF);
  // For example, 0x31E0F4E2 splits into hour 3, minute 30, second 15 and 1250 milliseconds.
  when.tm_hour = static_cast<int>(pc_time >> 28);
  when.tm_min = static_cast<int>((pc_time >> 20) & 0xFF);
  when.tm_sec = static_cast<int>((pc_time >> 12) & 0xFF);
  *milliseconds = static_cast<int>(pc_time & 0xFFF);
  // A millisecond part of 1000 or more marks the second half of the day: hour 3 with 1250 ms
  // becomes hour 15 with 250 ms.
  if (*milliseconds >= 1000) {
    when.tm_hour += 12;
    *milliseconds -= 1000;
  }
  when.tm_isdst = -1;  // daylight saving as the system decides for that day
  return when;
}

// UnpackPcTime for rows in time order: the local-time conversion is done once per calendar
// hour (offsets from UTC change only at the start of an hour) and the minutes and seconds added.
class PcTimeClock {
 public:
  std::int64_t Seconds(std::uint32_t pc_date, std::uint32_t pc_time, int* milliseconds) {
    std::tm when = SplitPcTime(pc_date, pc_time, milliseconds);
    const std::int64_t within_hour = when.tm_min * 60 + when.tm_sec;
    // The hour compared includes the added 12, so hours 3 and 15 are kept apart, and the initial
    // -1 forces a conversion on the first call. For 15:30:15 the start of hour 15 is cached and
    // 1815 seconds are added.
    if (pc_date != date_ || when.tm_hour != hour_) {
      date_ = pc_date;
      hour_ = when.tm_hour;
      when.tm_min = when.tm_sec = 0;
      hour_start_ = static_cast<std::int64_t>(std::mktime(&when));
    }
    return hour_start_ + within_hour;
  }

 private:
  std::uint32_t date_ = 0xFFFFFFFF;
  int hour_ = -1;
  std::int64_t hour_start_ = 0;
};

}  // namespace

void UnpackPcTime(std::uint32_t pc_date, std::uint32_t pc_time, std::int64_t* seconds,
                  int* milliseconds) {
  std::tm when = SplitPcTime(pc_date, pc_time, milliseconds);
  *seconds = static_cast<std::int64_t>(std::mktime(&when));
}

ExportResult ExportPcap(CppSQLite3DB& db, PcapSource source, const std::string& path,
                        const ExportCancel& cancel, const ExportProgress& progress) {
  ChunkedExport job;
  job.sql = "SELECT PCDate, PCTime, Payload FROM Tracelens WHERE IndexId >= ?1 AND IndexId <= ?2";
  if (source == PcapSource::kAir) {
    job.sql += " AND Content = ?3";
    job.bind_more = [](CppSQLite3Statement& s) { return s.BindText(3, kEsmDataTransport); };
  } else {
    job.sql += " AND ClassId = ?3 AND TRaceId = 7";
    job.bind_more = [](CppSQLite3Statement& s) { return s.BindInt(3, kIpPacketReportId); };
  }
  job.sql += " ORDER BY IndexId";
  {
    // The last key is fixed here, so rows stored later under higher keys stay out. The lock ends
    // with this block, before the paged reads take it themselves.
    DbLock lock(db);
    CppSQLite3Query last = db.ExecQuery("SELECT MAX(IndexId) FROM Tracelens");
    if (last.Failed()) return {ExportStatus::kReadFailed, 0, last.Error().ErrorMessage()};
    job.last_key = last.GetFieldInt64(0);  // 64-bit: keys beyond INT_MAX are rows like any other
  }
  job.header = PcapFileHeader();
  PcTimeClock clock;
  std::vector<std::uint8_t> payload;
  // The clock and the buffer are captured by reference to be reused from row to row; they outlive
  // the calls, which happen inside RunChunkedExport below.
  job.append_row = [source, &clock, &payload](const CppSQLite3Query& query, std::string& out) {
    ReadBlobColumn(query, 2, payload);
    const std::optional<PcapPacket> packet = PcapPacketOf(source, payload);
    if (!packet) return false;
    int millis = 0;
    const std::int64_t seconds =
        clock.Seconds(static_cast<std::uint32_t>(query.GetFieldInt64(0)),
                      static_cast<std::uint32_t>(query.GetFieldInt64(1)), &millis);
    return AppendPcapPacket(out, static_cast<std::uint32_t>(seconds),
                            static_cast<std::uint32_t>(millis) * 1000, packet->packet,
                            packet->direction);
  };
  return RunChunkedExport(db, job, path, cancel, progress);
}

}  // namespace qn
