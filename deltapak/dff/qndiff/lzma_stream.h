// The compressed form of one diff stream: an 8-byte header (u32 91, the LZMA properties byte for
// lc 1, lp 0, pb 2; u32 4096, the dictionary size) followed by a raw LZMA stream that ends with
// an end marker. Neither the encoder's 5-byte properties block nor a size field is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qn::deltapak {

inline constexpr std::uint32_t kLzmaPropertiesByte = 91;
inline constexpr std::uint32_t kLzmaDictionarySize = 4096;
inline constexpr std::size_t kStreamHeaderSize = 8;
// Room for compressed data beyond the input's own length; more is a failure.
inline constexpr std::size_t kLzmaSlack = 4096;

enum class EmptyStream { kHeaderOnly, kEncode };

// Encodes with level 2, fast mode, 32 fast bytes, a hash-chain match finder of 4 hash bytes and
// 16 cycles. An empty input gives the header alone when `empty` says so (diff and extra
// streams); the control stream is always encoded. nullopt on an encoder failure, including
// output longer than the input plus kLzmaSlack.
std::optional<std::vector<std::uint8_t>> CompressStream(std::span<const std::uint8_t> data,
                                                        EmptyStream empty);

}  // namespace qn::deltapak
