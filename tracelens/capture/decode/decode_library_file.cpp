/*
 * Converts the decode library between its stored bytes and its XML parts, wholly in memory.
 * ParseDecodeLibrary checks the digest over the scrambled bytes, then removes the key from a copy
 * and cuts out the parts. PackDecodeLibrary runs the same steps backwards, so a change to the
 * order or the fields of one must be made in the other.
 */
#include "tracelens/capture/decode/decode_library_file.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "tracelens/capture/decode/md5.h"

namespace qn {

namespace {

std::nullopt_t Fault(std::string* why, const char* text) {
  if (why) *why = text;
  return std::nullopt;
}

}  // namespace

std::optional<DecodeLibraryParts> ParseDecodeLibrary(std::span<const std::uint8_t> file,
                                                     std::uint8_t key, std::string* why) {
  if (file.size() < kDecodeHeaderSize) return Fault(why, "it is shorter than its header");
  const auto body = file.subspan(kDecodeDigestSize);
  const std::string digest = Md5Hex(body);
  if (std::memcmp(digest.data(), file.data(), kDecodeDigestSize) != 0)
    return Fault(why, "its MD5 digest does not match its contents");

  std::vector<std::uint8_t> plain(body.begin(), body.end());
  // The cast wraps modulo 256: with key 0x3C a stored 0x10 becomes 0xD4, and the packer's addition
  // turns 0xD4 back into 0x10.
  for (auto& byte : plain) byte = std::uint8_t(byte - key);

  ByteReader in(plain.data(), plain.size());
  std::uint32_t mini_flag = 0, full_size = 0, mini_size = 0;
  std::span<const std::uint8_t> full, mini;
  // Intact bytes whose sizes pass the end were scrambled with another key.
  constexpr const char* kPastEnd = "its part sizes pass its end, so it was packed with another key";
  if (!in.ReadU32(mini_flag) || !in.ReadU32(full_size) || !in.ReadU32(mini_size) ||
      !in.ReadSpan(full_size, full)) {
    return Fault(why, kPastEnd);
  }
  // With the flag at 0 the mini size is read but neither checked nor used.
  if (mini_flag != 0 && !in.ReadSpan(mini_size, mini)) return Fault(why, kPastEnd);

  DecodeLibraryParts parts;
  parts.full.assign(full.begin(), full.end());
  if (mini_flag != 0) parts.mini.emplace(mini.begin(), mini.end());
  return parts;
}

std::vector<std::uint8_t> PackDecodeLibrary(
    std::span<const std::uint8_t> full, const std::optional<std::span<const std::uint8_t>>& mini,
    std::uint8_t key) {
  Bytes body;
  PutU32(body, mini ? 1 : 0);
  PutU32(body, std::uint32_t(full.size()));
  PutU32(body, mini ? std::uint32_t(mini->size()) : 0);
  PutBytes(body, full);
  if (mini) PutBytes(body, *mini);
  // This must come before the hash, because the parser checks the digest while the bytes are still
  // scrambled.
  for (auto& byte : body) byte = std::uint8_t(byte + key);

  const std::string digest = Md5Hex(body);
  Bytes file(digest.begin(), digest.end());
  PutBytes(file, body);
  return file;
}

}  // namespace qn
