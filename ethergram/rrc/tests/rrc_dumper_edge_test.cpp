// Trees of hand-filled structures for what encoded messages do not reach: extension groups,
// spare and unknown choice ordinals, empty lists, counts past a list's capacity, and the
// capability container's decode with a stand-in decoder.
#include <gtest/gtest.h>

#include <vector>

#include "ethergram/core/tests/air_struct_tree_text.h"
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_root_dumpers.h"
#include "ethergram/rrc/rrc_ue_capability.h"
#include "ethergram/rrc/tests/rrc_tree_test_support.h"

namespace qn::ethergram::rrc {
namespace {

using testing::Dumped;
using testing::SetPresence;
using testing::Zeroed;

// Checks the RRC dumpers by filling one zeroed structure per case, setting only the choice
// ordinals, presence bits and counts under test, and comparing the rendered tree text with the
// expected text. Message dumpers go through RootText, which gives them an empty root; dumpers of
// inner structures go through Dumped, which shows their output under a branch "T x". The container
// tests pass a StandInDecoder instead of a library and afterwards read from it how often it
// decoded and what it was told to free. No state is shared between tests apart from the
// constant-sized octet array.
template <typename Message>
std::string RootText(RootDumper dump, const Message& message) {
  // The root gets no type or name here, so its own line renders empty. That is why each text
  // expected from RootText starts with a line break.
  AirStructRoot root;
  // The cast drops the message type, so the compiler cannot check that the dumper and the
  // structure belong together; the caller must pair them.
  dump(reinterpret_cast<const std::uint8_t*>(&message), root, DumpContext{});
  return ethergram::testing::TreeText(root);
}

TEST(RrcChoiceEdges, MessageClassExtensionAndSpareAlternatives) {
  auto dl_ccch = Zeroed<ST_DL_CCCH_MESSAGE_NB>();
  // The whole structure is zero apart from the outer choice, so the extension leaf shows "0" and
  // no C1 branch may appear.
  dl_ccch.message.ucChoice = 1;
  EXPECT_EQ(RootText(DumpDlCcchMsgNb, dl_ccch),
            "\n  ST_DL_CCCH_MSG_TYPE_NB Msg\n    UINT8 ucChoice = \"1\"\n"
            "    NULL_SEQ MsgClassExten = \"0\"\n");
  auto ul_dcch = Zeroed<ST_UL_DCCH_MESSAGE_NB>();
  // The outer choice stays 0, so C1 is entered and prints its ordinal. Ordinal 8 has no branch of
  // its own, and the tree ends there.
  ul_dcch.message.u.c1.ucChoice = 8;  // the first of the spares
  EXPECT_EQ(RootText(DumpUlDcchMsgNb, ul_dcch),
            "\n  ST_UL_DCCH_MSG_TYPE_NB Msg\n    UINT8 ucChoice = \"0\"\n"
            "    ST_UL_DCCH_MSG_TYPE_NB_CHO1 C1\n      UINT8 ucChoice = \"8\"\n");
  auto paging = Zeroed<ST_PCCH_MESSAGE_NB>();
  paging.message.ucChoice = 255;  // an alternative the decoder does not know
  EXPECT_EQ(RootText(DumpPcchMsgNb, paging),
            "\n  ST_PCCH_MSG_TYPE_NB Msg\n    UINT8 ucChoice = \"255\"\n");
  auto resume_request = Zeroed<ST_UL_CCCH_MESSAGE_NB>();
  resume_request.message.u.c1.ucChoice = 2;
  auto& extensions =
      resume_request.message.u.c1.u.rrcConnectionResumeRequest_r13.criticalExtensions;
  // Both choices above this one lead to the resume request: the outer one is still 0 and C1 was
  // set to 2. Only the critical extensions take the second alternative.
  extensions.ucChoice = 1;
  // A value other than 0 proves that the leaf is read from the structure and is not a fixed "0".
  extensions.u.criticalExtensionsFuture.ucPlaceholder = 7;  // the byte at the union, offset 2
  const std::string tree = RootText(DumpUlCcchMsgNb, resume_request);
  // The blank at the end of the search text keeps it from matching the longer type name ending in
  // _CHO1. If the line is missing, substr throws on npos and the test fails.
  EXPECT_EQ(tree.substr(tree.find("      ST_RRC_CONN_RESUME_REQ_NB ")),
            "      ST_RRC_CONN_RESUME_REQ_NB RrcConnResumeReqR13\n"
            "        ST_RRC_CONN_RESUME_REQ_NB_CHO1 CrtclExtens\n"
            "          UINT8 ucChoice = \"1\"\n"
            "          NULL_SEQ CrtclExtensFuture = \"7\"\n");
}

// The root takes one item, behind the ones it already holds.
TEST(RrcRoot, AppendsOneItemBehindExistingOnes) {
  AirStructRoot root;
  root.items.emplace_back("T", "earlier", "", kBranch);
  const auto mib = Zeroed<ST_BCCH_BCH_MESSAGE_NB>();
  DumpBcchBchMsgNb(reinterpret_cast<const std::uint8_t*>(&mib), root, DumpContext{});
  // This must stop the test on failure, because items[1] is read below.
  ASSERT_EQ(root.items.size(), 2u);
  EXPECT_EQ(root.items[0].name, "earlier");
  EXPECT_EQ(ethergram::testing::TreeText(root.items[1]),
            "ST_MASTER_INFO_BLOCK_NB Msg\n"
            "  UINT8 ucSysFrameNumMsbR13 = \"0\"\n"
            "  UINT8 ucHyperSfnLsbR13 = \"0\"\n"
            "  UINT8 ucSchedulInfoSib1R13 = \"0\"\n"
            "  UINT8 ucSysInfoValTagR13 = \"0\"\n"
            "  UINT8 bAbEnabledR13 = \"0\"\n"
            "  ST_MASTER_INFO_BLOCK_NB_CHO3 OperationModeInfoR13\n"
            "    UINT8 ucChoice = \"0\"\n"
            "    ST_INBAND_SAME_PCI_NB_R13 InbandSamePciR13\n"
            "      UINT8 ucEutraCrsSeqInfoR13 = \"0\"\n"
            "  UINT16 usSpare = \"0\"\n");
}

// Counts past a list's capacity show the capacity: nothing beyond the array is read.
TEST(RrcListEdges, CountsAboveCapacityAreClamped) {
  auto paging = Zeroed<ST_PCCH_MESSAGE_NB>();
  auto& body = paging.message.u.c1.u.paging_r13;
  SetPresence(body, 0x1);
  // One more than the 16 elements the list holds, so the last index shown must be 15.
  body.pagingRecordList_r13.ulCnt = 17;
  auto& identity = body.pagingRecordList_r13.aElem[0].ue_Identity_r13;
  identity.ucChoice = 1;
  // The largest 32-bit count. The tree must print it unchanged as 4294967295 and still show just
  // the 21 digits of the array.
  identity.u.imsi.ulCnt = 0xFFFFFFFFu;
  // Every digit is set to 9, so a byte taken from beyond the array would most likely stand out
  // from the expected run of "09".
  for (std::uint8_t& digit : identity.u.imsi.aElem) digit = 9;
  const std::string paging_tree = RootText(DumpPcchMsgNb, paging);
  EXPECT_NE(paging_tree.find("ST_PAGING_RECORD_NB_R13 [15]\n"), std::string::npos);
  EXPECT_EQ(paging_tree.find(" [16]\n"), std::string::npos);
  EXPECT_NE(
      paging_tree.find("UINT32 ulCnt = \"4294967295\"\n"
                       "                  UINT8_IMSI_DIGIT aucImsiDigit = \"09 09 09 09 09 09 "
                       "09 09 09 09 09 09 09 09 09 09 09 09 09 09 09 \"\n"),
      std::string::npos)
      << paging_tree;

  auto ul = Zeroed<ST_UL_DCCH_MESSAGE_NB>();
  ul.message.u.c1.ucChoice = 2;
  auto& ies = ul.message.u.c1.u.rrcConnectionSetupComplete_r13.criticalExtensions.u
                  .rrcConnectionSetupComplete_r13;
  // Bit 1 is the registered MME. Bit 0, the S-TMSI, stays clear, so its branch is left out.
  SetPresence(ies, 0x2);
  SetPresence(ies.registeredMME_r13, 0x1);
  // The MNC array holds three digits: a count of 4 is printed as 4, but the indices must end at
  // [2].
  ies.registeredMME_r13.plmn_Identity.mnc.ulCnt = 4;
  const std::string mnc_tree = RootText(DumpUlDcchMsgNb, ul);
  EXPECT_NE(mnc_tree.find("ulCnt = \"4\"\n"), std::string::npos);
  EXPECT_NE(mnc_tree.find("UINT8_MCC_MNC_DIGIT [2] = \"0\"\n"), std::string::npos);
  EXPECT_EQ(mnc_tree.find("DIGIT [3]"), std::string::npos);
}

// With no bit set, none of the six optional members gets a branch, whatever the memory behind them
// holds. The flags themselves are still printed, so a reader sees what is absent.
TEST(RrcRadioResources, ZeroPresenceWordShowsTheSixFlagsAlone) {
  const auto resources = Zeroed<ST_RADIORESOURCECONFIGDEDICATED_NB_R13>();
  EXPECT_EQ(Dumped(DumpRadioResourceCfgDdctdNbR13, &resources),
            "T x\n"
            "  UINT32 OP_SrbToAddModListR13 = \"0\"\n"
            "  UINT32 OP_DrbToAddModListR13 = \"0\"\n"
            "  UINT32 OP_DrbToRelListR13 = \"0\"\n"
            "  UINT32 OP_MacMainCfgR13 = \"0\"\n"
            "  UINT32 OP_PhyCfgDdctdR13 = \"0\"\n"
            "  UINT32 OP_RlfTimerAndConstR13 = \"0\"\n");
}

TEST(RrcRadioResources, EmptyBearerListsKeepTheirBranches) {
  auto resources = Zeroed<ST_RADIORESOURCECONFIGDEDICATED_NB_R13>();
  // 0x6 sets bits 1 and 2, the bearers to add and the bearers to release, both with a count of 0.
  SetPresence(resources, 0x6);
  const std::string tree = Dumped(DumpRadioResourceCfgDdctdNbR13, &resources);
  // The [2] in the expected names is the capacity of the array and not its count, so it appears
  // for an empty list too.
  EXPECT_EQ(tree.substr(tree.find("  ST_DRB_TO_ADD")),
            "  ST_DRB_TO_ADD_MOD_LIST_NB_R13 DrbToAddModListR13\n"
            "    UINT32 ulCnt = \"0\"\n"
            "    ST_DRB_TO_ADD_MOD_NB_R13 aDrbToAddModNbR13[2]\n"
            "  ST_DRB_TO_REL_LIST_NB_R13 DrbToRelListR13\n"
            "    UINT32 ulCnt = \"0\"\n"
            "    UINT8_DRB_ID[2] aucDrbId\n");
}

// Extension groups, the DL carrier's flag without a leaf, and the spare alternative 3 shown
// under the name of alternative 1.
TEST(RrcRadioResources, ExtensionGroupsAndNonAnchorSpares) {
  auto resources = Zeroed<ST_RADIORESOURCECONFIGDEDICATED_NB_R13>();
  SetPresence(resources, 0x38);  // MAC, physical layer, RLF
  // The choice around this member stays 0, which selects the explicit value.
  auto& mac = resources.mac_MainConfig_r13.u.explicitValue_r13;
  SetPresence(mac, 0x38);  // the three extension groups
  SetPresence(mac.group1, 0x1);
  mac.group1.rai_Activation_r14 = 0;
  SetPresence(mac.group2, 0x1);
  mac.group2.drx_Cycle_v1430 = 3;
  auto& phy = resources.physicalConfigDedicated_r13;
  // 0x31 is bits 0, 4 and 5. The presence word of the first group is left at 0, so that branch
  // appears with its flag at "0" and no leaf, while the second group shows both.
  SetPresence(phy, 0x31);  // carrier and both groups
  SetPresence(phy.group2, 0x1);
  auto& dl = phy.carrierConfigDedicated_r13.dl_CarrierConfig_r13;
  SetPresence(dl, 0x3);  // bitmap and gap: the gap has no flag leaf
  dl.downlinkBitmapNonAnchor_r13.ucChoice = 3;
  dl.dl_GapNonAnchor_r13.ucChoice = 3;
  resources.rlf_TimersAndConstants_r13.ucChoice = 1;
  // Announces the extension group but leaves the group's own presence word at 0: the Exten branch
  // must appear with a single flag of "0".
  SetPresence(resources.rlf_TimersAndConstants_r13.u.setup, 0x1);
  const std::string tree = Dumped(DumpRadioResourceCfgDdctdNbR13, &resources);
  // Each part is one unbroken run of lines, so the search also checks order and indentation inside
  // it, while the rest of the tree is left open.
  for (const char* part :
       {"      ST_MAC_MAIN_CFG_NB_R13_SEQ3 Exten\n"
        "        UINT32 OP_RaiActR14 = \"1\"\n"
        "        UINT32 OP_DataInactTimerCfgR14 = \"0\"\n"
        "        ENUM_MAC_MAIN_CFG_NB_R13_ENUM7 enRaiActR14 = \"0\"\n"
        "      ST_MAC_MAIN_CFG_NB_R13_SEQ4 Exten001\n"
        "        UINT32 OP_DrxCycV1430 = \"1\"\n"
        "        ENUM_MAC_MAIN_CFG_NB_R13_ENUM9 enDrxCycV1430 = \"3\"\n"
        "      ST_MAC_MAIN_CFG_NB_R13_SEQ5 Exten002\n"
        "        UINT32 OP_RaCfraCfgR14 = \"0\"\n",
        "      ST_DL_CARR_CFG_DDCTD_NB_R13 DlCarrCfgR13\n"
        "        UINT32 OP_DlBitmapNonAnchorR13 = \"1\"\n"
        "        UINT32 OP_InbandCarrInfoR13 = \"0\"\n"
        "        UINT32 OP_Exten = \"0\"\n"
        "        ST_CARR_FREQ_NB_R13_A DlCarrFreqR13\n"
        "          UINT32 OP_CarrFreqOffsetR13 = \"0\"\n"
        "          UINT32 ulCarrFreqR13 = \"0\"\n"
        "        ST_DL_CARR_CFG_DDCTD_NB_R13_CHO1 DlBitmapNonAnchorR13\n"
        "          UINT8 ucChoice = \"3\"\n"
        "          NULL_TYPE UseAnchorBitmapR13 = \"0\"\n"
        "        ST_DL_CARR_CFG_DDCTD_NB_R13_CHO2 DlGapNonAnchorR13\n"
        "          UINT8 ucChoice = \"3\"\n"
        "          NULL_TYPE UseAnchorGapCfgR13 = \"0\"\n"
        "      ST_UL_CARR_CFG_DDCTD_NB_R13 UlCarrCfgR13\n"
        "        UNIT32 OP_UlCarrFreqR13 = \"0\"\n",
        "    ST_PHY_CFG_DDCTD_NB_R13_SEQ1 Exten\n"
        "      UINT32 OP_TwoHarqProcessesCfgR14 = \"0\"\n"
        "    ST_PHY_CFG_DDCTD_NB_R13_SEQ2 Exten001\n"
        "      UINT32 OP_InterferenceRandomisationCfgR14 = \"1\"\n"
        "      ENUM_PHY_CFG_DDCTD_NB_R13_ENUM4 enInterferenceRandomisationCfgR14 = \"0\"\n",
        "      ST_RLF_TIMER_AND_CONST_NB_R13_SEQ7 Exten\n"
        "        UINT32 OP_T311V1350 = \"0\"\n"}) {
    EXPECT_NE(tree.find(part), std::string::npos) << part << "\nin\n" << tree;
  }
}

// --- The capability container's decode --------------------------------------------------------

// Hands out one prepared structure (or none) and counts the calls.
class StandInDecoder : public ContainerDecoder {
 public:
  // The result is borrowed and must outlive the decoder. Null plays a decode that fails.
  explicit StandInDecoder(void* result) : result_(result) {}
  void* Decode(const std::uint8_t* octets, int count) override {
    ++decodes;
    // The octets are copied, so the test can compare them after the call. A count of 0 gives an
    // empty vector.
    seen.assign(octets, octets + count);
    return result_;
  }
  // Only notes the pointer. The prepared structure is a local variable of the test, so releasing
  // it here would be an error.
  void Free(void* decoded) override { freed.push_back(decoded); }

