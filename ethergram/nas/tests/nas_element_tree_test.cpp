// Element dumpers shared by the EMM trees, from hand-filled structures: the identity choice, the
// release-dependent capability bits, the container hex leaf and the header bit split.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "ethergram/core/tests/air_struct_tree_text.h"
#include "ethergram/nas/nas_element_dumpers.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::ethergram::nas {
namespace {

using qn::ethergram::testing::TreeText;

std::string NodesText(const Nodes& nodes) {
  std::string text;
  for (const AirStructNode& node : nodes) text += TreeText(node);
  return text;
}

TEST(NasElementTree, MobileIdentityShowsTheFormItsTypeNames) {
  struct Case {
    std::uint8_t first_identity_octet;
    const char* branch;  // type and name of the one branch, or "" for no node
    std::size_t children;
  };
  const Case cases[] = {
      {0x29, "ST_LTE_EPS_MOBILE_ID_IMSI_LV Imsi", 5},
      {0x33, "ST_LTE_EPS_MOBILE_ID_IMEI_LV Imei", 5},
      {0xf6, "ST_LTE_EPS_MOBILE_ID_GUTI_LV Guti", 13},
      {0xfe, "ST_LTE_EPS_MOBILE_ID_GUTI_LV Guti", 13},  // odd/even bit set: still type 6
      {0xf2, "", 0},
      {0xf4, "", 0},
      {0x00, "", 0},
      {0x07, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.first_identity_octet));
    std::uint8_t element[sizeof(qn::nas::ST_EPS_MOBILE_IDENTITY_LV)] = {11, c.first_identity_octet};
    Nodes out;
    DumpEpsMobileIdentityLv(element, out, DumpContext{});
    if (*c.branch == '\0') {
      EXPECT_TRUE(out.empty());
      continue;
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type + " " + out[0].name, c.branch);
    EXPECT_EQ(out[0].children.size(), c.children);
  }
}

