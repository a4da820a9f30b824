// One row of a structure tree as the structure views show it: type, name and value texts, the
// byte range the row covers, and the rows below it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qn {

struct StructRow {
  std::string type;
  std::string name;
  std::string value;
  // (byte offset relative to the parent row << 16) | byte length; a length of 0 means the row
  // covers no byte range and sends no highlight.
  std::uint32_t item_data = 0;
  std::vector<StructRow> children;
};

}  // namespace qn
