// The Wireshark export: the IP packets the modem reported, as a classic pcap capture with
// Ethernet framing (all fields little-endian).
//
// Global header (24 bytes): magic 0xA1B2C3D4 | version 2.4 (u16, u16) | time-zone correction 0
//   | timestamp accuracy 0 | snapshot length 0x40000 | link type 1 (Ethernet).
// Per packet: seconds (u32) | microseconds (u32) | captured length | original length (both the
//   packet length + 14), then a 14-byte Ethernet header and the IP packet:
//     direction 1:    destination and source MAC 00 00 00 11 00 00
//     other:          destination and source MAC all zero
//     EtherType       08 00 for IPv4, 86 DD for IPv6
// Only packets starting with 0x45 (IPv4, 20-byte header) or 0x60 (IPv6, traffic class 0) are
// written.
//
// Packet sources (rows of the main table Tracelens):
//   air mode        Content 'Esm_Data_Trans': direction 1, length big-endian u16 at payload
//                   offset 11, packet at 13
//   IP-report mode  ClassId 0x60008 and TRaceId 7: direction u8 at 4, length little-endian
//                   u16 at 6, packet at 8
// A payload too short for its head, or whose length runs past its end, gives no packet.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/ui/export/export_result.h"

namespace qn {

inline constexpr std::uint32_t kPcapMagic = 0xA1B2C3D4;
inline constexpr std::uint32_t kPcapSnapLength = 0x40000;
inline constexpr std::uint32_t kPcapLinkEthernet = 1;
inline constexpr std::size_t kEthernetHeaderSize = 14;
inline constexpr std::uint32_t kIpPacketReportId = 0x60008;  // UE_RPT_IP_PACKET

enum class PcapSource { kAir, kIpReport };

struct PcapPacket {
  int direction = 0;
  std::span<const std::uint8_t> packet;
};

// The 24-byte global header.
std::string PcapFileHeader();
// Appends one packet record; false (nothing appended) when the packet is not IPv4 0x45 or
// IPv6 0x60.
bool AppendPcapPacket(std::string& out, std::uint32_t seconds, std::uint32_t microseconds,
                      std::span<const std::uint8_t> packet, int direction);
// The packet a payload carries in `source` mode; nullopt when it holds none within its bytes.
std::optional<PcapPacket> PcapPacketOf(PcapSource source, std::span<const std::uint8_t> payload);
// Packed PC date and time (local time) -> seconds since 1970 UTC and milliseconds. A
// millisecond field of 1000 or more means hour + 12 and milliseconds - 1000.
void UnpackPcTime(std::uint32_t pc_date, std::uint32_t pc_time, std::int64_t* seconds,
                  int* milliseconds);

// Writes every packet of the main table in `source` mode to `path`.
ExportResult ExportPcap(CppSQLite3DB& db, PcapSource source, const std::string& path,
                        const ExportCancel& cancel, const ExportProgress& progress);

}  // namespace qn
