// Helpers of the NAS tree tests (EMM, ESM, test loop, SS): a message's structure name from its
// octets, its tree from the octets through the NAS codec and the library as the viewer links it,
// the tree of a hand-filled structure or of one element, and node counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ethergram/core/air_struct_tree.h"
#include "ethergram/core/dump_context.h"
#include "ethergram/nas/nas_member_rows.h"

namespace qn::ethergram::nas::test {

// The structure NasDecode makes of a plain message, by protocol discriminator, message type and
// direction (0 uplink, 1 downlink, -1 either).
struct MessageStructure {
  std::uint8_t discriminator;
  std::uint8_t type;
  int direction;
  const char* name;
};
// Those of one protocol discriminator (7 EMM, 2 ESM, 15 test loop, 11 SS), in table order.
std::vector<MessageStructure> MessageStructures(std::uint8_t discriminator);

// The structure name of a NAS message: an EMM message by security header type for the protected
// forms (TS 24.301 9.3.1), else any message by discriminator, message type and direction; null
// for none.
const char* StructureName(std::span<const std::uint8_t> octets, int direction);

// The tree of `octets` (hex) decoded in `direction` and shown under `name` for `release`; an
// empty root (and a test failure) when the codec or the library refuses it.
AirStructRoot DecodedRoot(const char* name, std::string_view octets, unsigned char direction,
                          int release = kReleaseMaster);

// A message as the viewer shows it: decoded by CNasNames in `direction`, named by
// CNasNames::NasMsgStName from the same direction byte, and its tree built under that name.
// `name` stays empty when the codec refuses the message (results other than 0 and 22) or the
// name table has no structure for it.
struct ViewerTree {
  int result = -1;
  std::string name;
  AirStructRoot root;
};
ViewerTree ShowAsViewer(std::span<const std::uint8_t> octets, unsigned char direction,
                        int release = kReleaseMaster);

// The messages of a committed reference file (lines "direction octets", '#' comments).
struct ReferenceMessage {
  unsigned char direction;
  std::vector<std::uint8_t> octets;
};
std::vector<ReferenceMessage> ReferenceMessages(const std::string& path);
// `message` after one to four random edits (a byte changed, inserted, removed or repeated, or
// the tail cut), which mostly keep the elements before the edit intact.
std::vector<std::uint8_t> Mutated(std::vector<std::uint8_t> message, std::mt19937& random);
// Whether the tree holds an optional element the message carried: an element whose ucIei or
// b4Iei leaf is not zero.
bool ReachesOptionalElement(const AirStructRoot& root);

// A message from octets and the text of one root item, or of the whole tree.
struct TreeCase {
  const char* name;
  unsigned char direction;
  const char* octets;
  int item;  // -1: the whole tree
  const char* text;
};
void ExpectTrees(std::span<const TreeCase> cases);

// An all-zero structure of kZeroStructureBytes, more than any NAS structure holds: every
// optional element absent, every count and length zero, every pointer null.
inline constexpr std::size_t kZeroStructureBytes = 16384;
const void* ZeroStructure();

// The tree of a structure at `data` under `name`, as ParseAirStructByName builds it.
AirStructRoot StructureRoot(const char* name, const void* data, int release = kReleaseMaster);

// A branch "T E" filled by an element dumper from `data`, as tree text.
std::string ElementText(ElementDumper dump, const void* data);
AirStructNode ElementNode(ElementDumper dump, const void* data);

// The node and everything below it.
std::size_t NodeCount(const AirStructNode& node);

// The first node named `name` at any depth below `node` (null when none).
const AirStructNode* Find(const AirStructNode& node, std::string_view name);
const AirStructNode* Find(const AirStructRoot& root, std::string_view name);

}  // namespace qn::ethergram::nas::test
