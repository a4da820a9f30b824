// The encodings a settings file may be saved in, and the conversion between a file's bytes and
// the UTF-8 text the ini reader works on. Windows editors save ini files as plain bytes (UTF-8
// or code page 936, passed through as they are), as UTF-8 with a byte-order mark, or as
// "Unicode": UTF-16 little-endian with a byte-order mark (big-endian with its mark is rarer).
// Rules:
//   (1) A byte-order mark decides the encoding; a file without one is plain bytes.
//   (2) Decoding and encoding round-trip: text decoded from a file and encoded again in the
//       file's encoding gives the file's bytes back, mark included.
//   (3) UTF-16 that does not decode (an odd byte count, a lone surrogate) is refused, and so
//       is text that cannot be encoded back (bytes that are not UTF-8 into a UTF-16 file).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qn {

enum class IniEncoding {
  kPlain,    // bytes as they stand, no mark
  kUtf8Bom,  // EF BB BF, then UTF-8
  kUtf16Le,  // FF FE, then UTF-16 little-endian
  kUtf16Be,  // FE FF, then UTF-16 big-endian
};

// The encoding's name as the user knows it ("UTF-16LE").
std::string_view EncodingName(IniEncoding encoding);

// The encoding `bytes` declare by their mark (rule 1).
IniEncoding DetectEncoding(std::string_view bytes);

// The text of `bytes` (mark removed) in UTF-8 for the UTF encodings, as stored for kPlain;
// nullopt when they do not decode (rule 3).
std::optional<std::string> DecodeIniBytes(std::string_view bytes, IniEncoding encoding);

// `text` as the file's bytes in `encoding`, mark first; nullopt when it cannot be (rule 3).
std::optional<std::string> EncodeIniText(std::string_view text, IniEncoding encoding);

}  // namespace qn
