/*
 * Computes SHA-1 and HMAC-SHA1 incrementally, and signs a digest byte by byte with modular powers.
 * Sha1 gathers input in a 64-byte block, mixes each full block into its five state words, and pads
 * once when the result is asked for. HmacSha1 feeds the inner hash as data arrives and builds the
 * outer hash only in Result.
 */
#include "deltapak/dff/allinoneparser/sha1.h"

#include <cstring>

namespace qn::deltapak {
namespace {

constexpr std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

int Sha1::Reset() {
  static constexpr std::uint32_t kInit[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                             0xC3D2E1F0};
  std::memcpy(h_, kInit, sizeof h_);
  length_bits_ = 0;
  index_ = 0;
  computed_ = false;
  error_ = kShaOk;
  return kShaOk;
}

// Empty input succeeds in any state, even with a null pointer. A null pointer with a length is
// reported but not remembered, whereas the state and length errors stay in error_ and make Result
// fail too, until Reset.
int Sha1::Input(const std::uint8_t* bytes, std::size_t length) {
  if (length == 0) return kShaOk;
  if (!bytes) return kShaNull;
  if (computed_) return error_ = kShaStateError;
  if (error_) return error_;
  for (std::size_t i = 0; i < length; ++i) {
    block_[index_++] = bytes[i];
    length_bits_ += 8;
    // The bit counter grows in steps of 8, so reaching zero means it has wrapped past 64 bits.
    if (length_bits_ == 0) return error_ = kShaTooLong;
    if (index_ == 64) ProcessBlock();
  }
  return kShaOk;
}

int Sha1::Result(std::uint8_t* digest) {
  if (!digest) return kShaNull;
  if (error_) return error_;
  // Padding changes the state words, so it must run once only. The state is kept afterwards, which
  // lets a repeated call write the same digest.
  if (!computed_) {
    Pad();
    std::memset(block_, 0, sizeof block_);
    length_bits_ = 0;
    computed_ = true;
  }
  // Writes each state word high byte first: byte 5 is word 1 shifted right by 16.
  for (int i = 0; i < 20; ++i) digest[i] = std::uint8_t(h_[i / 4] >> (8 * (3 - i % 4)));
  return kShaOk;
}

// Needs a full block. It expands the 16 big-endian words to 80, runs the rounds on copies, adds
// these to the state, and empties the block by resetting the index.
void Sha1::ProcessBlock() {
  std::uint32_t w[80];
  for (int t = 0; t < 16; ++t)
    w[t] = std::uint32_t(block_[4 * t]) << 24 | std::uint32_t(block_[4 * t + 1]) << 16 |
           std::uint32_t(block_[4 * t + 2]) << 8 | block_[4 * t + 3];
  for (int t = 16; t < 80; ++t) w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  std::uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
  for (int t = 0; t < 80; ++t) {
    std::uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d), k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d, k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d, k = 0xCA62C1D6;
    }
    const std::uint32_t temp = Rotl(a, 5) + f + e + w[t] + k;
    // The order matters: each variable takes its neighbour's old value before that neighbour is
    // overwritten.
    e = d, d = c, c = Rotl(b, 30), b = a, a = temp;
  }
  h_[0] += a, h_[1] += b, h_[2] += c, h_[3] += d, h_[4] += e;
  index_ = 0;
}

// Appends 0x80, zeros and the 64-bit big-endian bit length; when fewer than 8 bytes remain in
// the block after the 0x80 (messages of 56..63 bytes modulo 64) the length spills into a
// second block.
void Sha1::Pad() {
  const std::uint64_t bits = length_bits_;
  block_[index_++] = 0x80;
  // A 55-byte message has index 56 after the 0x80 and fits one block; a 56-byte message has index
  // 57 and needs a second.
  if (index_ > 56) {
    while (index_ < 64) block_[index_++] = 0;
    ProcessBlock();
  }
  while (index_ < 56) block_[index_++] = 0;
  for (int i = 0; i < 8; ++i) block_[56 + i] = std::uint8_t(bits >> (8 * (7 - i)));
  ProcessBlock();
}

// Shorter keys are filled with zeros to 64 bytes, and a key of exactly 64 is used as it is. The
// inner pad is hashed at once, while the outer pad is kept for Result.
int HmacSha1::Reset(std::string_view key) {
  std::uint8_t padded[64] = {};
  if (key.size() > 64) {
    const Digest hashed =
        ComputeSha1({reinterpret_cast<const std::uint8_t*>(key.data()), key.size()});
    std::memcpy(padded, hashed.data(), hashed.size());
  } else if (!key.empty()) {
    std::memcpy(padded, key.data(), key.size());
  }
  std::uint8_t inner_pad[64];
  for (int i = 0; i < 64; ++i) {
    inner_pad[i] = padded[i] ^ 0x36;
    outer_pad_[i] = padded[i] ^ 0x5C;
  }
  inner_.Reset();
  return inner_.Input(inner_pad, sizeof inner_pad);
}

int HmacSha1::Input(const std::uint8_t* bytes, std::size_t length) {
  return inner_.Input(bytes, length);
}

int HmacSha1::Result(std::uint8_t* digest) {
  if (!digest) return kShaNull;
  std::uint8_t inner_digest[20];
  if (const int error = inner_.Result(inner_digest)) return error;
  // A fresh outer hash for each call keeps Result repeatable, as the inner hash also returns its
  // digest again.
  Sha1 outer;
  outer.Input(outer_pad_, sizeof outer_pad_);
  outer.Input(inner_digest, sizeof inner_digest);
  return outer.Result(digest);
}

bool ComputeHmac(std::string_view key, std::span<const std::uint8_t> bytes, Digest& out) {
  out = {};
  HmacSha1 hmac(key);
  if (hmac.Input(bytes) != kShaOk) return false;
  return hmac.Result(out.data()) == kShaOk;
}

Digest ComputeSha1(std::span<const std::uint8_t> bytes) {
  Sha1 sha;
  sha.Input(bytes);
  Digest digest{};
  sha.Result(digest.data());
  return digest;
}

// Reducing the base first keeps products within 64 bits for a modulus up to 2^32. For 3^5 mod 7,
// the odd step leaves 3^4, squaring gives 2^2 and then 4^1, and 4 * 3 mod 7 is 5.
std::uint64_t ModExp(std::uint64_t base, std::uint64_t exponent, std::uint64_t modulus) {
  if (modulus == 0) return 0;
  base %= modulus;
  if (exponent == 0) return 1;
  if (exponent == 1) return base;
  if (exponent % 2 == 0) return ModExp(base * base % modulus, exponent / 2, modulus) % modulus;
  return ModExp(base, exponent - 1, modulus) * base % modulus;
}

SignatureValues SignDigest(const Digest& digest, const SignatureKey& private_key) {
  SignatureValues values{};
  for (std::size_t k = 0; k < digest.size(); ++k)
    values[k] = std::uint32_t(ModExp(digest[k], private_key.exponent, private_key.modulus));
  return values;
}

// The cast loses nothing when the values came from SignDigest with a pair that passes KeysMatch,
// since each result is then below 256.
Digest OpenSignature(const SignatureValues& values, const SignatureKey& public_key) {
  Digest bytes{};
  for (std::size_t k = 0; k < values.size(); ++k)
    bytes[k] = std::uint8_t(ModExp(values[k], public_key.exponent, public_key.modulus));
  return bytes;
}

}  // namespace qn::deltapak
