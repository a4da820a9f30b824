/*
 * Derives a code pair by hashing twice and stores it as text: random bytes become a hex seed, its
 * digest is the encode code, and the digest of that text is the decode code. Saving checks the
 * codes and path before it opens the file, so a refusal leaves an existing file untouched.
 */
#include "utilities/codeforge/code_pair.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>

#include "tracelens/capture/decode/md5.h"

namespace qn {
namespace {

std::string Md5OfText(std::string_view text) {
  CMd5 md5;
  md5.Update(text);
  return md5.HexDigest();
}

// write() may take fewer bytes than asked, so the loop drops what was taken and sends the rest.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

CodePair CodePairFromSeed(std::string_view seed_text) {
  CodePair pair;
  pair.encode = Md5OfText(seed_text);
  pair.decode = Md5OfText(pair.encode);
  return pair;
}

std::optional<CodePair> NewCodePair() {
  std::array<std::uint8_t, 16> seed{};
  if (getrandom(seed.data(), seed.size(), 0) != static_cast<ssize_t>(seed.size())) {
    return std::nullopt;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string seed_text;
  // High half first: 0x5A gives "5a".
  for (std::uint8_t byte : seed) {
    seed_text += kHex[byte >> 4];
    seed_text += kHex[byte & 0x0F];
  }
  return CodePairFromSeed(seed_text);
}

std::string KeyFileText(const CodePair& pair) {
  return "EncodeCode:" + pair.encode + "\r\nDecodeCode:" + pair.decode;
}

KeySave SaveKeyFile(const std::string& path, const CodePair& pair) {
  if (pair.encode.empty() || pair.decode.empty()) return KeySave::kNoCodes;
  if (path.empty()) return KeySave::kCreateFailed;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return KeySave::kCreateFailed;
  // An existing file keeps its mode through O_TRUNC: narrow it too.
  const bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, KeyFileText(pair));
  // close() comes first in the condition so that the descriptor is released even when writing
  // failed.
  return (::close(fd) == 0 && written) ? KeySave::kSaved : KeySave::kCreateFailed;
}

}  // namespace qn
