// Helpers of the ESM, test-loop and SS tree tests: a message's tree from its octets through the
// NAS codec and the library as the viewer links it, an element's tree from its structure bytes,
// and node counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ethergram/core/air_struct_tree.h"
#include "ethergram/nas/nas_member_rows.h"

namespace qn::ethergram::nas::test {

// The structure name of an ESM, test-loop or SS message, by protocol discriminator, message type
// and direction (0 uplink, 1 downlink); null for any other message.
const char* StructureName(std::span<const std::uint8_t> octets, int direction);

// The tree of `octets` (hex) decoded in `direction` and shown under `name`; an empty root (and
// a test failure) when the codec or the library refuses it.
AirStructRoot DecodedRoot(const char* name, std::string_view octets, unsigned char direction);

// A message from octets and the text of one root item, or of the whole tree.
struct TreeCase {
  const char* name;
  unsigned char direction;
  const char* octets;
  int item;  // -1: the whole tree
  const char* text;
};
void ExpectTrees(std::span<const TreeCase> cases);

// The tree of a structure at `data` under `name`, as ParseAirStructByName builds it.
AirStructRoot StructureRoot(const char* name, const void* data);

// A branch "T E" filled by an element dumper from `data`, as tree text.
std::string ElementText(ElementDumper dump, const void* data);
AirStructNode ElementNode(ElementDumper dump, const void* data);

// The node and everything below it.
std::size_t NodeCount(const AirStructNode& node);

// The first node named `name` at any depth below `node` (null when none).
const AirStructNode* Find(const AirStructNode& node, std::string_view name);
const AirStructNode* Find(const AirStructRoot& root, std::string_view name);

}  // namespace qn::ethergram::nas::test
