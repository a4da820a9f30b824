// Positioning trees as the viewer gets them: a structure (hand-filled, or decoded from octets by
// the signalling decoder) through the name dispatch, as indented text.
#pragma once

#include <string>

#include "ethergram/core/air_struct_tree.h"

namespace qn::ethergram::testing {

// The tree of the structure `name` at `structure`, as indented text; empty text (and a test
// failure) when the dispatch does not answer the name.
std::string PositioningTree(const char* name, const void* structure);
// The same, with the tree kept in `root` as well.
std::string PositioningTree(const char* name, const void* structure, AirStructRoot& root);

// The tree of what the decoder makes of the encoding `encoding` of sigunpack's test data file
// `file` ("library_encodings.txt" for LPP, "lcs_encodings.txt" for LCS); empty text (and a test
// failure) when the decoder refuses it.
std::string DecodedPositioningTree(const char* file, const char* encoding);

}  // namespace qn::ethergram::testing
