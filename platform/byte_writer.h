// Appending fixed-width integers to a byte vector, with the byte order explicit per call.
// The writing twin of ByteReader, for frames, records and files we produce.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qn {

using Bytes = std::vector<std::uint8_t>;

template <typename T>
inline void PutLe(Bytes& out, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}
template <typename T>
inline void PutBe(Bytes& out, T value) {
  for (std::size_t i = sizeof(T); i-- > 0;) out.push_back(std::uint8_t(value >> (8 * i)));
}
inline void PutU8(Bytes& out, std::uint8_t v) { out.push_back(v); }
inline void PutU16(Bytes& out, std::uint16_t v) { PutLe(out, v); }
inline void PutU32(Bytes& out, std::uint32_t v) { PutLe(out, v); }
inline void PutU16Be(Bytes& out, std::uint16_t v) { PutBe(out, v); }
inline void PutU32Be(Bytes& out, std::uint32_t v) { PutBe(out, v); }
inline void PutBytes(Bytes& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}
inline void PutText(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Overwrites a little-endian field already reserved at `offset` (for lengths known late).
template <typename T>
inline void PatchLe(Bytes& out, std::size_t offset, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.at(offset + i) = std::uint8_t(value >> (8 * i));
}

}  // namespace qn
