/*
 * Supports the NAS tree tests along two routes from octets to a tree. DecodedRoot uses the test
 * decoder with a name the caller supplies and fails the test on refusal, while ShowAsViewer lets
 * CNasNames decode and name the message and hands the result code back without asserting.
 * StructureName picks a name from the octets through the message table. The remaining helpers read
 * and mutate messages, dump structures or single elements, and search, count or compare the
 * resulting nodes.
 */
#include "ethergram/nas/tests/nas_tree_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/ethergram.h"
#include "ethergram/core/tests/air_struct_tree_text.h"
#include "tracelens/capture/decode/nas_names.h"
#include "tracelens/capture/nas/nas_structs.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram::nas::test {

namespace {

// Discriminator, type and direction together select a row. Types 0x45 and 0x46 of discriminator 7
// and 0x3b of discriminator 11 need two rows, one for each direction. StructureName stops at the
// first match, so a -1 row placed ahead of a directional one would hide it.
constexpr MessageStructure kMessageStructures[] = {
    {7, 0x41, 0, "ST_LTE_ATTACH_REQ"},
    {7, 0x42, 1, "ST_LTE_ATTACH_ACCEPT"},
    {7, 0x43, 0, "ST_LTE_ATTACH_COMPLETE"},
    {7, 0x44, 1, "ST_LTE_ATTACH_REJECT"},
    {7, 0x45, 1, "ST_LTE_DETACH_REQUEST_TER"},
    {7, 0x45, 0, "ST_LTE_DETACH_REQUEST_ORI"},
    {7, 0x46, 1, "ST_LTE_DETACH_ACCEPT_TER"},
    {7, 0x46, 0, "ST_LTE_DETACH_ACCEPT_ORI"},
    {7, 0x48, 0, "ST_LTE_TRACKING_AREA_UPDATE_REQ"},
    {7, 0x49, 1, "ST_LTE_TRACKING_AREA_UPDATE_ACCEPT"},
    {7, 0x4a, 0, "ST_LTE_TAU_COMPLETE"},
    {7, 0x4b, 1, "ST_LTE_TRACKING_AREA_UPDATE_REJECT"},
    {7, 0x4c, 0, "ST_LTE_EXTENDED_SERVICE_REQ"},
    {7, 0x4d, 0, "ST_LTE_CTRL_PLANE_SERV_REQ"},
    {7, 0x4e, 1, "ST_LTE_SERV_REJECT"},
    {7, 0x4f, 1, "ST_LTE_SERV_ACCEPT"},
    {7, 0x50, 1, "ST_LTE_GUTI_REALLOCATION_COMMAND"},
    {7, 0x51, 0, "ST_LTE_GUTI_REALLOCATION_COMPLETE"},
    {7, 0x52, 1, "ST_LTE_AUTHENTICATION_REQUEST"},
    {7, 0x53, 0, "ST_LTE_AUTHENTICATION_RESPONSE"},
    {7, 0x54, 1, "ST_LTE_AUTHENTICATION_REJECT"},
    {7, 0x55, 1, "ST_LTE_IDENTITY_REQUEST"},
    {7, 0x56, 0, "ST_LTE_ID_RESPONSE"},
    {7, 0x5c, 0, "ST_AUTH_FAIL_IE"},
    {7, 0x5d, 1, "ST_LTE_SECUR_MODE_COMMAND"},
    {7, 0x5e, 0, "ST_LTE_MSG_SECUR_MODE_CMPL"},
    {7, 0x5f, 0, "ST_LTE_SECURITY_MODE_REJECT"},
    {7, 0x60, -1, "ST_LTE_EMM_STATUS"},
    {7, 0x61, 1, "ST_LTE_EMM_INFORMATION"},
    {7, 0x62, 1, "ST_LTE_DOWNLINK_NAS_TRANSPORT"},
    {7, 0x63, 0, "ST_LTE_UL_NAS_TRANSP"},
    {7, 0x68, 1, "ST_LTE_DL_GENERIC_NAS_TRANSP"},
    {7, 0x69, 0, "ST_LTE_UL_GENERIC_NAS_TRANSP"},
    {2, 0xd0, -1, "ST_LTE_PDN_CONNECTIVITY_REQ"},
    {2, 0xd1, -1, "ST_LTE_PDN_CONNECTIVITY_REJECT"},
    {2, 0xd2, -1, "ST_LTE_PDN_DISCONNECT_REQ"},
    {2, 0xd3, -1, "ST_LTE_PDN_DISCONNECT_REJECT"},
    {2, 0xc1, -1, "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ"},
    {2, 0xc2, -1, "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT"},
    {2, 0xc3, -1, "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT"},
    {2, 0xc5, -1, "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ"},
    {2, 0xc6, -1, "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT"},
    {2, 0xc7, -1, "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT"},
    {2, 0xc9, -1, "ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REQ"},
    {2, 0xca, -1, "ST_LTE_MODIFY_EPS_BEARER_CONTEXT_ACCEPT"},
    {2, 0xcb, -1, "ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT"},
    {2, 0xcd, -1, "ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ"},
    {2, 0xce, -1, "ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT"},
    {2, 0xd4, -1, "ST_LTE_BEARER_RESOURCE_ALLOC_REQ"},
    {2, 0xd5, -1, "ST_LTE_BEARER_RESOURCE_ALLOC_REJECT"},
    {2, 0xd6, -1, "ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ"},
    {2, 0xd7, -1, "ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT"},
    {2, 0xd9, -1, "ST_LTE_ESM_INFO_REQ"},
    {2, 0xda, -1, "ST_LTE_ESM_INFO_RESPONSE"},
    {2, 0xdb, -1, "ST_LTE_NOTIFICATION_IE"},
    {2, 0xdc, -1, "ST_LTE_ESM_DUMMY_MSG"},
    {2, 0xe8, -1, "ST_LTE_ESM_STA"},
    {2, 0xeb, -1, "ST_LTE_ESM_DATA_TRANSP"},
    {15, 0x80, -1, "ST_LTC_CLOSE_UE_TEST_LOOP"},
    {15, 0x81, -1, "ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE"},
    {15, 0x82, -1, "ST_LTC_OPEN_UE_TEST_LOOP"},
    {15, 0x83, -1, "ST_LTC_OPEN_UE_TEST_LOOP_COMPLETE"},
    {15, 0x84, -1, "ST_LTC_ACTIVATE_TEST_MODE"},
    {15, 0x85, -1, "ST_LTC_ACTIVATE_TEST_MODE_COMPLETE"},
    {15, 0x86, -1, "ST_LTC_DEACTIVATE_TEST_MODE"},
    {15, 0x87, -1, "ST_LTC_DEACTIVATE_TEST_MODE_COMPLETE"},
    {11, 0x3b, 0, "ST_LTE_MSG_REGISTER_MS_TO_NETWORK"},
    {11, 0x3b, 1, "ST_LTE_MSG_REGISTER_NETWORK_TO_MS"},
    {11, 0x3a, -1, "ST_LTE_MSG_FACILITY"},
    {11, 0x2a, -1, "ST_LTE_MSG_RELEASE_COMPLETE"},
};

}  // namespace

