// What "Add Column" of a message window's structure view asks its list for: show one member of
// the structure as a column of its own.
#pragma once

#include <cstdint>
#include <string>

namespace qn {

struct UserColumnRequest {
  std::string strStructName;  // the structure name as the request named it (before any alias)
  std::string strMemberName;  // the row's name text
  std::string strTypeName;    // the row's type text
  int nByteOffset = 0;        // the row's offset in the whole structure, 0 .. 65535
  int nByteLength = 0;        // the row's byte length, 0 .. 65535

  bool operator==(const UserColumnRequest&) const = default;
};

}  // namespace qn
