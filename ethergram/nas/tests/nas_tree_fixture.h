// Trees of NAS structures as the viewer gets them: octets through the NAS codec, or a hand-filled
// structure, through the library's name dispatch, as indented text.
#pragma once

#include <string>

#include "ethergram/core/air_struct_tree.h"

namespace qn::ethergram::testing {

// The tree of the structure `name` that NasDecode makes of the hex `octets`; empty (and a test
// failure) when the codec or the dispatch refuses them.
std::string DecodedTree(const char* name, const char* octets, unsigned char direction, int release);

// The tree of a structure the test filled by hand; `root` receives it as well.
std::string StructureTree(const char* name, const void* structure, int release,
                          AirStructRoot& root);

}  // namespace qn::ethergram::testing