// Returns copies of the rows, whose names are string literals and stay valid. A discriminator
// without rows gives an empty vector.
std::vector<MessageStructure> MessageStructures(std::uint8_t discriminator) {
  std::vector<MessageStructure> structures;
  for (const MessageStructure& m : kMessageStructures)
    if (m.discriminator == discriminator) structures.push_back(m);
  return structures;
}

const char* StructureName(std::span<const std::uint8_t> octets, int direction) {
  if (octets.empty()) return nullptr;
  const std::uint8_t discriminator = octets[0] & 0x0F;
  // Only EMM carries a security header type in the high half of the first octet. In ESM those bits
  // hold the bearer identity, so this test must not run for other discriminators.
  if (discriminator == 7) {
    if (octets.size() < 2) return nullptr;
    const int security_header = octets[0] >> 4;
    if (security_header == 12) return "ST_LTE_SERVICE_REQ";
    if (security_header >= 1 && security_header <= 5) return "ST_LTE_SECUR_PROTECTED_NAS_MSG";
    if (security_header != 0) return nullptr;
  }
  // An ESM message has its type in the third octet, the others in the second. For example, 52 01
  // C1 has discriminator 2 and type 0xC1, the default bearer context request, while 07 45 has type
  // 0x45 and needs the direction to choose between the two detach requests.
  const std::size_t type_octet = discriminator == 2 ? 2 : 1;  // after the ESM PTI
  if (octets.size() <= type_octet) return nullptr;
  const std::uint8_t type = octets[type_octet];
  for (const MessageStructure& m : kMessageStructures)
    if (m.discriminator == discriminator && m.type == type &&
        (m.direction < 0 || m.direction == direction))
      return m.name;
  return nullptr;
}

