// Definition documents for the structure-decoding tests: the decode library's root element
// around a structure list (and a redefinition and an enum list), and a short way to write the
// member elements of a structure.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "tracelens/msgviews/struct_row.h"

namespace qn {

inline std::shared_ptr<const pugi::xml_document> ParseDefinitions(std::string_view structs,
                                                                  std::string_view redefines = {},
                                                                  std::string_view enums = {}) {
  const std::string text = "<xmlInfo><structList>" + std::string(structs) +
                           "</structList><redefinelist>" + std::string(redefines) +
                           "</redefinelist><enumlist>" + std::string(enums) +
                           "</enumlist></xmlInfo>";
  auto document = std::make_shared<pugi::xml_document>();
  const pugi::xml_parse_result parsed = document->load_string(text.c_str());
  EXPECT_TRUE(parsed) << parsed.description();
  return document;
}

// A member element: Type column `type_name`, Name `var_name`, kind `kind`, C type
// `original_type`, bit offset and bit size, and its first child (arrayitems, union, ...).
inline std::string Member(std::string_view type_name, std::string_view var_name, int bit_offset,
                          int kind, std::string_view original_type, int bits,
                          std::string_view inner = {}) {
  return "<m typeName=\"" + std::string(type_name) + "\" varName=\"" + std::string(var_name) +
         "\" offset=\"" + std::to_string(bit_offset) + "\" baseType=\"" + std::to_string(kind) +
         "\" orignalType=\"" + std::string(original_type) + "\" size=\"" + std::to_string(bits) +
         "\">" + std::string(inner) + "</m>";
}

// A base-type member (kind 0) whose Type text is its C type.
inline std::string Base(std::string_view type, std::string_view name, int bit_offset, int bits) {
  return Member(type, name, bit_offset, 0, type, bits);
}

// "<prefix><n>": the names of generated definitions ("S3", "struct S4").
inline std::string NumberedName(std::string_view prefix, int n) {
  return std::string(prefix).append(std::to_string(n));
}

inline std::string Struct(std::string_view name, int bytes, std::string_view members) {
  return "<struct name=\"" + std::string(name) + "\" size=\"" + std::to_string(bytes) + "\">" +
         std::string(members) + "</struct>";
}

inline std::string Redefine(std::string_view new_type, std::string_view original_type) {
  return "<redefine newtype=\"" + std::string(new_type) + "\" orgType=\"" +
         std::string(original_type) + "\"/>";
}

// Rows below `row`, at every depth.
inline std::size_t CountRows(const StructRow& row) {
  std::size_t count = row.children.size();
  for (const StructRow& child : row.children) count += CountRows(child);
  return count;
}

// Levels of rows below `row`.
inline int Depth(const StructRow& row) {
  int deepest = 0;
  for (const StructRow& child : row.children) deepest = std::max(deepest, 1 + Depth(child));
  return deepest;
}

}  // namespace qn
