// Trees of NAS structures as the viewer gets them: octets through the NAS codec, or a hand-filled
// structure, through the library's name dispatch, as indented text.
#pragma once

#include <string>
#include <vector>

#include "ethergram/core/air_struct_tree.h"

namespace qn::ethergram::testing {

// The tree of the structure `name` that NasDecode makes of the hex `octets`; empty (and a test
// failure) when the codec or the dispatch refuses them.
std::string DecodedTree(const char* name, const char* octets, unsigned char direction, int release);

// The tree of a structure the test filled by hand; `root` receives it as well.
std::string StructureTree(const char* name, const void* structure, int release,
                          AirStructRoot& root);

// The structure NasDecode makes of each plain EMM message, by message type and direction
// (0 uplink, 1 downlink, -1 either).
struct MessageStructure {
  int type;
  int direction;
  const char* name;
};
extern const std::vector<MessageStructure> kEmmMessageStructures;

// The structure of an EMM message (protocol discriminator 7): by security header type for the
// protected forms (TS 24.301 9.3.1), else by message type and direction; null for none.
const char* EmmStructureName(const std::vector<unsigned char>& octets, int direction);

}  // namespace qn::ethergram::testing
