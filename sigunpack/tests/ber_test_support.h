// BER test encodings built from identifier and content, and decodes from an input that lies in
// a heap block of exactly its size (so AddressSanitizer sees any read past it).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "sigunpack/ber_decoder.h"

namespace sigunpack::testing {

using Bytes = std::vector<std::uint8_t>;

// The concatenation of `parts`.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One element with a definite length in the shortest form (X.690 8.1.3).
inline Bytes Tlv(std::uint8_t identifier, const Bytes& content) {
  const auto n = static_cast<std::uint32_t>(content.size());
  const auto low = static_cast<std::uint8_t>(n);
  const Bytes length = n < 128   ? Bytes{low}
                       : n < 256 ? Bytes{0x81, low}
                                 : Bytes{0x82, static_cast<std::uint8_t>(n >> 8), low};
  return Cat({Bytes{identifier}, length, content});
}

// One decode of `bytes`; the result is freed with the object.
class BerDecode {
 public:
  BerDecode(const AsnBerPduEntry* table, std::uint16_t operation, const Bytes& bytes) {
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    code_ = DecodeBerPdu(table, operation, &root_, exact.get(),
                         static_cast<std::uint32_t>(bytes.size()));
  }
  ~BerDecode() { FreeDecodeBlocks(root_); }
  BerDecode(const BerDecode&) = delete;
  BerDecode& operator=(const BerDecode&) = delete;

  int code() const { return code_; }
  void* root() const { return root_; }
  template <typename T>
  const T& As() const {
    return *static_cast<const T*>(root_);
  }

 private:
  int code_ = -1;
  void* root_ = nullptr;
};

// The first 32 bits of a structure: its presence word.
inline std::uint32_t PresenceWord(const void* structure) {
  std::uint32_t word = 0;
  std::memcpy(&word, structure, 4);
  return word;
}

}  // namespace sigunpack::testing