  int decodes = 0;
  std::vector<std::uint8_t> seen;
  std::vector<void*> freed;

 private:
  void* result_;
};

std::uint8_t kContainerOctets[] = {0xD7, 0xE0};

// Runs the container dumper on a count and pointer pair and renders what it appended to the
// branch. A null decoder means that no library is bound.
std::string ContainerText(const Octets& octets, ContainerDecoder* decoder) {
  AirStructNode branch("T", "x", "", kBranch);
  AddUeCapabContainer(reinterpret_cast<const std::uint8_t*>(&octets), branch.children, decoder, {});
  return ethergram::testing::TreeText(branch);
}

TEST(RrcCapabilityContainer, DecodedContainerIsShownThenFreedOnce) {
  auto decoded = Zeroed<ST_UE_CAPABILITY_NB_EXT_R14_IES>();
  // Bit 0 is the category, the only optional member shown. The RF parameters have no flag and
  // appear all the same.
  SetPresence(decoded, 0x1);
  decoded.ue_Category_NB_r14 = 0;
  StandInDecoder decoder(&decoded);
  EXPECT_EQ(ContainerText({2, kContainerOctets}, &decoder),
            "T x\n"
            "  UINT32 n = \"2\"\n"
            "  UINT8 *pucUeCapabContainExtR14 = \"d7 e0 \"\n"
            "  ST_UE_CAPAB_NB_EXT_R14_IES UeCapabContainExtR14\n"
            "    UINT32 OP_UeCategoryNbR14 = \"1\"\n"
            "    UINT32 OP_MacParamsR14 = \"0\"\n"
            "    UINT32 OP_PhyLayerParamsV1430 = \"0\"\n"
            "    UINT32 OP_NonCrtclExten = \"0\"\n"
            "    ENUM_UE_CAPAB_NB_EXT_R14_IES_ENUM1 enUeCategoryNbR14 = \"0\"\n"
            "    ST_RF_PARAMS_NB_V1430 RfParamsV1430\n"
            "      UINT32 OP_PwrClassNb14dBmR14 = \"0\"\n");
  EXPECT_EQ(decoder.decodes, 1);
  EXPECT_EQ(decoder.seen, (std::vector<std::uint8_t>{0xD7, 0xE0}));
  // Comparing the whole vector checks two things at once: a single release, and of the very
  // pointer that Decode returned.
  EXPECT_EQ(decoder.freed, std::vector<void*>{&decoded});
}

// One way to end up without a decoded container. The decodes field tells a decoder that was asked
// and failed (1) from one that was not asked (0), since the resulting trees look alike.
struct EmptyContainerCase {
  const char* name;
  std::uint32_t count;
  bool decoder_bound;
  int decodes;
  const char* hex;
};

// No decoder, a failed decode or no octets: the octets show, the decoded branch stays empty and
// nothing is freed.
TEST(RrcCapabilityContainer, EmptyBranchWithoutADecodedContainer) {
  // The last row keeps a valid pointer and sets just the count to 0, so it is the count that must
  // prevent the decode.
  const EmptyContainerCase cases[] = {
      {"the octets do not decode", 2, true, 1, "d7 e0 "},
      {"no decoder library", 2, false, 0, "d7 e0 "},
      {"an empty container is not decoded", 0, true, 0, ""},
  };
  for (const EmptyContainerCase& c : cases) {
    SCOPED_TRACE(c.name);
    StandInDecoder decoder(nullptr);
    // The same decoder object exists in all the rows; when it is not bound, null is passed and its
    // counters must stay untouched.
    EXPECT_EQ(ContainerText({c.count, kContainerOctets}, c.decoder_bound ? &decoder : nullptr),
              "T x\n  UINT32 n = \"" + std::to_string(c.count) +
                  "\"\n  UINT8 *pucUeCapabContainExtR14 = \"" + c.hex +
                  "\"\n  ST_UE_CAPAB_NB_EXT_R14_IES UeCapabContainExtR14\n");
    EXPECT_EQ(decoder.decodes, c.decodes);
    EXPECT_TRUE(decoder.freed.empty());
  }
}

}  // namespace
}  // namespace qn::ethergram::rrc
