// The embedded LPP form (ST_LPP_MSG): golden trees of hand-filled messages for every message type
// it carries, the choice and presence edges, and the EPDU list and string bounds. Expected texts
// follow TS 36.355 field by field with the display names the viewer has always shown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ethergram/positioning/tests/positioning_tree_support.h"
#include "sigunpack/generated/per_structs.h"

namespace qn::ethergram {
namespace {

using testing::PositioningTree;

// The root name passed here has to match the type behind the pointer, since the address alone says
// nothing about the layout. The message is only borrowed for the call, and the returned string
// holds its own text, so buffers the message points to may be freed afterwards but not before.
std::string Tree(const ST_LPP_MSG& msg) { return PositioningTree("ST_LPP_MSG", &msg); }

// A message with only its body, at c1 ordinal `ordinal`.
ST_LPP_MSG BodyOnly(std::uint8_t ordinal) {
  // Value initialisation clears every presence flag and every nested choice. Later tests depend on
  // this: the abort and error tests never set their inner ucChoice, yet expect alternative 0 to be
  // shown.
  ST_LPP_MSG msg{};
  msg.OP_lpp_MessageBody = 1;
  // At this level 0 selects c1, while 1 selects the message class extension, which the header test
  // covers.
  msg.lpp_MessageBody.ucChoice = 0;
  // The ordinal is stored without a range check, so callers can also pass values that name no
  // message type, such as 255.
  msg.lpp_MessageBody.u.c1.ucChoice = ordinal;
  return msg;
}

// Common opening of the expected tree for anything built with BodyOnly. It fits only while the
// transaction, sequence and acknowledgement flags and endTransaction stay 0, because each of them
// would change or add a row. It stops below the C1 heading, so what is appended must start with
// the ucChoice row of c1, indented by six spaces.
constexpr const char* kBodyHead =
    "ST_LPP_MSG\n"
    "  UINT32 OP_TransactionId = \"0\"\n"
    "  UINT32 OP_SequenceNum = \"0\"\n"
    "  UINT32 OP_Acknowledgement = \"0\"\n"
    "  UINT32 OP_LppMsgBody = \"1\"\n"
    "  UINT8 bEndTrans = \"0\"\n"
    "  ST_LPP_MSG_BODY LppMsgBody\n"
    "    UINT8 ucChoice = \"0\"\n"
    "    ST_LPP_MSG_BODY_CHO1 C1\n";

TEST(LppEmbeddedTree, MessageWithoutOptionalFieldsShowsFlagsAndEndFlag) {
  ST_LPP_MSG msg{};
  // endTransaction has no presence flag, so its row appears even in a message with nothing else in
  // it. Setting it to 1 tells a value really read from the message apart from the zeros around it.
  msg.endTransaction = 1;
  // The whole text is compared, so an absent member that still produced a row would fail here, as
  // would a changed order of the flags.
  EXPECT_EQ(Tree(msg),
            "ST_LPP_MSG\n"
            "  UINT32 OP_TransactionId = \"0\"\n"
            "  UINT32 OP_SequenceNum = \"0\"\n"
            "  UINT32 OP_Acknowledgement = \"0\"\n"
            "  UINT32 OP_LppMsgBody = \"0\"\n"
            "  UINT8 bEndTrans = \"1\"\n");
}

TEST(LppEmbeddedTree, HeaderWithTransactionAcknowledgementAndBodyExtension) {
  ST_LPP_MSG msg{};
  // One flag for each optional header member. In the tree all flags come first, then the members
  // in message order, which puts bEndTrans between the transaction and the sequence number
  // whatever order they are filled in here.
  msg.OP_transactionID = msg.OP_sequenceNumber = msg.OP_acknowledgement = 1;
  msg.OP_lpp_MessageBody = 1;
  msg.transactionID.initiator = 1;
  // 255 and 200 both lie above 127, so a formatter that treated these octets as signed would print
  // negative numbers.
  msg.transactionID.transactionNumber = 255;
  msg.sequenceNumber = 200;
  msg.acknowledgement.ackRequested = 1;
  // The acknowledgement is optional at two levels: OP_acknowledgement above brings in the branch,
  // and this flag brings in the ucAckInd row inside it.
  msg.acknowledgement.OP_ackIndicator = 1;
  msg.acknowledgement.ackIndicator = 17;
  // Choice 1 leaves c1 unselected, so the body ends with the MsgClassExten row and no C1 heading
  // may follow.
  msg.lpp_MessageBody.ucChoice = 1;
  EXPECT_EQ(Tree(msg),
            "ST_LPP_MSG\n"
            "  UINT32 OP_TransactionId = \"1\"\n"
            "  UINT32 OP_SequenceNum = \"1\"\n"
            "  UINT32 OP_Acknowledgement = \"1\"\n"
            "  UINT32 OP_LppMsgBody = \"1\"\n"
            "  ST_LPP_TRANS_ID TransactionId\n"
            "    ENUM_INITIATOR enInitiator = \"1\"\n"
            "    UINT8 ucTransactionNum = \"255\"\n"
            "  UINT8 bEndTrans = \"0\"\n"
            "  UINT8 ucSequenceNum = \"200\"\n"
            "  ST_ACKNOWLEDGEMENT Acknowledgement\n"
            "    UINT8 OP_AckInd = \"1\"\n"
            "    BOOL_TYPE bAckRequested = \"1\"\n"
            "    UINT8 ucAckInd = \"17\"\n"
            "  ST_LPP_MSG_BODY LppMsgBody\n"
            "    UINT8 ucChoice = \"1\"\n"
            "    NULL_SEQ MsgClassExten = \"0\"\n");
}

// The four types this form carries as a placeholder, the spares and an unknown extension.
TEST(LppEmbeddedTree, BodyOrdinalsWithoutContentShowTheirPlaceholderOrNothing) {
  // Ordinals 0, 4, 6 and 7 are missing because they carry content and have their own tests below.
  // The placeholder rows show "0" although no content was filled in, and the last three cases must
  // stop after the choice row instead of falling through to some other type.
  const struct {
    std::uint8_t ordinal;
    const char* tail;
  } cases[] = {
      {1, "      UINT8 ucChoice = \"1\"\n      NULL_TYPE ProvideCapab = \"0\"\n"},
      {2, "      UINT8 ucChoice = \"2\"\n      NULL_TYPE ReqAssistData = \"0\"\n"},
      {3, "      UINT8 ucChoice = \"3\"\n      NULL_TYPE ProvideAssistData = \"0\"\n"},
      {5, "      UINT8 ucChoice = \"5\"\n      NULL_TYPE ProvideLocatInfo = \"0\"\n"},
      {8, "      UINT8 ucChoice = \"8\"\n"},
      {15, "      UINT8 ucChoice = \"15\"\n"},
      {255, "      UINT8 ucChoice = \"255\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ordinal);
    EXPECT_EQ(Tree(BodyOnly(c.ordinal)), std::string(kBodyHead) + c.tail);
  }
}

TEST(LppEmbeddedTree, RequestCapabilitiesWithSegmentationRequest) {
  ST_LPP_MSG msg = BodyOnly(0);
  // The path to the release 9 fields passes two more choices, criticalExtensions and its inner c1.
  // Both must be 0, or the fields filled in below would belong to an alternative that is not
  // selected.
  auto& ext = msg.lpp_MessageBody.u.c1.u.requestCapabilities.criticalExtensions;
  ext.ucChoice = 0;
  ext.u.c1.ucChoice = 0;
  auto& r9 = ext.u.c1.u.requestCapabilities_r9;
  // The OTDOA and EPDU parts get a flag but no content, as this form shows each of them as a
  // single row. The A-GNSS and E-CID flags stay 0 and must leave only their flag rows, with no
  // member row further down.
  r9.OP_commonIEsRequestCapabilities = r9.OP_otdoa_RequestCapabilities = 1;
  r9.OP_epdu_RequestCapabilities = 1;
  r9.commonIEsRequestCapabilities.OP_group1 = 1;
  auto& group = r9.commonIEsRequestCapabilities.group1;
  group.OP_lpp_message_segmentation_req_r14 = 1;
  // The message keeps a pointer to this array, not its contents, so the array has to stay in scope
  // until Tree has run. Two bits take (2 + 7) / 8 = 1 byte, so the expected text is "c0 " with the
  // trailing space that follows each octet.
  std::uint8_t bits[] = {0xC0};
  group.lpp_message_segmentation_req_r14 = {2, bits};
  EXPECT_EQ(Tree(msg), std::string(kBodyHead) +
                           "      UINT8 ucChoice = \"0\"\n"
                           "      ST_REQ_CAPAB ReqCapab\n"
                           "        ST_REQ_CAPAB_CHO1 CrtclExtens\n"
                           "          UINT8 ucChoice = \"0\"\n"
                           "          ST_REQ_CAPAB_CHO2 C1\n"
                           "            UINT8 ucChoice = \"0\"\n"
                           "            ST_REQ_CAPAB_R9_IES ReqCapabR9\n"
                           "              UINT32 OP_CommIesReqCapab = \"1\"\n"
                           "              UINT32 OP_AGnssReqCapab = \"0\"\n"
                           "              UINT32 OP_OtdoaReqCapab = \"1\"\n"
                           "              UINT32 OP_EcidReqCapab = \"0\"\n"
                           "              UINT32 OP_EpduReqCapab = \"1\"\n"
                           "              ST_COMM_IES_REQ_CAPAB CommIesReqCapab\n"
                           "                UINT32 OP_Exten = \"1\"\n"
                           "                ST_COMM_IES_REQ_CAPAB_SEQ1 Exten\n"
                           "                  UINT32 OP_LppMsgSegReqR14 = \"1\"\n"
                           "                  ST_COMM_IES_REQ_CAPAB_BIT2 LppMsgSegReqR14\n"
                           "                    UINT8 *pucLppMsgSegReqR14 = \"c0 \"\n"
                           "              NULL_SEQ OtdoaReqCapab = \"0\"\n"
                           "              NULL_TYPE EpduReqCapab = \"0\"\n");
}

// A bit string held through a pointer shows (bits + 7) / 8 bytes and reads none beyond.
TEST(LppEmbeddedTree, SegmentationBitStringShowsItsBytesOnly) {
  using SegReq =
      decltype(ST_COMMONIESREQUESTCAPABILITIES_GROUP1{}.lpp_message_segmentation_req_r14);
  // The counts sit on the rounding edges: 0 gives 7 / 8 = 0 bytes, 2 gives 9 / 8 = 1, 8 gives 15 /
  // 8 = 1 and 9 gives 16 / 8 = 2. With 2 bits the full octet "ab " is expected, so unused low bits
  // are shown as they stand and not masked. The second octet, 0x0C, checks that a leading zero is
  // kept.
  const struct {
    std::uint32_t bits;
    const char* value;
  } cases[] = {{0, ""}, {2, "ab "}, {8, "ab "}, {9, "ab 0c "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    ST_LPP_MSG msg = BodyOnly(0);
    auto& ext = msg.lpp_MessageBody.u.c1.u.requestCapabilities.criticalExtensions;
    auto& r9 = ext.u.c1.u.requestCapabilities_r9;
    r9.OP_commonIEsRequestCapabilities = 1;
    r9.commonIEsRequestCapabilities.OP_group1 = 1;
    r9.commonIEsRequestCapabilities.group1.OP_lpp_message_segmentation_req_r14 = 1;
    // Exactly the bytes the count covers, so that a read past them shows under the sanitizer.
    auto* bytes = new std::uint8_t[(c.bits + 7) / 8 + 1];
    bytes[0] = 0xAB;
    if (c.bits > 8) bytes[1] = 0x0C;
    // The zero-bit case also passes a null pointer, so the formatter has to give the empty text
    // without touching the data.
    r9.commonIEsRequestCapabilities.group1.lpp_message_segmentation_req_r14 =
        SegReq{c.bits, c.bits ? bytes : nullptr};
    // The tree must be built while the buffer is alive; the checks below need only the finished
    // string.
    const std::string tree = Tree(msg);
    delete[] bytes;
    // The closing quote and line break are part of the searched text, so a value with one octet
    // too many does not match. Without them "ab " would also be found inside "ab 0c ".
    EXPECT_NE(tree.find("UINT8 *pucLppMsgSegReqR14 = \"" + std::string(c.value) + "\"\n"),
              std::string::npos)
        << tree;
  }
}

// requestLocationInformation with QoS (response time and its Release 12 group, the Release 14
// group), the two Release 14 groups of the common IEs, OTDOA and E-CID.
TEST(LppEmbeddedTree, RequestLocationInformationWithQosAndRelease14Groups) {
  // Ordinal 4 selects requestLocationInformation. The choices below it are left at the zeros from
  // BodyOnly, which lead down to the release 9 fields.
  ST_LPP_MSG msg = BodyOnly(4);
  auto& ext = msg.lpp_MessageBody.u.c1.u.requestLocationInformation.criticalExtensions;
  auto& r9 = ext.u.c1.u.requestLocationInformation_r9;
  r9.OP_commonIEsRequestLocationInformation = r9.OP_otdoa_RequestLocationInformation = 1;
  r9.OP_ecid_RequestLocationInformation = 1;
  auto& common = r9.commonIEsRequestLocationInformation;
  common.locationInformationType = 3;
  // group1 and group2 are separate extension groups with a flag each, shown as OP_Exten and
  // OP_Exten001. The optional members left out here, such as the triggered reporting, must appear
  // as "0" flags only.
  common.OP_periodicalReporting = common.OP_qos = common.OP_group1 = common.OP_group2 = 1;
  common.periodicalReporting.reportingInterval = 7;
  // Two different groups are both called group1: this one belongs to the QoS and holds the NB
  // response time, while the one inside responseTime holds the early fix time. Each has its own
  // flag and its own Exten branch in the tree, one level apart.
  common.qos.OP_responseTime = common.qos.OP_group1 = 1;
  common.qos.velocityRequest = 1;
  common.qos.responseTime.time = 128;
  // The early fix value sits behind three flags: OP_responseTime on the QoS, OP_group1 here and
  // the flag of the field itself. All three are needed for the row with 64 to be expected.
  common.qos.responseTime.OP_group1 = 1;
  common.qos.responseTime.group1.OP_responseTimeEarlyFix_r12 = 1;
  common.qos.responseTime.group1.responseTimeEarlyFix_r12 = 64;
  common.qos.group1.OP_responseTimeNB_r14 = 1;
  // 1024, like the limit of 512 below, does not fit in one octet, so a field read too narrowly
  // would show as 0.
  common.qos.group1.responseTimeNB_r14.timeNB_r14 = 1024;
  common.group1.OP_messageSizeLimitNB_r14 = 1;
  common.group1.messageSizeLimitNB_r14.OP_measurementLimit_r14 = 1;
  common.group1.messageSizeLimitNB_r14.measurementLimit_r14 = 512;
  common.group2.OP_segmentationInfo_r14 = 1;
  common.group2.segmentationInfo_r14 = 1;
  auto& otdoa = r9.otdoa_RequestLocationInformation;
  otdoa.assistanceAvailability = 1;
  otdoa.OP_group1 = 1;
  // Only one of the two optional fields in this group is set, so the multipath flag is expected as
  // "0" with no value row after it.
  otdoa.group1.OP_maxNoOfRSTDmeas_r14 = 1;
  otdoa.group1.maxNoOfRSTDmeas_r14 = 32;
  // A short bit string held by value, as a bit count and one octet with the bits at the top: three
  // set bits are 1110 0000, or 0xE0. The tree shows it as a count and the decimal number 224,
  // unlike the segmentation bits, which are held through a pointer and shown in hex.
  r9.ecid_RequestLocationInformation.requestedMeasurements = {3, 0xE0};
  EXPECT_EQ(Tree(msg),
            std::string(kBodyHead) +
                "      UINT8 ucChoice = \"4\"\n"
                "      ST_REQ_LOCAT_INFO ReqLocatInfo\n"
                "        ST_REQ_LOCAT_INFO_CHO1 CrtclExtens\n"
                "          UINT8 ucChoice = \"0\"\n"
                "          ST_REQ_LOCAT_INFO_CHO2 C1\n"
                "            UINT8 ucChoice = \"0\"\n"
                "            ST_REQ_LOCAT_INFO_R9_IES ReqLocatInfoR9\n"
                "              UINT32 OP_CommIesReqLocatInfo = \"1\"\n"
                "              UINT32 OP_AGnssReqLocatInfo = \"0\"\n"
                "              UINT32 OP_OtdoaReqLocatInfo = \"1\"\n"
                "              UINT32 OP_EcidReqLocatInfo = \"1\"\n"
                "              UINT32 OP_EpduReqLocatInfo = \"0\"\n"
                "              ST_COMM_IES_REQ_LOCAT_INFO CommIesReqLocatInfo\n"
                "                UINT32 OP_TriggeredRptng = \"0\"\n"
                "                UINT32 OP_PeriodRptng = \"1\"\n"
                "                UINT32 OP_AddInfo = \"0\"\n"
                "                UINT32 OP_Qos = \"1\"\n"
                "                UINT32 OP_Enviro = \"0\"\n"
                "                UINT32 OP_LocationCoordinateTypes = \"0\"\n"
                "                UINT32 OP_VelocityTypes = \"0\"\n"
                "                UINT32 OP_Exten = \"1\"\n"
                "                UINT32 OP_Exten001 = \"1\"\n"
                "                ENUM_LOCAT_INFO_TYPE enLocationInfoType = \"3\"\n"
                "                ST_PERIOD_RPTNG_CRTR PeriodRptng\n"
                "                  UINT32 OP_RptngAmount = \"0\"\n"
                "                  ENUM_PERIOD_RPTNG_CRTR_ENUM2 enRptngInterval = \"7\"\n"
                "                ST_QO_S Qos\n"
                "                  UINT32 OP_HoriAccur = \"0\"\n"
                "                  UINT32 OP_VerticalAccur = \"0\"\n"
                "                  UINT32 OP_ResponseTime = \"1\"\n"
                "                  UINT32 OP_Exten = \"1\"\n"
                "                  BOOL_TYPE bVerticalCoordinateReq = \"0\"\n"
                "                  ST_RSP_TIME ResponseTime\n"
                "                    UINT32 OP_Exten = \"1\"\n"
                "                    UINT8 ucTime = \"128\"\n"
                "                    ST_RSP_TIME_SEQ1 Exten\n"
                "                      UINT32 OP_ResponseTimeEarlyFixR12 = \"1\"\n"
                "                      UINT8 ucResponseTimeEarlyFixR12 = \"64\"\n"
                "                  BOOL_TYPE bVelocityReq = \"1\"\n"
                "                  ST_QO_S_SEQ1 Exten\n"
                "                    UINT32 OP_ResponseTimeNbR14 = \"1\"\n"
                "                    ST_RSP_TIME_NB_R14 ResponseTimeNbR14\n"
                "                      UINT32 OP_ResponseTimeEarlyFixNbR14 = \"0\"\n"
                "                      UINT16 usTimeNbR14 = \"1024\"\n"
                "                ST_COMM_IES_REQ_LOCAT_INFO_SEQ1 Exten\n"
                "                  UINT32 OP_ResponseTimeNbR14 = \"1\"\n"
                "                  ST_MSG_SIZE_LIMIT_NB_R14 MsgSizeLimitNbR14\n"
                "                    UINT32 OP_MeasLimitR14 = \"1\"\n"
                "                    UINT16 usMeasLimitR14 = \"512\"\n"
                "                ST_COMM_IES_REQ_LOCAT_INFO_SEQ2 OP_Exten001\n"
                "                  UINT32 OP_SegInfoR14 = \"1\"\n"
                "                  ENUM_SEGMENTATION_INFO_R14 enSegInfoR14 = \"1\"\n"
                "              ST_OTDOA_REQ_LOCAT_INFO OtdoaReqLocatInfo\n"
                "                UINT32 OP_Exten = \"1\"\n"
                "                BOOL_TYPE bAssistAvailability = \"1\"\n"
                "                ST_OTDOA_REQ_LOCAT_INFO_SEQ1 Exten\n"
                "                  UINT8 OP_MultipathRstdR14 = \"0\"\n"
                "                  UINT8 OP_MaxNoOfRstDmeasR14 = \"1\"\n"
                "                  UINT8 ucMaxNoOfRstDmeasR14 = \"32\"\n"
                "              ST_ECID_REQ_LOCAT_INFO EcidReqLocatInfo\n"
                "                ST_ECID_REQ_LOCAT_INFO_BIT1 RequestedMeas\n"
                "                  UINT32 n = \"3\"\n"
                "                  UINT8 ucRequestedMeas = \"224\"\n");
}

// Abort and error: the EPDU list shows its elements up to maxEPDU, and nothing past it.
void FillEpdu(ST_EPDU& epdu, std::uint16_t id, const char* name, std::uint8_t* body,
              std::uint32_t body_length) {
  // Expects a zeroed element: with a null name the name flag is left as it was, not cleared. A
  // given name must fit into aucData, as its length is not checked here.
  epdu.ePDU_Identifier.ePDU_ID = id;
  if (name) {
    epdu.ePDU_Identifier.OP_ePDU_Name = 1;
    // The length travels in ulCnt and the terminating zero is not copied, so a reader has to go by
    // the count and not search for the end of the text.
    epdu.ePDU_Identifier.ePDU_Name.ulCnt = static_cast<std::uint32_t>(std::strlen(name));
    std::memcpy(epdu.ePDU_Identifier.ePDU_Name.aucData, name, std::strlen(name));
  }
  // Only the pointer is stored, so the caller's body array must outlive the call to Tree. A null
  // body goes with a length of 0.
  epdu.ePDU_Body = {body_length, body};
}

TEST(LppEmbeddedTree, AbortWithCauseAndOneEpdu) {
  ST_LPP_MSG msg = BodyOnly(6);
  // Abort reaches its release 9 fields through criticalExtensions and c1, both left at choice 0 by
  // BodyOnly.
  auto& r9 = msg.lpp_MessageBody.u.c1.u.abort.criticalExtensions.u.c1.u.abort_r9;
  r9.OP_commonIEsAbort = r9.OP_epdu_Abort = 1;
  r9.commonIEsAbort.abortCause = 2;
  std::uint8_t body[] = {0x0A, 0xFF, 0x03};
  // ulCnt decides how many elements are shown, so it must agree with the number filled in. The
  // heading aEpdu[16] gives the capacity of the array and stays the same for any count within the
  // bound.
  r9.epdu_Abort.ulCnt = 1;
  // The identifier 256 needs more than one octet. The name is expected as plain text and the body
  // as hex octets, although both are byte sequences with a count.
  FillEpdu(r9.epdu_Abort.aElem[0], 256, "oma", body, 3);
  EXPECT_EQ(Tree(msg), std::string(kBodyHead) +
                           "      UINT8 ucChoice = \"6\"\n"
                           "      ST_ABORT Abort\n"
                           "        ST_ABORT_CHO1 CrtclExtens\n"
                           "          UINT8 ucChoice = \"0\"\n"
                           "          ST_ABORT_CHO2 C1\n"
                           "            UINT8 ucChoice = \"0\"\n"
                           "            ST_ABORT_R9_IES AbortR9\n"
                           "              UINT32 OP_CommIesAbort = \"1\"\n"
                           "              UINT32 OP_EpduAbort = \"1\"\n"
                           "              ST_COMM_IES_ABORT CommIesAbort\n"
                           "                ENUM_COMM_IES_ABORT_ENUM1 enAbortCause = \"2\"\n"
                           "              ST_EPDU_SEQ EpduAbort\n"
                           "                UINT32 ulCnt = \"1\"\n"
                           "                ST_EPDU aEpdu[16]\n"
                           "                  ST_EPDU [0]\n"
                           "                    ST_EPDU_ID EpduId\n"
                           "                      UINT32 OP_EpduName = \"1\"\n"
                           "                      UINT16 usEpduId = \"256\"\n"
                           "                      ST_EPDU_NAME EpduName\n"
                           "                        UINT32 n = \"3\"\n"
                           "                        UINT8 aucEpduName = \"oma\"\n"
                           "                    ST_EPDU_BODY EpduBody\n"
                           "                      UINT32 n = \"3\"\n"
                           "                      UINT8 *pucEpduBody = \"0a ff 03 \"\n");
}

TEST(LppEmbeddedTree, ErrorHoldsItsChoiceDirectly) {
  ST_LPP_MSG msg = BodyOnly(7);
  // Error has one level less than abort: its own choice selects error_r9 directly, so the tree has
  // neither a CrtclExtens nor a C1 heading under Err.
  auto& err = msg.lpp_MessageBody.u.c1.u.error;
  err.u.error_r9.OP_commonIEsError = 1;
  err.u.error_r9.commonIEsError.errorCause = 4;
  EXPECT_EQ(Tree(msg), std::string(kBodyHead) +
                           "      UINT8 ucChoice = \"7\"\n"
                           "      ST_ERR Err\n"
                           "        UINT8 ucChoice = \"0\"\n"
                           "        ST_ERR_R9_IES ErrR9\n"
                           "          UINT8 OP_CommIesErr = \"1\"\n"
                           "          UINT8 OP_EpduErr = \"0\"\n"
                           "          ST_COMM_IES_ERR CommIesErr\n"
                           "            ENUM_COMM_IES_ERR_ENUM1 enErrCause = \"4\"\n");
  // Resetting through the reference clears the flags and cause of the first half but leaves the
  // outer choices alone, so the message is still an error with ordinal 7. The second tree can then
  // show nothing left over from the first.
  err = ST_ERROR{};
  err.ucChoice = 1;
  EXPECT_EQ(Tree(msg), std::string(kBodyHead) +
                           "      UINT8 ucChoice = \"7\"\n"
                           "      ST_ERR Err\n"
                           "        UINT8 ucChoice = \"1\"\n"
                           "        NULL_SEQ CrtclExtensFuture = \"0\"\n");
}

// The EpduErr branch of an error message whose list holds `count` (empty) EPDUs.
std::string ErrorEpduList(std::uint32_t count) {
  ST_LPP_MSG msg = BodyOnly(7);
  auto& r9 = msg.lpp_MessageBody.u.c1.u.error.u.error_r9;
  r9.OP_epdu_Error = 1;
  // The count is set without filling any element, and it may exceed the array. That is the point
  // for 17 and above: the elements must not be read at all then.
  r9.epdu_Error.ulCnt = count;
  const std::string tree = Tree(msg);
  // The result starts at the heading itself, so its first line has lost its indentation while the
  // lines after it keep theirs. If the heading is missing, find returns npos and substr throws,
  // which fails the calling test.
  return tree.substr(tree.find("ST_EPDU_SEQ EpduErr"));
}

TEST(LppEmbeddedTree, EpduListIsBoundedByMaxEpdu) {
  // An empty list still shows its count and the array heading, which sets it apart from a list
  // over the bound.
  EXPECT_EQ(ErrorEpduList(0),
            "ST_EPDU_SEQ EpduErr\n"
            "            UINT32 ulCnt = \"0\"\n"
            "            ST_EPDU aEpdu[16]\n");
  const std::string full = ErrorEpduList(16);
  // Sixteen elements end at index 15. The search for "ST_EPDU [16]" does not hit the heading
  // "ST_EPDU aEpdu[16]", because the text between the type and the bracket differs.
  EXPECT_NE(full.find("ST_EPDU [15]\n"), std::string::npos);
  EXPECT_EQ(full.find("ST_EPDU [16]"), std::string::npos);
  // A count over the bound is not cut down to 16: the count row and the array both disappear and
  // only the heading stays.
  EXPECT_EQ(ErrorEpduList(17), "ST_EPDU_SEQ EpduErr\n");
  // The largest 32-bit count would slip past a bound check that treats it as signed, where it is
  // -1, or adds one to it, where it wraps to 0.
  EXPECT_EQ(ErrorEpduList(0xFFFFFFFF), "ST_EPDU_SEQ EpduErr\n");
}

// VisibleString (SIZE (1..32)): 31 characters show, 32 or more leave the name branch empty.
TEST(LppEmbeddedTree, EpduNameShowsBelowThirtyTwoCharacters) {
  const std::string name31(31, 'x');
  const std::string name32(32, 'y');
  // Both lengths run through the same checks, and only the presence of the name row depends on the
  // length.
  for (const std::string& name : {name31, name32}) {
    ST_LPP_MSG msg = BodyOnly(6);
    auto& r9 = msg.lpp_MessageBody.u.c1.u.abort.criticalExtensions.u.c1.u.abort_r9;
    r9.OP_epdu_Abort = 1;
    r9.epdu_Abort.ulCnt = 1;
    FillEpdu(r9.epdu_Abort.aElem[0], 1, name.c_str(), nullptr, 0);
    const std::string tree = Tree(msg);
    const std::string shown = "UINT8 aucEpduName = \"" + name + "\"\n";
    // Compares two truth values: the row must be found for 31 characters and must not be found for
    // 32.
    EXPECT_EQ(tree.find(shown) != std::string::npos, name.size() == 31) << tree;
    // For the 32-character name the count row has to be missing too, so the name is dropped as a
    // whole and not just its text. The 31-character name passes this check trivially, as its count
    // is 31.
    EXPECT_EQ(tree.find("UINT32 n = \"32\""), std::string::npos);
    // A body of no bytes without a pointer shows its count and the empty text.
    EXPECT_NE(tree.find("UINT32 n = \"0\"\n"), std::string::npos);
    EXPECT_NE(tree.find("UINT8 *pucEpduBody = \"\"\n"), std::string::npos);
  }
}

// Octets encoded by Erlang's asn1 from TS 36.355 (sigunpack/tests/data/library_encodings.txt):
// transaction locationServer 5, sequence number 200, requestCapabilities-r9 asking for the
// common IEs, OTDOA and E-CID.
TEST(LppEmbeddedTree, DecodedRequestCapabilities) {
  // Unlike the hand-filled messages, this one passes through the decoder first, so the test also
  // covers how decoding sets the flags and choices the tree relies on. The common IEs arrive
  // without their extension group, which leaves OP_Exten = "0" as the only row under
  // CommIesReqCapab. The full text is written out because kBodyHead has no transaction or sequence
  // number.
  EXPECT_EQ(testing::DecodedPositioningTree(testing::kLibraryEncodings, "request_capabilities"),
            "ST_LPP_MSG\n"
            "  UINT32 OP_TransactionId = \"1\"\n"
            "  UINT32 OP_SequenceNum = \"1\"\n"
            "  UINT32 OP_Acknowledgement = \"0\"\n"
            "  UINT32 OP_LppMsgBody = \"1\"\n"
            "  ST_LPP_TRANS_ID TransactionId\n"
            "    ENUM_INITIATOR enInitiator = \"0\"\n"
            "    UINT8 ucTransactionNum = \"5\"\n"
            "  UINT8 bEndTrans = \"0\"\n"
            "  UINT8 ucSequenceNum = \"200\"\n"
            "  ST_LPP_MSG_BODY LppMsgBody\n"
            "    UINT8 ucChoice = \"0\"\n"
            "    ST_LPP_MSG_BODY_CHO1 C1\n"
            "      UINT8 ucChoice = \"0\"\n"
            "      ST_REQ_CAPAB ReqCapab\n"
            "        ST_REQ_CAPAB_CHO1 CrtclExtens\n"
            "          UINT8 ucChoice = \"0\"\n"
            "          ST_REQ_CAPAB_CHO2 C1\n"
            "            UINT8 ucChoice = \"0\"\n"
            "            ST_REQ_CAPAB_R9_IES ReqCapabR9\n"
            "              UINT32 OP_CommIesReqCapab = \"1\"\n"
            "              UINT32 OP_AGnssReqCapab = \"0\"\n"
            "              UINT32 OP_OtdoaReqCapab = \"1\"\n"
            "              UINT32 OP_EcidReqCapab = \"1\"\n"
            "              UINT32 OP_EpduReqCapab = \"0\"\n"
            "              ST_COMM_IES_REQ_CAPAB CommIesReqCapab\n"
            "                UINT32 OP_Exten = \"0\"\n"
            "              NULL_SEQ OtdoaReqCapab = \"0\"\n"
            "              NULL_SEQ EcidReqCapab = \"0\"\n");
}

}  // namespace
}  // namespace qn::ethergram
