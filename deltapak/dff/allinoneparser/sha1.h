// SHA-1 (FIPS 180-4, RFC 3174), HMAC-SHA1 (RFC 2104) and the per-byte image signature that the
// device expects in a FOTA package trailer.
// The signature raises each digest byte separately to a private exponent under a modulus below
// 2^31: it is a format the device requires, not a security property (a table of 256 values
// forges it). The HMAC keys and the signature key come from settings (DeltapakKeys).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qn::deltapak {

using Digest = std::array<std::uint8_t, 20>;

enum Sha1Status : int {
  kShaOk = 0,
  kShaNull = 1,        // a missing argument
  kShaTooLong = 2,     // the message length overflows 64 bits
  kShaStateError = 3,  // input after a finished digest
};

class Sha1 {
 public:
  Sha1() { Reset(); }
  int Reset();
  int Input(const std::uint8_t* bytes, std::size_t length);
  int Input(std::span<const std::uint8_t> bytes) { return Input(bytes.data(), bytes.size()); }
  // Finishes the digest; later calls give the same digest again, later input fails.
  int Result(std::uint8_t* digest);
  int Error() const { return error_; }

 private:
  void ProcessBlock();
  void Pad();

  std::uint32_t h_[5];
  std::uint64_t length_bits_ = 0;
  std::uint8_t block_[64];
  int index_ = 0;
  bool computed_ = false;
  int error_ = kShaOk;
};

class HmacSha1 {
 public:
  // Keys longer than the 64-byte block are hashed first (RFC 2104).
  explicit HmacSha1(std::string_view key) { Reset(key); }
  int Reset(std::string_view key);
  int Input(const std::uint8_t* bytes, std::size_t length);
  int Input(std::span<const std::uint8_t> bytes) { return Input(bytes.data(), bytes.size()); }
  int Result(std::uint8_t* digest);

 private:
  Sha1 inner_;
  std::uint8_t outer_pad_[64];
};

// The HMAC-SHA1 of `bytes` under `key`; nullopt-free: an error leaves the digest all zero and
// returns false.
bool ComputeHmac(std::string_view key, std::span<const std::uint8_t> bytes, Digest& out);
Digest ComputeSha1(std::span<const std::uint8_t> bytes);

struct SignatureKey {
  std::uint64_t modulus = 0;
  std::uint64_t exponent = 0;
};

// b^e mod m by recursive square-and-multiply; 0 when m is 0.
std::uint64_t ModExp(std::uint64_t base, std::uint64_t exponent, std::uint64_t modulus);

using SignatureValues = std::array<std::uint32_t, 20>;

SignatureValues SignDigest(const Digest& digest, const SignatureKey& private_key);
// bytes[k] = low byte of values[k]^e mod m.
Digest OpenSignature(const SignatureValues& values, const SignatureKey& public_key);

}  // namespace qn::deltapak
