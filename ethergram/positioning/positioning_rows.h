// The positioning trees as tables of rows (ethergram/core/struct_rows.h), one table per decoded
// LPP or LCS structure of sigunpack/generated/per_structs.h and sigunpack/lcs_structures.h. The
// POS_ macros are the row macros of that header, with the positioning trees' own conventions:
//   - a counted byte array shows its count as "n" (the LCS octet strings), every list "ulCnt";
//   - a null pointer to a structure shows an empty branch (kPointerBranch).
// No positioning tree depends on the release the viewer asks for.
#pragma once

#include "ethergram/core/dump_context.h"
#include "ethergram/core/dumper_conventions.h"
#include "ethergram/core/struct_rows.h"

namespace qn::ethergram::positioning {

using namespace struct_rows;  // the rows, their forms and the walker

// The count leaf of a counted byte array is "n" in the positioning trees.
constexpr Row WithPositioningCountName(Row row) {
  return row.form == Form::kCountedBytes ? WithCountName("n", row) : row;
}

}  // namespace qn::ethergram::positioning

#define POS_MEMBER_TYPE ROWS_MEMBER_TYPE
#define POS_LEAF ROWS_LEAF
#define POS_BYTE ROWS_BYTE
#define POS_BRANCH ROWS_BRANCH
#define POS_POINTER_BRANCH(type, name, st, member, dump) \
  ROWS_POINTER_BRANCH(kPointerBranch, type, name, st, member, dump)
#define POS_OCTETS ROWS_OCTETS
#define POS_POINTED_TEXT ROWS_POINTED_TEXT
// An array inside the structure: fixed (count = elements) or counted.
#define POS_ARRAY(form, type, name, st, count, elements, element_type, dump) \
  ::qn::ethergram::positioning::WithPositioningCountName(                    \
      ROWS_LIST(form, type, name, st, count, elements, element_type, dump))
#define POS_POINTED_LIST ROWS_POINTED_LIST
