/*
 * Loads a definition XML and answers enumeration lookups from it. LoadFile parses into a new
 * document before it takes the lock and only swaps the pointer under it, and GetEnumMap queries
 * its own shared copy, so neither a long parse nor a long query holds up other threads.
 */
#include "tracelens/capture/decode/enum_xml_parser.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qn {

CEnumXmlParser* CEnumXmlParser::GetInstance() {
  static CEnumXmlParser instance;
  return &instance;
}

int CEnumXmlParser::LoadFile(const std::filesystem::path& path) {
  auto document = std::make_shared<pugi::xml_document>();
  if (!document->load_file(path.c_str()) || !document->first_child()) return 0;
  std::lock_guard lock(mutex_);
  document_ = std::move(document);
  loaded_ = 1;
  return 1;
}

int CEnumXmlParser::GetEnumMap(std::map<int, std::string>* out,
                               std::string_view enum_name) const {
  const auto document = GetDocument();
  if (!document || !out) return 0;
  pugi::xpath_variable_set variables;
  variables.set("n", std::string(enum_name).c_str());
  pugi::xpath_node_set matches;
  try {
    const pugi::xpath_query query("/xmlInfo/enumlist//enum[@name = $n]", &variables);
    matches = query.evaluate_node_set(*document);
  } catch (const std::exception&) {  // out of memory inside pugixml
    return 0;
  }
  if (matches.size() != 1) return 0;
  for (const pugi::xml_node member : matches.first().node().children()) {
    // A text node has no attributes, so without this skip it would store an empty name under 0 and
    // could overwrite a real member.
    if (member.type() != pugi::node_element) continue;
    (*out)[LeadingDecimal(member.attribute("value").value())] = member.attribute("name").value();
  }
  return 1;
}

std::shared_ptr<const pugi::xml_document> CEnumXmlParser::GetDocument() const {
  std::lock_guard lock(mutex_);
  return document_;
}

int CEnumXmlParser::IsLoaded() const {
  std::lock_guard lock(mutex_);
  return loaded_;
}

int LeadingDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Capping at each digit keeps the product far inside 64 bits however long the text is. The cap
    // is 2147483648, one past INT_MAX, so "-2147483648" still gives INT_MIN, while the same digits
    // without a sign are clamped to 2147483647 below.
    value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t(INT_MAX) + 1);
  }
  if (negative) value = -value;
  return int(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace qn
