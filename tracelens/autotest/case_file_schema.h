// What a case file may hold, element by element, and the one walk that holds a document to it.
//
// The case file is edited by hand and saved back whole by the writer, which writes only what the
// reader took. So the reader takes a file only when the writer can write every part of it back:
// each element is one the schema names under its parent, each attribute one the schema names for
// its element (once), each value of its type in the form the writer writes it (a whole number in
// plain decimal within its range, a fixed tag with its one value), and nothing else is there: no
// text but white space between elements, no CDATA, comment, processing instruction or document
// type. An XML declaration before the root is taken; the writer writes none, which changes no
// content.
#pragma once

#include <optional>
#include <pugixml.hpp>
#include <string>

namespace qn::autotest {

// Why `doc` is not a case file the writer could write back whole (naming the element, and the
// attribute or value, that is not taken); none when every part of it is taken.
std::optional<std::string> CaseDocumentRefusal(const pugi::xml_document& doc);

// pugixml's options for a case file: every node kind is kept, so that the walk sees it.
inline constexpr unsigned kCaseParseOptions = pugi::parse_default | pugi::parse_declaration |
                                              pugi::parse_comments | pugi::parse_pi |
                                              pugi::parse_doctype;

}  // namespace qn::autotest
