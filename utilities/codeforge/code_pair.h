// The code pair of image packages and its key file.
// The encode code is the MD5 digest (RFC 1321), in 32 lower-case hex digits, of a seed text;
// the decode code is the MD5 digest of the encode code's 32 characters. The decode code can
// therefore always be derived from the encode code: the pair keeps an image package from being
// split by mistake, it does not keep the encode code's holder out. The seed is 128 bits from
// the kernel's random source, written as 32 hex digits, so codes cannot be guessed from the
// time of generation and two presses never give the same pair.
//
// Key file: "EncodeCode:" + encode, CR LF, "DecodeCode:" + decode, no line end after it;
// created with mode 0600, since it holds both codes in clear text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qn {

struct CodePair {
  std::string encode;
  std::string decode;
};

CodePair CodePairFromSeed(std::string_view seed_text);
// A pair from a fresh random seed; nullopt when the random source fails.
std::optional<CodePair> NewCodePair();

std::string KeyFileText(const CodePair& pair);

enum class KeySave { kSaved, kNoCodes, kCreateFailed };
// Writes the key file at `path` (created anew or truncated). kNoCodes, writing nothing, while
// either code is empty.
KeySave SaveKeyFile(const std::string& path, const CodePair& pair);

}  // namespace qn
