// CEnumXmlParser: reads the enumerations of a definition XML (all.tmp, mini.tmp).
//
// Shape relied on: <xmlInfo><enumlist> ... <enum name="N"><m name="A" value="1"/>... </enum>
// with `enum` elements at any depth below `enumlist`; every child element of an `enum` is
// one member.
// Invariants:
//   (1) A failed load keeps the document loaded before; the loaded flag, once set, stays set.
//   (2) The enumeration name reaches XPath only as a bound variable, never as query text.
//   (3) A document handed out by GetDocument stays valid after a reload (shared ownership).
//   (4) One mutex guards the kept document pointer; queries run on a shared_ptr copy.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace qn {

class CEnumXmlParser {
 public:
  // The process-wide parser, created empty on first use and kept until the process ends.
  static CEnumXmlParser* GetInstance();

  // 1 when the file was read and has a root element; 0 otherwise (the old document stays).
  int LoadFile(const std::filesystem::path& path);
  // 1 when exactly one enumeration of that name exists; its members are added to `out`
  // (value -> name; a later member with the same value wins). 0 otherwise, `out` untouched.
  int GetEnumMap(std::map<int, std::string>* out, std::string_view enum_name) const;
  std::shared_ptr<const pugi::xml_document> GetDocument() const;
  int IsLoaded() const;

 private:
  mutable std::mutex mutex_;  // guards document_ and loaded_
  std::shared_ptr<const pugi::xml_document> document_;
  int loaded_ = 0;
};

// Leading decimal integer of a text as C's atoi reads it (blanks, sign, digits); 0 when none.
// Values beyond int saturate.
int LeadingDecimal(std::string_view text);

}  // namespace qn
