/*
 * Checks CMd5 against published digests and against its own running state. One table of messages
 * and hex digests drives the one-shot test and lends its longest entry to the piecewise test. The
 * remaining tests feed short literals to read a digest partway through a message, reuse the object
 * after Reset and compare raw bytes with the hex text.
 */
#include "tracelens/capture/decode/md5.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

// RFC 1321, appendix A.5 ("test suite").
struct Md5Case {
  const char* input;
  const char* hex;
};
constexpr Md5Case kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "0",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, MatchesRfc1321Suite) {
  for (const auto& c : kRfc1321Suite) {
    SCOPED_TRACE(c.input);
    CMd5 md5;
    md5.Update(std::string_view(c.input));
    EXPECT_EQ(md5.HexDigest(), c.hex);
  }
}

TEST(Md5, PiecewiseUpdatesEqualOneUpdate) {
  // The 80-byte vector crosses a block boundary; feed it in uneven pieces.
  const std::string_view input = kRfc1321Suite[6].input;
  // The sizes fall on different sides of the 64-byte block: 63 + 17 crosses it in the second call,
  // 64 + 16 ends exactly on it, and 65 + 15 crosses it in the first.
  for (std::size_t piece : {1u, 3u, 63u, 64u, 65u}) {
    SCOPED_TRACE(piece);
    CMd5 md5;
    // substr shortens the last piece to what is left, so 3-byte steps end with a piece of 2.
    for (std::size_t at = 0; at < input.size(); at += piece) md5.Update(input.substr(at, piece));
    EXPECT_EQ(md5.HexDigest(), kRfc1321Suite[6].hex);
  }
}

TEST(Md5, DigestMidwayLetsTheMessageGoOn) {
  CMd5 md5;
  md5.Update(std::string_view("message "));
  // Reading the digest must leave the running state unpadded, or the next Update would not reach
  // the digest of "message digest".
  EXPECT_EQ(md5.HexDigest(), "9b10c9985311d8a19afc271140d7258e");  // md5sum of "message "
  md5.Update(std::string_view("digest"));
  EXPECT_EQ(md5.HexDigest(), "f96b697d7cb7938d525a2f31aaf161d0");
  md5.Reset();
  md5.Update(std::string_view("abc"));
  EXPECT_EQ(md5.HexDigest(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, RawDigestMatchesHex) {
  CMd5 md5;
  md5.Update(std::string_view("abc"));
  const auto d = md5.Digest();
  EXPECT_EQ(d[0], 0x90);
  EXPECT_EQ(d[1], 0x01);
  EXPECT_EQ(d[15], 0x72);
}

}  // namespace
}  // namespace qn