TEST(NasElementTree, CapabilityShowsItsLastThreeBitsFromRelease14On) {
  // Last octet 0x0f: multiple DRB, V2X PC5, restriction on EC and CP backoff all set.
  const std::uint8_t element[8] = {7, 0, 0, 0, 0, 0, 0, 0x0f};
  struct Case {
    int release;
    std::size_t leaves;
    const char* last;
  };
  const Case cases[] = {{kRelease13, 26, "UINT8 b1MultipleDRB = \"1\"\n"},
                        {kRelease14, 29, "UINT8 b1CPBackoff = \"1\"\n"},
                        {kReleaseMaster, 29, "UINT8 b1CPBackoff = \"1\"\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    Nodes out;
    DumpUeNwCapabLv(element, out, DumpContext{c.release});
    std::size_t leaves = 0, branches = 0;
    for (const AirStructNode& node : out) (node.kind == kLeaf ? leaves : branches)++;
    EXPECT_EQ(leaves, c.leaves);
    EXPECT_EQ(branches, 3u);
    EXPECT_EQ(TreeText(out.back()), c.last);
  }
}

TEST(NasElementTree, AlgorithmOctetsNumberTheirAlgorithmsFromBit7Down) {
  // 0x81: algorithm 0 (bit 7) and algorithm 7 (bit 0).
  Nodes out;
  const std::uint8_t octet = 0x81;
  DumpEiaOctet(&octet, out, DumpContext{});
  EXPECT_EQ(NodesText(out),
            "UINT8 b1Eia7 = \"1\"\n"
            "UINT8 b1Eia6 = \"0\"\n"
            "UINT8 b1Eia5 = \"0\"\n"
            "UINT8 b1Eia4 = \"0\"\n"
            "UINT8 b1Eia3 = \"0\"\n"
            "UINT8 b1Eia2 = \"0\"\n"
            "UINT8 b1Eia1 = \"0\"\n"
            "UINT8 b1Eia0 = \"1\"\n");
}

TEST(NasElementTree, EsmContainerShowsItsBytesInHexThroughThePointer) {
  std::uint8_t contents[] = {0x52, 0x01, 0xc1, 0xff};
  struct Case {
    std::uint16_t length;
    std::uint8_t* pointer;
    const char* expected;
  };
  const Case cases[] = {
      {3, contents,
       "UINT16 usLen = \"3\"\nUINT8* pucEsmMessageContainerContents = \"52 01 c1 \"\n"},
      {0, contents, "UINT16 usLen = \"0\"\nUINT8* pucEsmMessageContainerContents = \"\"\n"},
      {5, nullptr, "UINT16 usLen = \"5\"\nUINT8* pucEsmMessageContainerContents = \"\"\n"},
  };
  for (const Case& c : cases) {
    qn::nas::ST_ESM_MESSAGE_CONTAINER_LVE element{c.length, c.pointer};
    Nodes out;
    DumpEsmMessageContainerLve(reinterpret_cast<const std::uint8_t*>(&element), out, DumpContext{});
    EXPECT_EQ(NodesText(out), c.expected);
  }
}

TEST(NasElementTree, HeaderSplitsItsFirstOctetIntoDiscriminatorAndSecurityType) {
  const std::uint8_t header[] = {0x27, 0x41};
  Nodes out;
  DumpMsgHeader(header, out, DumpContext{});
  EXPECT_EQ(NodesText(out),
            "UINT8 b4ProtDiscriminator = \"7\"\n"
            "UINT8 b4SecurHeadType = \"2\"\n"
            "UINT8 ucMsgType = \"65\"\n");
}

TEST(NasElementTree, OneOctetElementsShowTheIeiInTheHighHalf) {
  struct Case {
    ElementDumper dump;
    std::uint8_t octet;
    const char* expected;
  };
  const Case cases[] = {
      {DumpAddUpdateType, 0xfe,
       "UINT8 b1Autv = \"0\"\nUINT8 b1Saf = \"1\"\nUINT8 b2PNBCIoT = \"3\"\nUINT8 b4Iei = "
       "\"15\"\n"},
      {DumpDeviceProperties, 0xdf, "UINT8 b1LowPriority = \"1\"\nUINT8 b4Iei = \"13\"\n"},
      {DumpGutiType, 0xee, "UINT8 b1GutiType = \"0\"\nUINT8 b4Iei = \"14\"\n"},
      {DumpMsNwFeatureSupport, 0xc1, "UINT8 b1ExtPidiTimers = \"1\"\nUINT8 b4Iei = \"12\"\n"},
  };
  for (const Case& c : cases) {
    Nodes out;
    c.dump(&c.octet, out, DumpContext{});
    EXPECT_EQ(NodesText(out), c.expected);
  }
}

TEST(NasElementTree, TimersAndDrxSplitTheirValueOctet) {
  struct Case {
    ElementDumper dump;
    std::uint8_t element[3];
    const char* expected;
  };
  const Case cases[] = {
      {DumpGprsTimer2,
       {0x5e, 1, 0xe3},
       "UINT8 ucIei = \"94\"\nUINT8 ucLen = \"1\"\nUINT8 b5TimerValue = \"3\"\n"
       "UINT8 b3Unit = \"7\"\n"},
      {DumpGprsTimer2,
       {0, 0, 0},
       "UINT8 ucIei = \"0\"\nUINT8 ucLen = \"0\"\nUINT8 b5TimerValue = \"0\"\n"
       "UINT8 b3Unit = \"0\"\n"},
      {DumpExtendedDrxParams,
       {0x6e, 1, 0x35},
       "UINT8 ucIei = \"110\"\nUINT8 ucLen = \"1\"\nUINT8 b4EdrxValue = \"5\"\n"
       "UINT8 b4PagingTimeWin = \"3\"\n"},
  };
  for (const Case& c : cases) {
    Nodes out;
    c.dump(c.element, out, DumpContext{});
    EXPECT_EQ(NodesText(out), c.expected);
  }
}

}  // namespace
}  // namespace qn::ethergram::nas
