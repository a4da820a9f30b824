// The XML helpers every XML file of the viewer is read and written through (item
// configuration, application layout, AutoTest cases), on pugixml.
//
// File conventions:
//   (1) A record is one element whose fields are attributes; integers are signed decimal text.
//   (2) A list of records is an element named after the list carrying ClassName="Vector" and
//       Name=<its own name>, in that attribute order; its child elements are the records.
//   (3) Files are written as UTF-8 without an XML declaration; a file read may carry one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <system_error>

namespace qn {

// An empty document.
std::unique_ptr<pugi::xml_document> CreateXmlDocument();

// Writes `document` to `path` through a temporary file that replaces the old one, so a failed
// write never leaves half a file. Empty code on success.
std::error_code SaveXmlDocument(const std::filesystem::path& path,
                                const pugi::xml_document& document);

// Note the sense: 0 when the file was read and parsed into `document`, which then has a
// document element; 1 when it was not (missing, unreadable, not well-formed XML, no element);
// `document` is then empty.
int LoadXmlDocument(const std::filesystem::path& path, pugi::xml_document& document);

// Results of GetXmlAttrInt.
inline constexpr int kXmlAttrMissing = 0;
inline constexpr int kXmlAttrRead = 1;
inline constexpr int kXmlAttrNotANumber = -1;  // not a decimal integer of the value's type

// Reads the integer attribute `name` of `element` into `value`, which is always written: the
// number, or 0 when the attribute is missing or is not a number. Blanks around the digits and a
// sign are allowed; anything else, or a value outside the value's type, is not a number.
int GetXmlAttrInt(const pugi::xml_node& element, std::string_view name, int& value);
int GetXmlAttrInt(const pugi::xml_node& element, std::string_view name, std::int64_t& value);

// 1 and `text` set to the attribute's value when it exists; 0 and `text` unchanged when not.
int GetXmlAttrText(const pugi::xml_node& element, std::string_view name, std::string& text);

// The list element `list_name` among the children of `parent` (convention 2), or an empty node.
// Children are looked at in document order; the first element without a ClassName attribute
// ends the search, as does the first match. Names and values compare case-sensitively.
pugi::xml_node FindXmlList(const pugi::xml_node& parent, std::string_view list_name);

// Appends an empty list element `list_name` to `parent` (convention 2) and returns it.
pugi::xml_node AppendXmlList(pugi::xml_node parent, std::string_view list_name);

}  // namespace qn
