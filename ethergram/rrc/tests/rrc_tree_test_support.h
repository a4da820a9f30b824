// Helpers of the RRC tree tests: a dumper's tree as indented text, and a structure filled by hand.
#pragma once

#include <cstring>
#include <string>
#include <type_traits>

#include "ethergram/core/tests/air_struct_tree_text.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc::testing {

// The children `dump` appends for the structure at `data`, under a branch "T x", as tree text.
inline std::string Dumped(Dumper dump, const void* data, const DumpContext& context = {}) {
  AirStructNode branch("T", "x", "", kBranch);
  dump(static_cast<const std::uint8_t*>(data), branch.children, context);
  return ethergram::testing::TreeText(branch);
}

// A zero-filled structure, as the decoder leaves what a message does not carry.
template <typename T>
T Zeroed() {
  static_assert(std::is_trivially_copyable_v<T>);
  T value;
  std::memset(&value, 0, sizeof value);
  return value;
}

// The presence word of a generated structure (its first 32 bits are bit fields).
template <typename T>
void SetPresence(T& structure, std::uint32_t word) {
  std::memcpy(&structure, &word, sizeof word);
}

}  // namespace qn::ethergram::rrc::testing
