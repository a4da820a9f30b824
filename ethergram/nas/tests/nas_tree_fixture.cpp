/*
 * Builds the indented tree text that tests compare, and tells which structure an EMM message
 * decodes to. DecodedTree runs hex octets through the codec and passes the decoded bytes to
 * StructureTree, which hand-filled structures enter directly. Both report trouble as non-fatal
 * test failures, so the calling test goes on. EmmStructureName works apart from them, on the
 * octets and the table alone.
 */
#include "ethergram/nas/tests/nas_tree_fixture.h"

#include <gtest/gtest.h>

#include "ethergram/core/ethergram.h"
#include "ethergram/core/tests/air_struct_tree_text.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram::testing {

std::string DecodedTree(const char* name, const char* octets, unsigned char direction,
                        int release) {
  qn::nas::test::Decoded decoded(qn::nas::test::Hex(octets), direction);
  EXPECT_EQ(decoded.result(), 0) << octets;
  if (decoded.result() != 0) return {};
  AirStructRoot root;
  return StructureTree(name, decoded.bytes(), release, root);
}

std::string StructureTree(const char* name, const void* structure, int release,
                          AirStructRoot& root) {
  // A fresh root drops whatever the caller's object still held from an earlier call.
  root = AirStructRoot();
  char* data = const_cast<char*>(static_cast<const char*>(structure));
  EXPECT_EQ(ParseAirStructByName(name, data, root, release), 1) << name;
  return TreeText(root);
}

// A type whose structure depends on direction has one row for each, as 0x45 and 0x46 do. The
// lookup takes the first match, so a -1 row must not precede a directional row of the same type.
const std::vector<MessageStructure> kEmmMessageStructures = {
    {0x41, 0, "ST_LTE_ATTACH_REQ"},
    {0x42, 1, "ST_LTE_ATTACH_ACCEPT"},
    {0x43, 0, "ST_LTE_ATTACH_COMPLETE"},
    {0x44, 1, "ST_LTE_ATTACH_REJECT"},
    {0x45, 1, "ST_LTE_DETACH_REQUEST_TER"},
    {0x45, 0, "ST_LTE_DETACH_REQUEST_ORI"},
    {0x46, 1, "ST_LTE_DETACH_ACCEPT_TER"},
    {0x46, 0, "ST_LTE_DETACH_ACCEPT_ORI"},
    {0x48, 0, "ST_LTE_TRACKING_AREA_UPDATE_REQ"},
    {0x49, 1, "ST_LTE_TRACKING_AREA_UPDATE_ACCEPT"},
    {0x4a, 0, "ST_LTE_TAU_COMPLETE"},
    {0x4b, 1, "ST_LTE_TRACKING_AREA_UPDATE_REJECT"},
    {0x4c, 0, "ST_LTE_EXTENDED_SERVICE_REQ"},
    {0x4d, 0, "ST_LTE_CTRL_PLANE_SERV_REQ"},
    {0x4e, 1, "ST_LTE_SERV_REJECT"},
    {0x4f, 1, "ST_LTE_SERV_ACCEPT"},
    {0x50, 1, "ST_LTE_GUTI_REALLOCATION_COMMAND"},
    {0x51, 0, "ST_LTE_GUTI_REALLOCATION_COMPLETE"},
    {0x52, 1, "ST_LTE_AUTHENTICATION_REQUEST"},
    {0x53, 0, "ST_LTE_AUTHENTICATION_RESPONSE"},
    {0x54, 1, "ST_LTE_AUTHENTICATION_REJECT"},
    {0x55, 1, "ST_LTE_IDENTITY_REQUEST"},
    {0x56, 0, "ST_LTE_ID_RESPONSE"},
    {0x5c, 0, "ST_AUTH_FAIL_IE"},
    {0x5d, 1, "ST_LTE_SECUR_MODE_COMMAND"},
    {0x5e, 0, "ST_LTE_MSG_SECUR_MODE_CMPL"},
    {0x5f, 0, "ST_LTE_SECURITY_MODE_REJECT"},
    {0x60, -1, "ST_LTE_EMM_STATUS"},
    {0x61, 1, "ST_LTE_EMM_INFORMATION"},
    {0x62, 1, "ST_LTE_DOWNLINK_NAS_TRANSPORT"},
    {0x63, 0, "ST_LTE_UL_NAS_TRANSP"},
    {0x68, 1, "ST_LTE_DL_GENERIC_NAS_TRANSP"},
    {0x69, 0, "ST_LTE_UL_GENERIC_NAS_TRANSP"},
};

const char* EmmStructureName(const std::vector<unsigned char>& octets, int direction) {
  if (octets.size() < 2 || (octets[0] & 0x0f) != 0x07) return nullptr;
  const int security_header = octets[0] >> 4;
  // The protected forms are settled before octets[1] is read, because it is no message type there.
  // For example, 0xC7 gives 12, a service request, and 0x27 gives 2, a protected message. Types 6
  // to 11 and 13 to 15 have no structure.
  if (security_header == 12) return "ST_LTE_SERVICE_REQ";
  if (security_header >= 1 && security_header <= 5) return "ST_LTE_SECUR_PROTECTED_NAS_MSG";
  if (security_header != 0) return nullptr;
  for (const MessageStructure& m : kEmmMessageStructures)
    if (m.type == octets[1] && (m.direction < 0 || m.direction == direction)) return m.name;
  return nullptr;
}

}  // namespace qn::ethergram::testing
