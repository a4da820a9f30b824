// LPP messages encoded by Erlang's asn1 from TS 36.355 (data/make_lpp_encodings.sh), decoded by
// the signalling decoder and shown: every value checked below is one the script gave the encoder.
#include <gtest/gtest.h>

#include <string>

#include "ethergram/positioning/tests/positioning_tree_support.h"

namespace qn::ethergram {
namespace {

using testing::DecodedPositioningTree;
using testing::kLppEncodings;

// Each line must appear in the tree, in this order.
void ExpectLinesInOrder(const std::string& tree, std::initializer_list<const char*> lines) {
  // Position from which the next line may match. It moves forward after each hit, which is what
  // turns a set of substring searches into a check of order.
  std::size_t at = 0;
  for (const char* line : lines) {
    // The lines are given without their indentation, so this search checks order and text but not
    // nesting. The closing quote and newline in each string pin the end of the value: "3" cannot
    // match inside "30".
    const std::size_t found = tree.find(line, at);
    // A fatal assertion returns from this helper only, and the calling test goes on. Stopping here
    // also matters for the next step: npos + 1 wraps to 0, which would restart the search at the
    // top of the tree and let a line that is out of order pass.
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << tree;
    // One past the start of the hit is enough to keep the same node from matching twice, so a line
    // listed twice needs two separate nodes in the tree.
    at = found + 1;
  }
}

TEST(LppDecodedTree, RequestLocationInformationWithQos) {
  ExpectLinesInOrder(
      DecodedPositioningTree(kLppEncodings, "request_location"),
      {"ST_LPP_MSG\n", "UINT8 ucTransactionNum = \"3\"\n", "ST_REQ_LOCAT_INFO ReqLocatInfo\n",
       "ST_REQ_LOCAT_INFO_R9_IES ReqLocatInfoR9\n",
       "ENUM_LOCAT_INFO_TYPE enLocationInfoType = \"1\"\n",       // locationMeasurementsRequired
       "ENUM_PERIOD_RPTNG_CRTR_ENUM1 enRptngAmount = \"3\"\n",    // ra8
       "ENUM_PERIOD_RPTNG_CRTR_ENUM2 enRptngInterval = \"7\"\n",  // ri16
       "BOOL_TYPE bVerticalCoordinateReq = \"0\"\n", "UINT8 ucTime = \"30\"\n",
       "BOOL_TYPE bVelocityReq = \"1\"\n", "BOOL_TYPE bAssistAvailability = \"1\"\n",
       "UINT32 n = \"3\"\n", "UINT8 ucRequestedMeas = \"5\"\n"});  // '101'B, last bit is bit 0
}

// The release 14 groups ([[ ]]) of the request: both of the common IEs and the one of OTDOA,
// each subtree whole and in place.
TEST(LppDecodedTree, RequestLocationInformationCarriesItsGroups) {
  // Multi-line strings are used here instead of the ordered helper because a match then proves
  // that the lines are adjacent and at the stated depth.
  const std::string tree = DecodedPositioningTree(kLppEncodings, "request_location");
  // In the common part the struct line of the second group has the same field name as its presence
  // flag, OP_Exten001. The type text in front tells them apart: UINT32 for the flag,
  // ST_COMM_IES_REQ_LOCAT_INFO_SEQ2 for the group.
  constexpr const char* kSubtrees[] = {
      "                UINT32 OP_Exten = \"1\"\n"
      "                UINT32 OP_Exten001 = \"1\"\n"
      "                ENUM_LOCAT_INFO_TYPE enLocationInfoType = \"1\"\n",
      "                ST_COMM_IES_REQ_LOCAT_INFO_SEQ1 Exten\n"
      "                  UINT32 OP_ResponseTimeNbR14 = \"1\"\n"
      "                  ST_MSG_SIZE_LIMIT_NB_R14 MsgSizeLimitNbR14\n"
      "                    UINT32 OP_MeasLimitR14 = \"1\"\n"
      "                    UINT16 usMeasLimitR14 = \"300\"\n"
      "                ST_COMM_IES_REQ_LOCAT_INFO_SEQ2 OP_Exten001\n"
      "                  UINT32 OP_SegInfoR14 = \"1\"\n"
      "                  ENUM_SEGMENTATION_INFO_R14 enSegInfoR14 = \"0\"\n",  // noMoreMessages
      "              ST_OTDOA_REQ_LOCAT_INFO OtdoaReqLocatInfo\n"
      "                UINT32 OP_Exten = \"1\"\n"
      "                BOOL_TYPE bAssistAvailability = \"1\"\n"
      "                ST_OTDOA_REQ_LOCAT_INFO_SEQ1 Exten\n"
      "                  UINT8 OP_MultipathRstdR14 = \"1\"\n"
      "                  UINT8 OP_MaxNoOfRstDmeasR14 = \"1\"\n"
      "                  ENUM_OTDOA_REQ_LOCAT_INFO_ENUM2 enMultipathRstdR14 = \"0\"\n"  // requested
      "                  UINT8 ucMaxNoOfRstDmeasR14 = \"32\"\n",
  };
  // Each subtree is searched from the top, so their order among themselves is not checked. A
  // missing one does not stop the loop.
  for (const char* subtree : kSubtrees) EXPECT_NE(tree.find(subtree), std::string::npos) << subtree;
}

TEST(LppDecodedTree, AbortAndErrorWithTheirEpdus) {
  // This form holds its EPDUs in a fixed array of 16, so ulCnt tells how many entries count, here
  // 1. The name is shown as text and the body as hex bytes, each followed by a space, hence the
  // space before the closing quote.
  ExpectLinesInOrder(
      DecodedPositioningTree(kLppEncodings, "abort"),
      {"ST_ABORT_R9_IES AbortR9\n",
       "ENUM_COMM_IES_ABORT_ENUM1 enAbortCause = \"2\"\n",  // targetDeviceAbort
       "UINT32 ulCnt = \"1\"\n", "ST_EPDU aEpdu[16]\n", "UINT16 usEpduId = \"256\"\n",
       "UINT8 aucEpduName = \"oma\"\n", "UINT8 *pucEpduBody = \"0a ff 03 \"\n"});
  ExpectLinesInOrder(DecodedPositioningTree(kLppEncodings, "error"),
                     {"ST_ERR Err\n", "UINT8 ucChoice = \"0\"\n", "ST_ERR_R9_IES ErrR9\n",
                      "ENUM_COMM_IES_ERR_ENUM1 enErrCause = \"3\"\n"});  // epduError
}

TEST(LppDecodedTree, ProvideCapabilitiesWithBandList) {
  // This message comes out in the pointer-linked form, as the root line shows. The mode has two
  // set bits, giving n = 2 and 2 + 1 = 3. For E-CID the dropped zero leaves '11'B, again 2 and 3;
  // with the zero kept it would be 3 and 6. The two bands must appear in list order, 20 before 8.
  ExpectLinesInOrder(DecodedPositioningTree(kLppEncodings, "provide_capabilities"),
                     {"ST_LPP_MSG_DYN\n", "ST_PROVIDE_CAPAB *pProvideCapab\n", "UINT32 n = \"2\"\n",
                      "UINT8 ucOtdoaMode = \"3\"\n", "UINT32 ulCnt = \"2\"\n",
                      "UINT8 ucBandEutra = \"20\"\n", "UINT8 ucBandEutra = \"8\"\n",
                      "ENUM_OTDOA_PROVIDE_CAPAB_ENUM19 enNumOfRXantennasR14 = \"0\"\n",
                      // '110'B of named bits goes out without its trailing zero bit
                      "UINT32 n = \"2\"\n", "UINT8 ucEcidMeasSuppt = \"3\"\n"});
}

TEST(LppDecodedTree, ProvideAssistanceDataWithMutingAndNeighbourLayers) {
  const std::string tree = DecodedPositioningTree(kLppEncodings, "provide_assistance");
  // Byte i of the 128-byte pattern holds 2 * i, so the last is 254. After it, the first ulCnt of 2
  // counts frequency layers and the second counts the cells of layer 0, cells 11 and 12. Cell 503
  // is listed after the line of layer 1, so it must belong to that layer.
  ExpectLinesInOrder(tree, {"ST_OTDOA_REF_CELL_INFO *pOtdoaRefCellInfo\n",
                            "UINT16 usPhysCellId = \"5\"\n",
                            "ENUM_PRS_INFO_ENUM1 enPrsBandwidth = \"2\"\n",  // n25
                            "UINT16 usPrsConfgIndex = \"4095\"\n",
                            "ENUM_PRS_INFO_ENUM2 enNumDlFrames = \"2\"\n",  // sf-4
                            "UINT8 ucChoice = \"9\"\n",
                            "UINT8[128] aucPo1024V1420\n",
                            "UINT8 [0] = \"0\"\n",
                            "UINT8 [127] = \"254\"\n",
                            "UINT32 ulCnt = \"2\"\n",
                            "ST_OTDOA_NEIGHB_FREQ_INFO [0]\n",
                            "UINT32 ulCnt = \"2\"\n",
                            "UINT16 usPhysCellId = \"11\"\n",
                            "UINT16 usExpectedRstd = \"8192\"\n",
                            "UINT16 usExpectedRstdUncertn = \"1023\"\n",
                            "UINT16 usPhysCellId = \"12\"\n",
                            "ST_OTDOA_NEIGHB_FREQ_INFO [1]\n",
                            "UINT32 ulCnt = \"1\"\n",
                            "UINT16 usPhysCellId = \"503\"\n",
                            "UINT16 usExpectedRstd = \"16383\"\n"});
}

}  // namespace
}  // namespace qn::ethergram