// Stricter than ShowAsViewer: any result but 0 is a failure here, 22 included.
AirStructRoot DecodedRoot(const char* name, std::string_view octets, unsigned char direction,
                          int release) {
  qn::nas::test::Decoded decoded(qn::nas::test::Hex(octets), direction);
  EXPECT_EQ(decoded.result(), 0) << octets;
  if (decoded.result() != 0) return {};
  return StructureRoot(name, decoded.bytes(), release);
}

ViewerTree ShowAsViewer(std::span<const std::uint8_t> octets, unsigned char direction,
                        int release) {
  const CNasNames& names = *CNasNames::GetInstance();
  ViewerTree shown;
  AirStruct* out = nullptr;
  int index = -1;
  shown.result =
      names.Decode(octets.data(), &out, static_cast<int>(octets.size()), &index, direction, 0);
  // Result 22 still leaves a structure to show, so it counts as decoded. The index is looked up
  // only in these two cases.
  const bool decoded = shown.result == 0 || shown.result == 22;
  const std::string name = decoded ? names.NasMsgStName(index, direction) : std::string();
  // Searching backwards from position 0 makes this a prefix test. A table name without the prefix
  // leaves both name and root empty, although result may be 0.
  if (decoded && name.rfind("ST_", 0) == 0) {
    shown.name = name;
    ParseAirStructByName(name.c_str(), reinterpret_cast<char*>(out), shown.root, release);
  }
  // Freed only after the parse, which reads the structure through out. Refused messages pass here
  // as well.
  names.Free(out);
  return shown;
}

// The direction is the digit in column 0 and the hex starts at column 2, so "1 0761" gives
// direction 1 and octets 07 61. Lines of two characters or fewer are skipped. A file that cannot
// be opened fails the test and yields an empty list.
std::vector<ReferenceMessage> ReferenceMessages(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::vector<ReferenceMessage> messages;
  for (std::string line; std::getline(in, line);) {
    if (line.size() <= 2 || line[0] == '#') continue;
    messages.push_back(
        {static_cast<unsigned char>(line[0] - '0'), qn::nas::test::Hex(line.substr(2))});
  }
  return messages;
}

