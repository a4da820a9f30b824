// The text of a case file: its bytes made into the UTF-8 text the reader parses, or why they
// cannot be read back as they were.
//
// Rules:
//   (1) A byte order mark names the encoding (UTF-8, UTF-16 or UTF-32, either order).
//   (2) Else an XML declaration's encoding other than UTF-8 is honoured: the text is converted
//       from it, every byte or none ("GB2312" is read as code page 936, which the Windows tools
//       write under that name). An encoding iconv does not know is refused, naming it.
//   (3) Else the bytes are UTF-8 when valid, else code page 936 (GBK); bytes that are neither
//       are refused, never replaced, so that a save cannot write U+FFFD over a name.
//   (4) A character the writer cannot write back is refused: a zero byte (where pugixml stops
//       reading) and a character reference to U+0000 ("&#0;", where a value would be cut).
#pragma once

#include <string>
#include <string_view>

namespace qn::autotest {

struct CaseText {
  std::string utf8;     // the text to parse; empty when refused
  std::string refusal;  // why the file cannot be read, naming the encoding or the byte
  bool ok() const { return refusal.empty(); }
};

CaseText CaseFileUtf8(std::string_view bytes);

}  // namespace qn::autotest
