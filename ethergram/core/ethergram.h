// libethergram.so: display trees of decoded signalling structures (NB-IoT RRC, LPP, LCS and the
// NAS messages), chosen by the structure's type name. Its one export never throws.
#pragma once

#include <string>

#include "ethergram/core/air_struct_tree.h"

#define ETHERGRAM_EXPORT __attribute__((visibility("default")))

namespace qn::ethergram {

// Fills `root` (constructed empty by the caller) with the tree of the structure at `data`, whose
// type name is `structName`, as release `release` shows it (0 Release 13, 1 Release 14,
// 2 Master). 1 when the name is one the library shows and the tree is filled; 0 for any other
// name (matched exactly), null data or a failed allocation, with `root` left as it came. The
// release belongs to this call only: calls on other threads keep their own.
ETHERGRAM_EXPORT int ParseAirStructByName(const std::string& structName, char* data,
                                          AirStructRoot& root, int release) noexcept;

}  // namespace qn::ethergram
