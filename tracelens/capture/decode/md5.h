// CMd5: the MD5 message digest of RFC 1321, fed incrementally.
// Used to detect damage in decode-library files and by the image code-pair utility. MD5 is
// not a security measure here: it finds corrupted or truncated files, nothing more.
// Invariants:
//   (1) Digest() and HexDigest() finish a copy of the running state, so Update may go on
//       after either and the digest then covers the whole message fed so far.
//   (2) HexDigest() is lower-case, two characters per byte, high nibble first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qn {

class CMd5 {
 public:
  using Digest16 = std::array<std::uint8_t, 16>;

  CMd5() { Reset(); }

  void Reset();
  void Update(const void* data, std::size_t len);
  void Update(std::span<const std::uint8_t> bytes) { Update(bytes.data(), bytes.size()); }
  void Update(std::string_view text) { Update(text.data(), text.size()); }

  Digest16 Digest() const;
  std::string HexDigest() const;

 private:
  void Transform(const std::uint8_t block[64]);

  std::array<std::uint32_t, 4> state_{};  // A, B, C, D
  std::uint64_t bit_count_ = 0;           // message length in bits, modulo 2^64
  std::array<std::uint8_t, 64> buffer_{};  // the incomplete block
};

// Convenience: the lower-case hex digest of one byte string.
std::string Md5Hex(std::span<const std::uint8_t> bytes);

}  // namespace qn
