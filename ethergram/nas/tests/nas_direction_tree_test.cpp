// The direction byte of a NAS message under every value, through the viewer's path: the codec
// and the name table read it by one rule, so the structure named is the one decoded and the
// tree shows the message's own fields.
#include <gtest/gtest.h>

#include <string>

#include "ethergram/core/tests/air_struct_tree_text.h"
#include "ethergram/nas/tests/nas_tree_test_support.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram::nas {
namespace {

using qn::ethergram::testing::TreeText;

struct DirectionCase {
  const char* octets;
  const char* uplink;    // the structure of direction 0
  const char* downlink;  // the structure of direction 1
  const char* leaf;      // a field of the uplink structure and its value there
  const char* value;
};

constexpr DirectionCase kCases[] = {
    // the UE's DETACH REQUEST: switch off, EPS detach, KSI 7, a GUTI
    {"07 45 79 0b f6 00 f1 10 80 01 01 23 45 67 89", "ST_LTE_DETACH_REQUEST_ORI",
     "ST_LTE_DETACH_REQUEST_TER", "b3DetachType", "1"},
    {"07 46", "ST_LTE_DETACH_ACCEPT_ORI", "ST_LTE_DETACH_ACCEPT_TER", "b4ProtDiscriminator", "7"},
    // the UE's REGISTER with its SS version indicator
    {"0b 3b 1c 14 a1 12 02 01 01 02 01 3b 30 0a 04 01 0f 04 05 aa 18 0c 36 02 7f 01 00",
     "ST_LTE_MSG_REGISTER_MS_TO_NETWORK", "ST_LTE_MSG_REGISTER_NETWORK_TO_MS", "ucSSVersionInfo",
     "0"},
};

TEST(NasDirectionTree, EveryDirectionByteNamesTheStructureItDecodes) {
  for (const DirectionCase& c : kCases) {
    const qn::nas::test::Bytes octets = qn::nas::test::Hex(c.octets);
    const test::ViewerTree uplink = test::ShowAsViewer(octets, 0);
    ASSERT_EQ(uplink.name, c.uplink);
    ASSERT_NE(test::Find(uplink.root, c.leaf), nullptr) << c.uplink;
    EXPECT_EQ(test::Find(uplink.root, c.leaf)->value, c.value) << c.uplink;
    EXPECT_EQ(test::ShowAsViewer(octets, 1).name, c.downlink);
    for (int direction = 2; direction < 256; ++direction) {
      SCOPED_TRACE(std::string(c.uplink) + " direction " + std::to_string(direction));
      const test::ViewerTree shown =
          test::ShowAsViewer(octets, static_cast<unsigned char>(direction));
      EXPECT_EQ(shown.name, c.uplink);
      EXPECT_EQ(TreeText(shown.root), TreeText(uplink.root));
    }
  }
}

}  // namespace
}  // namespace qn::ethergram::nas
