// Appending fixed-width integers to a byte vector, with the byte order explicit per call.
// The writing twin of ByteReader, for frames, records and files we produce.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

namespace qn {

using Bytes = std::vector<std::uint8_t>;

// Every write appends an explicit count of bytes one by one at the end, the vector growing as
// it does for push_back. GCC 12 cannot follow a vector's growth into insert's copy of a range,
// nor resize's fill, and warns in the optimised build of overflows that cannot happen.
inline void PutBytes(Bytes& out, std::span<const std::uint8_t> bytes) {
  std::copy_n(bytes.data(), bytes.size(), std::back_inserter(out));
}
inline void PutText(Bytes& out, std::string_view text) {
  PutBytes(out, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

template <typename T>
inline void PutLe(Bytes& out, T value) {
  std::uint8_t field[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i) field[i] = std::uint8_t(value >> (8 * i));
  PutBytes(out, field);
}
template <typename T>
inline void PutBe(Bytes& out, T value) {
  std::uint8_t field[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i)
    field[i] = std::uint8_t(value >> (8 * (sizeof(T) - 1 - i)));
  PutBytes(out, field);
}
inline void PutU8(Bytes& out, std::uint8_t v) { PutBytes(out, {&v, 1}); }
inline void PutU16(Bytes& out, std::uint16_t v) { PutLe(out, v); }
inline void PutU32(Bytes& out, std::uint32_t v) { PutLe(out, v); }
inline void PutU16Be(Bytes& out, std::uint16_t v) { PutBe(out, v); }
inline void PutU32Be(Bytes& out, std::uint32_t v) { PutBe(out, v); }

// Overwrites a little-endian field already reserved at `offset` (for lengths known late).
template <typename T>
inline void PatchLe(Bytes& out, std::size_t offset, T value) {
  for (std::size_t i = 0; i < sizeof(T); ++i) out.at(offset + i) = std::uint8_t(value >> (8 * i));
}

}  // namespace qn
