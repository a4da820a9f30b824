// Definition documents for the structure-decoding tests: the structure list (and, when given,
// the redefinition and enum lists) wrapped in the decode library's root element.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace qn {

inline std::shared_ptr<const pugi::xml_document> ParseDefinitions(
    std::string_view structs, std::string_view redefines = {}, std::string_view enums = {}) {
  const std::string text = "<xmlInfo><structList>" + std::string(structs) +
                           "</structList><redefinelist>" + std::string(redefines) +
                           "</redefinelist><enumlist>" + std::string(enums) +
                           "</enumlist></xmlInfo>";
  auto document = std::make_shared<pugi::xml_document>();
  const pugi::xml_parse_result parsed = document->load_string(text.c_str());
  EXPECT_TRUE(parsed) << parsed.description();
  return document;
}

}  // namespace qn
