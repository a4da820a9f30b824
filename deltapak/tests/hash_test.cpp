// SHA-1 against FIPS 180 / RFC 3174 vectors (including the lengths whose padding spills into a
// second block), HMAC-SHA1 against RFC 2202, the modular exponent and the signature keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "deltapak/dff/allinoneparser/deltapak_keys.h"
#include "deltapak/dff/allinoneparser/sha1.h"
#include "platform/tests/test_support.h"

namespace qn::deltapak {
namespace {

// Checks hashing, modular exponentiation, signing and key loading against fixed expected values.
// Digests are compared as hex text from Hex, and AsBytes turns string literals into the byte spans
// the hash functions take. The tests share no state with each other. Within the tables a wrong
// final value is reported by EXPECT and the loop goes on, while ASSERT stops a test whose later
// lines need the result.
std::string Hex(const Digest& d) {
  std::string out;
  // Two hex digits and the terminating zero. %02x keeps a leading zero, so byte 10 becomes 0a and
  // the text length never varies.
  char buf[3];
  for (auto b : d) std::snprintf(buf, sizeof buf, "%02x", b), out += buf;
  return out;
}

// The span points into the string without copying, so the string must outlive it.
std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct ShaCase {
  std::string message;
  const char* digest;
};

TEST(Sha1, MatchesPublishedVectorsAcrossPaddingBoundaries) {
  // Padding adds one marker byte and an 8-byte length: 55 bytes fill one block exactly (55 + 9 =
  // 64), while 56 need a second. 119 and 120 repeat this one block later, and 64 bytes are
  // followed by a block of padding alone.
  const ShaCase cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"},
      {std::string(120, 'a'), "f34c1488385346a55709ba056ddd08280dd4c6d6"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(ComputeSha1(AsBytes(c.message))), c.digest) << c.message.size() << " bytes";
    // The same message fed in pieces of 7 bytes gives the same digest.
    Sha1 sha;
    // Seven does not divide 64, so pieces straddle block edges: nine pieces hold 63 bytes and the
    // tenth crosses. The empty message skips the loop, so Result runs without any Input.
    for (std::size_t i = 0; i < c.message.size(); i += 7)
      ASSERT_EQ(
          sha.Input(AsBytes(c.message).subspan(i, std::min<std::size_t>(7, c.message.size() - i))),
          kShaOk);
    Digest d{};
    ASSERT_EQ(sha.Result(d.data()), kShaOk);
    EXPECT_EQ(Hex(d), c.digest) << c.message.size() << " bytes in pieces";
  }
}

TEST(Sha1, ErrorCodes) {
  Sha1 sha;
  // The refused null pointer leaves the object usable: Result below still gives the digest of the
  // empty message.
  EXPECT_EQ(sha.Input(nullptr, 3), kShaNull);
  EXPECT_EQ(sha.Input(nullptr, 0), kShaOk);  // length 0 changes nothing
  Digest d{};
  ASSERT_EQ(sha.Result(d.data()), kShaOk);
  EXPECT_EQ(Hex(d), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  const std::uint8_t byte = 1;
  // Result closes the object. Later input fails, and the error is kept, so Error and a second
  // Result both return it.
  EXPECT_EQ(sha.Input(&byte, 1), kShaStateError);
  EXPECT_EQ(sha.Error(), kShaStateError);
  EXPECT_EQ(sha.Result(d.data()), kShaStateError);
  // The null check comes before the stored state error, which is why the code differs from the
  // line above.
  EXPECT_EQ(sha.Result(nullptr), kShaNull);
}

TEST(HmacSha1, MatchesRfc2202Vectors) {
  // The 80-byte key exceeds SHA-1's 64-byte block, so HMAC hashes it first; the shorter keys are
  // padded with zeros instead.
  struct Case {
    std::string key, data;
    const char* digest;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      // The builder's default key over an empty and a 55-byte message (Python hmac).
      {"Qn7dpk", "", "365bd1cefaddb57f06e3edb0f2432ff3fc08a19a"},
      {"Qn7dpk", std::string(55, 'a'), "1c6d857bd0f71f6d80a3ae5545943f9b34c3c079"},
  };
  for (const auto& c : cases) {
    Digest d{};
    ASSERT_TRUE(ComputeHmac(c.key, AsBytes(c.data), d));
    EXPECT_EQ(Hex(d), c.digest) << c.data;
  }
}

TEST(ModExp, EdgesAndKnownValues) {
  // Exponent 0 gives 1 even for base 0, and modulus 0 gives 0 instead of a division by zero. By
  // hand, 2^10 = 1024 leaves 24 modulo 1000.
  struct Case {
    std::uint64_t b, e, m, expected;
  } cases[] = {
      {5, 0, 7, 1},
      {0, 0, 3, 1},
      {123, 45, 0, 0},
      {4, 13, 497, 445},
      {2, 10, 1000, 24},
      {10, 1, 7, 3},
      {2, 339536639, 1601840333, 1138523243},  // Python pow
      {255, 339536639, 1601840333, 125954392},
  };
  for (const auto& c : cases) EXPECT_EQ(ModExp(c.b, c.e, c.m), c.expected) << c.b << "^" << c.e;
}

TEST(Signature, DefaultKeysSignAndOpenEveryByte) {
  const DeltapakKeys keys = DefaultDeltapakKeys();
  // Below 2^31, the product of two residues stays under 2^62 and fits in 64 bits.
  EXPECT_LT(keys.private_key.modulus, 1ull << 31);
  // 64 minus the leading zeros is the bit length, here 29 bits for the private exponent and 9 for
  // the public one.
  EXPECT_EQ(64 - __builtin_clzll(keys.private_key.exponent), 29);
  EXPECT_EQ(64 - __builtin_clzll(keys.public_key.exponent), 9);
  Digest digest{};
  for (int round = 0; round < 13; ++round) {
    // Thirteen rounds of 20 run from 0 to 259, and the cast wraps the last four to 0 to 3, so
    // every byte value is signed and opened.
    for (std::size_t k = 0; k < digest.size(); ++k) digest[k] = std::uint8_t(round * 20 + k);
    const SignatureValues values = SignDigest(digest, keys.private_key);
    EXPECT_EQ(OpenSignature(values, keys.public_key), digest);
  }
  DeltapakKeys wrong = keys;
  wrong.public_key.exponent = 257;
  EXPECT_FALSE(KeysMatch(wrong));
}

TEST(DeltapakKeys, SettingsOverrideDefaultsAndBadValuesAreRefused) {
  qn::testing::TempDir dir;
  const auto ini = dir.Path() / "qnDownLoadCfg.ini";
  const auto defaults = LoadDeltapakKeys(ini);  // no file: the defaults
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->hmac_key, DefaultDeltapakKeys().hmac_key);
  EXPECT_EQ(defaults->private_key.modulus, 1601840333u);

  // 61 * 53 = 3233, e = 17, d = 413 (lcm(60, 52) = 780, 17 * 413 = 7021 = 9 * 780 + 1).
  qn::testing::WriteFile(ini,
                         "[Deltapak]\nHmacKey=abcdef\nSignModulus=3233\n"
                         "SignPrivateExponent=413\nSignPublicExponent=17\n");
  const auto custom = LoadDeltapakKeys(ini);
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->hmac_key, "abcdef");
  EXPECT_EQ(custom->public_key.exponent, 17u);

  // 19 * 413 = 7847 leaves 47 modulo 780, not 1, so that pair does not invert. 2147483648 is 2^31,
  // the first value past the bound checked for the default modulus.
  const char* bad[] = {
      "[Deltapak]\nSignModulus=12x\n",
      "[Deltapak]\nSignModulus=3233\nSignPrivateExponent=413\nSignPublicExponent=19\n",
      "[Deltapak]\nSignModulus=255\n",
      "[Deltapak]\nSignModulus=2147483648\n",
  };
  for (const char* text : bad) {
    qn::testing::WriteFile(ini, text);
    EXPECT_FALSE(LoadDeltapakKeys(ini)) << text;
  }
}

}  // namespace
}  // namespace qn::deltapak
