// The bytes of the update: packets on the FOTA data characteristic, notifications on the FOTA
// status characteristic, and AT text frames both ways on the trace data characteristic.
//
// Packets (little-endian), written to the FOTA data handle:
//   start      00 | check | FF FF | u32 file size | u32 byte sum        12 bytes
//   data       01 | check | u16 index | 64 file bytes                   68 bytes
//   last data  02 | check | u16 index | the 1 to 64 remaining bytes     4 + n bytes
//   end query  05 | check | 00 00                                       4 bytes
// Packet i carries the file bytes from i * 64. The check byte is the bitwise NOT of the 8-bit
// sum of the packet's bytes, taken with the check byte at 0.
//
// Status notification value: kind u8 (3 request index, 4 result) | (1) | u16 index | u8 result
// (0 success). The result byte belongs to kind 4 alone: a request index comes in 4 bytes or
// more, a result in 5 or more; shorter values are refused.
//
// AT command frame (PC to device), a class-6 record with TraceId 101 and an AT text payload:
//   5A A5 FE EE | u16 n+14 | u16 0 | u32 0x656 | u32 0 | u16 n | u16 0 | n text | XOR check
// The check is the XOR of the n + 20 bytes before it; there is no tail. n is at most 1,007.
// AT reply (device to PC): sync 5A A5 FE EF, the same header, the check byte over all bytes
// before it, then the tail FA; the total is Length + 8. Only TraceWord 0x657 carries reply
// text: TextLen bytes from offset 20, which must lie inside the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/byte_writer.h"

namespace qn {

inline constexpr std::size_t kFotaPacketData = 64;
inline constexpr std::uint8_t kFotaStartKind = 0x00;
inline constexpr std::uint8_t kFotaDataKind = 0x01;
inline constexpr std::uint8_t kFotaLastDataKind = 0x02;
inline constexpr std::uint8_t kFotaEndQueryKind = 0x05;
inline constexpr std::uint8_t kFotaRequestIndex = 3;
inline constexpr std::uint8_t kFotaResult = 4;
inline constexpr std::size_t kMaxAtCommandText = 1007;
inline constexpr std::uint32_t kAtCommandTraceWord = 0x656;
inline constexpr std::uint32_t kAtReplyTraceWord = 0x657;

// NOT of the 8-bit sum of `packet`, whose byte 1 is taken as 0.
std::uint8_t FotaChecksum(std::span<const std::uint8_t> packet);

Bytes BuildFotaStartPacket(std::uint32_t file_size, std::uint32_t byte_sum);
// The packet of `index` over the whole file: kind 2 for the last index, else kind 1.
// `index` must be below the packet count of a non-empty file.
Bytes BuildFotaDataPacket(std::span<const std::uint8_t> file, std::uint16_t index);
Bytes BuildFotaEndQuery();

struct FotaStatusNotification {
  std::uint8_t kind = 0;
  std::uint16_t index = 0;
  std::uint8_t result = 0;
};
std::optional<FotaStatusNotification> ParseFotaStatus(std::span<const std::uint8_t> value);

// Nothing for a text longer than kMaxAtCommandText.
std::optional<Bytes> BuildAtCommandFrame(std::string_view text);

enum class AtReplyVerdict {
  kText,        // a class-7 AT text reply; the text is set
  kOtherClass,  // a sound frame without reply text
  kMalformed,   // wrong sync, tail, length or check, or a text length past the frame
};
struct AtReply {
  AtReplyVerdict verdict = AtReplyVerdict::kMalformed;
  std::string text;
};
AtReply ParseAtReply(std::span<const std::uint8_t> frame);

}  // namespace qn
