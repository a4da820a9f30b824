/*
 * Turns XML files into pugixml trees and back, and gives typed access to the attributes in
 * between. A caller loads or creates a document, works on it through the list and attribute
 * functions, then saves it. Both integer overloads pass through one template and one parser, so
 * they judge text by the same rule. Outcomes come back as codes or empty nodes.
 */
#include "tracelens/ui/settings/xml_document.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace qn {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";
constexpr char kListClass[] = "Vector";

// Falls back to EIO because a stream can fail without setting errno, and a code of 0 would read as
// success.
std::error_code LastError() { return {errno ? errno : EIO, std::generic_category()}; }

// `text` as a decimal integer of `value`'s type with optional blanks around it.
template <class Int>
bool ParseDecimal(std::string_view text, Int& value) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  // std::from_chars accepts a minus but no plus, so a leading plus is dropped first.
  if (text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12x" yields 12 but stops before the x, so it is refused.
  return ec == std::errc() && end == text.data() + text.size();
}

template <class Int>
int ReadXmlAttrInt(const pugi::xml_node& element, std::string_view name, Int& value) {
  value = 0;
  const pugi::xml_attribute attribute = element.attribute(std::string(name).c_str());
  if (!attribute) return kXmlAttrMissing;
  if (!ParseDecimal(attribute.value(), value)) {
    // A refused "12x" has already put 12 into value.
    value = 0;
    return kXmlAttrNotANumber;
  }
  return kXmlAttrRead;
}

}  // namespace

std::unique_ptr<pugi::xml_document> CreateXmlDocument() {
  return std::make_unique<pugi::xml_document>();
}

std::error_code SaveXmlDocument(const std::filesystem::path& path,
                                const pugi::xml_document& document) {
  std::ostringstream text;
  document.save(text, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
  const std::string body = text.str();
  std::filesystem::path temporary = path;
  // The temporary lies beside the target, so the rename stays within one file system; the process
  // id keeps two processes from sharing a name.
  temporary += ".tmp" + std::to_string(::getpid());
  std::error_code ec;
  // Cleared so that LastError cannot report a value left by an earlier call.
  errno = 0;
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) return LastError();
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  // Buffered bytes may be written only at this point, so the stream is checked after the close,
  // not before.
  out.close();
  if (!out) {
    ec = LastError();
  } else {
    std::filesystem::rename(temporary, path, ec);
  }
  if (ec) {
    std::error_code ignored;  // the write failed already; the temporary is only tidied away
    std::filesystem::remove(temporary, ignored);
  }
  return ec;
}

int LoadXmlDocument(const std::filesystem::path& path, pugi::xml_document& document) {
  const pugi::xml_parse_result parsed = document.load_file(path.c_str());
  if (parsed) return 0;
  // A parse that fails midway can leave the nodes read so far.
  document.reset();
  return 1;
}

int GetXmlAttrInt(const pugi::xml_node& element, std::string_view name, int& value) {
  return ReadXmlAttrInt(element, name, value);
}

int GetXmlAttrInt(const pugi::xml_node& element, std::string_view name, std::int64_t& value) {
  return ReadXmlAttrInt(element, name, value);
}

int GetXmlAttrText(const pugi::xml_node& element, std::string_view name, std::string& text) {
  const pugi::xml_attribute attribute = element.attribute(std::string(name).c_str());
  if (!attribute) return 0;
  text = attribute.value();
  return 1;
}

pugi::xml_node FindXmlList(const pugi::xml_node& parent, std::string_view list_name) {
  for (const pugi::xml_node child : parent.children()) {
    if (child.type() != pugi::node_element) continue;
    const pugi::xml_attribute class_name = child.attribute("ClassName");
    // With children A (Vector), B (no ClassName) and C (Vector), a search for C ends at B and
    // finds nothing.
    if (!class_name) return {};
    if (std::string_view(class_name.value()) == kListClass && child.name() == list_name) {
      return child;
    }
  }
  return {};
}

pugi::xml_node AppendXmlList(pugi::xml_node parent, std::string_view list_name) {
  const std::string name(list_name);
  pugi::xml_node list = parent.append_child(name.c_str());
  list.append_attribute("ClassName") = kListClass;
  list.append_attribute("Name") = name.c_str();
  return list;
}

}  // namespace qn