// Each edit draws position, octet and operation in that order, whether or not the operation uses
// the octet, so a given seed and message reproduce the same result. Changing the draws changes
// every later mutation of a seeded run.
std::vector<std::uint8_t> Mutated(std::vector<std::uint8_t> message, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  // An erase or a cut can shorten the message between edits, so the size is checked each time. At
  // two octets the modulus below would be zero. With 10 octets, the position falls in 2 to 9.
  for (int e = 0; e < edits && message.size() > 2; ++e) {
    // The first two octets (discriminator and type, or the ESM bearer and PTI) stay.
    const std::size_t at = 2 + random() % (message.size() - 2);
    const auto octet = static_cast<std::uint8_t>(random());
    switch (random() % 5) {
      case 0:
        message[at] = octet;
        break;
      case 1:
        message.insert(message.begin() + static_cast<std::ptrdiff_t>(at), octet);
        break;
      case 2:
        message.erase(message.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      case 3:
        // The inserted value refers into the vector itself, which single-element insert has to
        // support even when it reallocates.
        message.insert(message.begin() + static_cast<std::ptrdiff_t>(at), message[at]);
        break;
      default:
        // Keeps octets 0 to at, so at least three remain. A cut at the last octet changes nothing.
        message.resize(at + 1);
        break;
    }
  }
  return message;
}

bool ReachesOptionalElement(const AirStructRoot& root) {
  // A std::function, since the lambda calls itself through the captured reference. A zero tag does
  // not end the search, because a sibling or a deeper element may still be present.
  const std::function<bool(const AirStructNode&)> carried = [&](const AirStructNode& node) {
    const bool iei = node.name == "ucIei" || node.name == "b4Iei";
    if (iei && !node.value.empty() && node.value != "0") return true;
    return std::any_of(node.children.begin(), node.children.end(), carried);
  };
  return std::any_of(root.items.begin(), root.items.end(), carried);
}

void ExpectTrees(std::span<const TreeCase> cases) {
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.octets);
    const AirStructRoot root = DecodedRoot(c.name, c.octets, c.direction);
    if (c.item < 0) {
      EXPECT_EQ(qn::ethergram::testing::TreeText(root), c.text);
      continue;
    }
    // A fatal assertion leaves the function, so the cases after this one are not run. A text
    // mismatch is non-fatal and lets them continue.
    ASSERT_LT(static_cast<std::size_t>(c.item), root.items.size());
    EXPECT_EQ(qn::ethergram::testing::TreeText(root.items[c.item]), c.text);
  }
}

// One static block serves all callers and lives until the program ends. It is aligned to 8 for
// structures that hold pointers. StructureRoot casts its const away, so dumpers must only read it.
const void* ZeroStructure() {
  alignas(8) static const std::array<char, kZeroStructureBytes> kZero{};
  return kZero.data();
}
// The build stops here if one of these structures reaches the block size, since a dumper would
// then read past the zeros. kZeroStructureBytes has to grow in that case.
static_assert(sizeof(qn::nas::ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REQ) < kZeroStructureBytes);
static_assert(sizeof(qn::nas::ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ) <
              kZeroStructureBytes);
static_assert(sizeof(qn::nas::ST_LTE_TRACKING_AREA_UPDATE_ACCEPT) < kZeroStructureBytes);

// A refused name is a non-fatal failure, and the root is returned as the parse left it.
AirStructRoot StructureRoot(const char* name, const void* data, int release) {
  AirStructRoot root;
  EXPECT_EQ(ParseAirStructByName(name, static_cast<char*>(const_cast<void*>(data)), root, release),
            1)
      << name;
  return root;
}

// The dumper only adds children, so a placeholder branch with type T and name E is made to hold
// them. The default DumpContext applies.
AirStructNode ElementNode(ElementDumper dump, const void* data) {
  AirStructNode node("T", "E", "", kBranch);
  dump(static_cast<const std::uint8_t*>(data), node.children, DumpContext{});
  return node;
}

std::string ElementText(ElementDumper dump, const void* data) {
  return qn::ethergram::testing::TreeText(ElementNode(dump, data));
}

// The node itself counts, so a leaf gives 1 and a branch with two leaves gives 3.
std::size_t NodeCount(const AirStructNode& node) {
  std::size_t count = 1;
  for (const AirStructNode& child : node.children) count += NodeCount(child);
  return count;
}

// Depth first, in order: a match deep under the first child wins over a second child of that name.
// The starting node is not tested. The result points into the tree, so it is valid only while that
// tree lives unchanged.
const AirStructNode* Find(const AirStructNode& node, std::string_view name) {
  for (const AirStructNode& child : node.children) {
    if (child.name == name) return &child;
    if (const AirStructNode* found = Find(child, name)) return found;
  }
  return nullptr;
}

// Unlike the node overload, this one tests the starting items themselves. Keep the root in a
// variable, since a pointer into a temporary root would dangle.
const AirStructNode* Find(const AirStructRoot& root, std::string_view name) {
  for (const AirStructNode& item : root.items) {
    if (item.name == name) return &item;
    if (const AirStructNode* found = Find(item, name)) return found;
  }
  return nullptr;
}

}  // namespace qn::ethergram::nas::test
