// What a case file may hold, element by element, and the one walk that holds a document to it.
//
// The case file is edited by hand and saved back whole by the writer, which writes only what the
// reader took. So the reader takes a file only when the writer can write every part of it back:
// each element is one the schema names under its parent, each attribute one the schema names for
// its element (once), each value of its type (a whole number within its range, read as the
// settings files' numbers are read, so that the writer writes the same number back; a list's
// fixed class and name), and nothing else is there: no text but white space before, between or
// after elements, no CDATA, comment, processing instruction or document type. A record's type
// name is read by no reader, so any is taken and the writer writes its own. An XML declaration
// before the root is taken; the writer writes none, which changes no content.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>

namespace qn::autotest {

// Why `doc` is not a case file the writer could write back whole (naming the element, and the
// attribute or value, that is not taken); none when every part of it is taken.
std::optional<std::string> CaseDocumentRefusal(const pugi::xml_document& doc);

// pugixml's options for a case file: every node kind is kept, text beside the root element too,
// so that the walk sees it.
inline constexpr unsigned kCaseParseOptions = pugi::parse_default | pugi::parse_declaration |
                                              pugi::parse_comments | pugi::parse_pi |
                                              pugi::parse_doctype | pugi::parse_fragment;

}  // namespace qn::autotest
