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

// The files of independently encoded messages: LPP in unaligned PER (PDUs 9 and 10), LCS
// operations in BER.
inline const std::string kLibraryEncodings = SIGUNPACK_TEST_DATA "/library_encodings.txt";
inline const std::string kLcsEncodings = SIGUNPACK_TEST_DATA "/lcs_encodings.txt";
inline const std::string kLppEncodings = POSITIONING_TEST_DATA "/lpp_encodings.txt";

// The tree of what the decoder makes of the encoding `encoding` of the file `path` (one of the
// above; kLcsEncodings through the BER decoder); empty text (and a test failure) when the decoder
// refuses it.
std::string DecodedPositioningTree(const std::string& path, const char* encoding);
// The same, with the tree kept in `root` as well.
std::string DecodedPositioningTree(const std::string& path, const char* encoding,
                                   AirStructRoot& root);

}  // namespace qn::ethergram::testing
