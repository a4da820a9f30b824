// The pointer-linked LPP form (ST_LPP_MSG_DYN): golden trees of hand-linked messages for the four
// message types it carries (capabilities, assistance-data request, location information,
// assistance data), the worked location example, polygons, neighbour lists, the longest muting
// pattern, and trees of messages decoded from Erlang-encoded octets.
#include <gtest/gtest.h>

#include <string>

#include "ethergram/positioning/tests/positioning_tree_support.h"
#include "sigunpack/generated/per_structs.h"

namespace qn::ethergram {
namespace {

using testing::PositioningTree;

// A message whose body is c1 alternative `ordinal`, linked the way the decoder links it.
struct Message {
  // The three structs point at one another by address, so a copied Message would still point into
  // the one it was copied from. Build it in place and keep it alive while its tree is made.
  ST_LPP_MSG_DYN msg{};
  ST_LPP_MESSAGEBODY_DYN body{};
  ST_LPP_MESSAGEBODY_DYN_C1 c1{};

  // Value initialisation leaves the body's ucChoice at 0, which selects c1, and leaves the
  // pointers in c1's union null. For an ordinal that carries a message the test must also set the
  // matching pointer in c1.u, as with ordinal 1 and provideCapabilities.
  explicit Message(std::uint8_t ordinal) {
    // Flag and pointer go together: the tree shows a branch when the flag is set, and the pointer
    // supplies what is under it.
    msg.OP_lpp_MessageBody = 1;
    msg.lpp_MessageBody = &body;
    body.u.c1 = &c1;
    c1.ucChoice = ordinal;
  }
  std::string Tree() const { return PositioningTree("ST_LPP_MSG_DYN", &msg); }
};

// The part of `tree` from the line holding `from` on.
std::string From(const std::string& tree, const std::string& from) {
  // The result starts at the matched text itself, not at the beginning of its line. Expected
  // strings therefore have no indentation on their first line but the full indentation on those
  // that follow.
  const std::size_t at = tree.find(from);
  // When the text is missing, the marker and the complete tree are returned in place of an empty
  // string, so the comparison fails and its message shows what was there.
  return at == std::string::npos ? "<" + from + " missing>\n" + tree : tree.substr(at);
}

// Head shared by messages that have nothing but a body: the other three flags are 0 and the body's
// choice is 0. It stops after the pC1 line, so a test adds the choice ordinal and what lies below
// it, starting at six spaces.
constexpr const char* kBodyHead =
    "ST_LPP_MSG_DYN\n"
    "  UINT32 OP_TransactionId = \"0\"\n"
    "  UINT32 OP_SequenceNum = \"0\"\n"
    "  UINT32 OP_Acknowledgement = \"0\"\n"
    "  UINT32 OP_LppMsgBody = \"1\"\n"
    "  UINT8 bEndTrans = \"0\"\n"
    "  ST_LPP_MSG_BODY *pLppMsgBody\n"
    "    UINT8 ucChoice = \"0\"\n"
    "    ST_LPP_MSG_BODY_DYN_CHO1 *pC1\n";

TEST(LppDynamicTree, HeaderFollowsItsPointers) {
  ST_LPP_TRANSACTIONID_DYN transaction{1, 9};
  ST_ACKNOWLEDGEMENT_DYN ack{};
  ack.ackRequested = 1;
  ST_LPP_MESSAGEBODY_DYN body{};
  // Alternative 1 of the body needs no pointer in the union. It is shown as a NULL_SEQ leaf with
  // the value 0.
  body.ucChoice = 1;
  ST_LPP_MSG_DYN msg{};
  msg.endTransaction = 1;
  // With the flags clear, the optional parts leave no line of their own, just their four flags.
  // bEndTrans has no flag and is shown in both states.
  EXPECT_EQ(PositioningTree("ST_LPP_MSG_DYN", &msg),
            "ST_LPP_MSG_DYN\n"
            "  UINT32 OP_TransactionId = \"0\"\n"
            "  UINT32 OP_SequenceNum = \"0\"\n"
            "  UINT32 OP_Acknowledgement = \"0\"\n"
            "  UINT32 OP_LppMsgBody = \"0\"\n"
            "  UINT8 bEndTrans = \"1\"\n");
  // The same message is now shown again with its three optional parts linked, so the difference
  // between the two trees comes from these flags and pointers alone.
  msg.OP_transactionID = msg.OP_acknowledgement = msg.OP_lpp_MessageBody = 1;
  msg.transactionID = &transaction;
  msg.acknowledgement = &ack;
  msg.lpp_MessageBody = &body;
  // The branches appear in field order, with bEndTrans between the transaction and the
  // acknowledgement, not grouped after the flags. The acknowledgement's own indicator stays
  // absent, so only its flag of 0 is shown.
  EXPECT_EQ(From(PositioningTree("ST_LPP_MSG_DYN", &msg), "ST_LPP_TRANS_ID_D"),
            "ST_LPP_TRANS_ID_D *pTransactionId\n"
            "    ENUM_INITIATOR enInitiator = \"1\"\n"
            "    UINT8 ucTransactionNum = \"9\"\n"
            "  UINT8 bEndTrans = \"1\"\n"
            "  ST_ACKNOWLEDGEMENT_E *pAcknowledgement\n"
            "    UINT32 OP_AckInd = \"0\"\n"
            "    BOOL_TYPE bAckRequested = \"1\"\n"
            "  ST_LPP_MSG_BODY *pLppMsgBody\n"
            "    UINT8 ucChoice = \"1\"\n"
            "    NULL_SEQ CrtclExtensFuture = \"0\"\n");
}

// The types this form does not carry are placeholders named Spare12, Spare10, Spare9 .. Spare0.
TEST(LppDynamicTree, UndecodedBodyOrdinalsShowTheirPlaceholders) {
  // Ordinals 1, 2, 3 and 5 are left out because other tests here use them for real messages. From
  // ordinal 6 on, the number in the placeholder name is 15 minus the ordinal: 6 gives Spare9 and
  // 15 gives Spare0. Ordinals 16 and 255 lie past the last alternative and have no leaf.
  const struct {
    std::uint8_t ordinal;
    const char* leaf;
  } cases[] = {{0, "NULL_TYPE Spare12 = \"0\"\n"},
               {4, "NULL_TYPE Spare10 = \"0\"\n"},
               {6, "NULL_TYPE Spare9 = \"0\"\n"},
               {7, "NULL_TYPE Spare8 = \"0\"\n"},
               {8, "NULL_TYPE Spare7 = \"0\"\n"},
               {15, "NULL_TYPE Spare0 = \"0\"\n"},
               {16, ""},
               {255, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ordinal);
    // The union pointers stay null here, which is fine because a placeholder leaf has nothing to
    // follow.
    const Message m(c.ordinal);
    // An empty leaf text means the tree must end right after the ucChoice line. Since the whole
    // tree is compared, a stray line for an unknown ordinal would fail the test.
    EXPECT_EQ(m.Tree(), std::string(kBodyHead) + "      UINT8 ucChoice = \"" +
                            std::to_string(c.ordinal) + "\"\n" +
                            (*c.leaf ? std::string("      ") + c.leaf : ""));
  }
}

TEST(LppDynamicTree, ProvideCapabilitiesWithSegmentationOtdoaAndEcid) {
  std::uint8_t bits[] = {0x80};
  // Stand-alone struct with the count and data pointer that the bit string field points to; the
  // cast below links it in. Its member order and types must match the generated ones, as the cast
  // stops the compiler from checking them. The count is in bits: 2 bits fit in the single byte of
  // `bits`, which is shown as "80 ".
  struct {
    std::uint32_t ulCnt;
    std::uint8_t* pucData;
  } segmentation{2, bits};
  ST_COMMONIESPROVIDECAPABILITIES_DYN_GROUP1 group{};
  group.OP_lpp_message_segmentation_r14 = 1;
  group.lpp_message_segmentation_r14 =
      reinterpret_cast<decltype(group.lpp_message_segmentation_r14)>(&segmentation);
  ST_COMMONIESPROVIDECAPABILITIES_DYN common{};
  common.OP_group1 = 1;
  common.group1 = &group;
  // An empty list that is still present: its flag and pointer are set, but its count is 0. The
  // tree must show the count and the list line with no elements under it.
  ST_OTDOA_PROVIDECAPABILITIES_DYN_SUPPORTEDBANDLISTEUTRA no_bands{};
  ST_OTDOA_PROVIDECAPABILITIES_DYN otdoa{};
  // The bit count and the byte are shown as stored, with no shifting or masking: 0x80 appears as
  // 128, and 0xE0 in the E-CID part as 224.
  otdoa.otdoa_Mode = {1, 0x80};
  otdoa.OP_supportedBandListEUTRA = 1;
  otdoa.supportedBandListEUTRA = &no_bands;
  otdoa.OP_maxSupportedPrsBandwidth_r14 = otdoa.OP_numberOfRXantennas_r14 = 1;
  // 0x10005 is 65536 + 5, so the tree must say 65541. Reading just the low 16 bits would give 5.
  otdoa.maxSupportedPrsBandwidth_r14 = 0x10005;  // read as 32 bits
  otdoa.numberOfRXantennas_r14 = 1;
  ST_ECID_PROVIDECAPABILITIES_DYN_GROUP2 ecid_group{};
  // The value stays 0 while its flag is 1. The leaf must still be shown with "0", because presence
  // depends on the flag and not on the value.
  ecid_group.OP_idleStateForMeasurements_r14 = 1;
  ST_ECID_PROVIDECAPABILITIES_DYN ecid{};
  ecid.ecid_MeasSupported = {3, 0xE0};
  // The second group is set without the first, so OP_Exten must be 0 and OP_Exten001 must be 1.
  // This shows that the two flags are kept apart.
  ecid.OP_group2 = 1;
  ecid.group2 = &ecid_group;
  // The message is linked from the inside out. Each level is a local that the next one points to,
  // so they must stay in scope until Tree() has run. The ucChoice fields left at 0 select c1 and
  // then the r9 part.
  ST_PROVIDECAPABILITIES_R9_IES_DYN r9{};
  r9.OP_commonIEsProvideCapabilities = r9.OP_otdoa_ProvideCapabilities = 1;
  r9.OP_ecid_ProvideCapabilities = 1;
  r9.commonIEsProvideCapabilities = &common;
  r9.otdoa_ProvideCapabilities = &otdoa;
  r9.ecid_ProvideCapabilities = &ecid;
  ST_PROVIDECAPABILITIES_DYN_CRITICALEXTENSIONS_C1 c1{};
  c1.u.provideCapabilities_r9 = &r9;
  ST_PROVIDECAPABILITIES_DYN message{};
  message.criticalExtensions.u.c1 = &c1;
  Message m(1);
  m.c1.u.provideCapabilities = &message;
  const std::string tree = m.Tree();
  const std::string from = From(tree, "      UINT8 ucChoice = \"1\"");
  // The first comparison stops at the first presence flag of the OTDOA part. If that flag were
  // missing, find would give npos, substr would keep the whole rest, and the comparison would
  // fail.
  EXPECT_EQ(from.substr(0, from.find("                UINT32 OP_SupptBandListEutra =")),
            "      UINT8 ucChoice = \"1\"\n"
            "      ST_PROVIDE_CAPAB *pProvideCapab\n"
            "        ST_PROVIDE_CAPAB_CHO1 CrtclExtens\n"
            "          UINT8 ucChoice = \"0\"\n"
            "          ST_PROVIDE_CAPAB_CHO2 *pC1\n"
            "            UINT8 ucChoice = \"0\"\n"
            "            ST_PROVIDE_CAPAB_R9_IES *pProvideCapabR9\n"
            "              UINT32 OP_CommIesProvideCapab = \"1\"\n"
            "              UINT32 OP_AGnssProvideCapab = \"0\"\n"
            "              UINT32 OP_OtdoaProvideCapab = \"1\"\n"
            "              UINT32 OP_EcidProvideCapab = \"1\"\n"
            "              UINT32 OP_EpduProvideCapab = \"0\"\n"
            "              ST_COMM_IES_PROVIDE_CAPAB *pCommIesProvideCapab\n"
            "                UINT32 OP_Exten = \"1\"\n"
            "                ST_COMM_IES_PROVIDE_CAPAB_SEQ1 *pExten\n"
            "                  UINT32 OP_SegInfoR14 = \"0\"\n"
            "                  UINT32 OP_LppMsgSegR14 = \"1\"\n"
            "                  ST_COMM_IES_PROVIDE_CAPAB_BIT2 *pLppMsgSegR14\n"
            "                    UINT32 n = \"2\"\n"
            "                    UINT8 *pucLppMsgSegR14 = \"80 \"\n"
            "              ST_OTDOA_PROVIDE_CAPAB *pOtdoaProvideCapab\n");
  // One unbroken block runs from the OTDOA mode to the last E-CID leaf. An unexpected optional
  // field between them would break the match, so the block also checks that the unset fields leave
  // no lines.
  EXPECT_NE(
      tree.find("                ST_OTDOA_PROVIDE_CAPAB_BIT1 OtdoaMode\n"
                "                  UINT32 n = \"1\"\n"
                "                  UINT8 ucOtdoaMode = \"128\"\n"
                "                ST_SUPPT_BAND_LIST_EUTRA *pSupptBandListEutra\n"
                "                  UINT32 ulCnt = \"0\"\n"
                "                  ST_SUPPT_BAND_EUTRA *pSupptBandEutra\n"
                "                ENUM_OTDOA_PROVIDE_CAPAB_ENUM12 enMaxSupptPrsBandwidthR14 = "
                "\"65541\"\n"
                "                ENUM_OTDOA_PROVIDE_CAPAB_ENUM19 enNumOfRXantennasR14 = \"1\"\n"
                "              ST_ECID_PROVIDE_CAPAB *pEcidProvideCapab\n"
                "                UINT32 OP_Exten = \"0\"\n"
                "                UINT32 OP_Exten001 = \"1\"\n"
                "                ST_ECID_PROVIDE_CAPAB_BIT1 EcidMeasSuppt\n"
                "                  UINT32 n = \"3\"\n"
                "                  UINT8 ucEcidMeasSuppt = \"224\"\n"
                "                ST_ECID_PROVIDE_CAPAB_SEQ3 *pExten001\n"
                "                  UINT32 OP_PeriodRptngR14 = \"0\"\n"
                "                  UINT32 OP_TriggeredRptngR14 = \"0\"\n"
                "                  UINT32 OP_IdleStateForMeasR14 = \"1\"\n"
                "                  ENUM_ECID_PROVIDE_CAPAB_ENUM5 enIdleStateForMeasR14 = "
                "\"0\"\n"),
      std::string::npos)
      << tree;
}

// The cell identity (MCC in decimal, MNC digits in hex) and the EPDU list behind a pointer.
TEST(LppDynamicTree, RequestAssistanceDataWithCellIdentityAndEpdus) {
  // One digit per byte. The three MCC digits sit in a fixed array and are shown as separate
  // decimal entries, while the MNC has a count and a pointer and is shown as one hex string, "00
  // 01 ".
  std::uint8_t mnc[] = {0, 1};
  ST_ECGI_DYN ecgi{};
  ecgi.mcc = {{4, 6, 0}};
  ecgi.mnc = {2, mnc};
  ecgi.cellidentity = 1;
  ST_COMMONIESREQUESTASSISTANCEDATA_DYN common{};
  common.OP_primaryCellID = 1;
  common.primaryCellID = &ecgi;
  char name[] = "oma";
  // Same pairing of count and data pointer as the name field expects, linked by a cast. The count
  // is 3 although the array has 4 chars, so the terminating zero is not part of the name.
  struct {
    std::uint32_t ulCnt;
    std::uint8_t* pucData;
  } epdu_name{3, reinterpret_cast<std::uint8_t*>(name)};
  // The body is raw octets: its count of 3 limits what is read, and the bytes are shown in
  // lower-case hex.
  std::uint8_t body[] = {0x0A, 0xFF, 0x03};
  // The second EPDU stays zeroed to cover the bare case: no name branch, identifier 0, and a body
  // of length 0 over a null pointer, shown as an empty string.
  ST_EPDU_DYN epdus[2]{};
  epdus[0].ePDU_Identifier.ePDU_ID = 7;
  epdus[0].ePDU_Identifier.OP_ePDU_Name = 1;
  epdus[0].ePDU_Identifier.ePDU_Name =
      reinterpret_cast<decltype(epdus[0].ePDU_Identifier.ePDU_Name)>(&epdu_name);
  epdus[0].ePDU_Body = {3, body};
  // The count must not exceed the array it goes with, as it decides how many elements are walked.
  ST_EPDU_SEQUENCE_DYN list{2, epdus};
  ST_REQUESTASSISTANCEDATA_R9_IES_DYN r9{};
  r9.OP_commonIEsRequestAssistanceData = r9.OP_epdu_RequestAssistanceData = 1;
  r9.commonIEsRequestAssistanceData = &common;
  r9.epdu_RequestAssistanceData = &list;
  ST_REQUESTASSISTANCEDATA_DYN_CRITICALEXTENSIONS_C1 c1{};
  c1.u.requestAssistanceData_r9 = &r9;
  ST_REQUESTASSISTANCEDATA_DYN message{};
  message.criticalExtensions.u.c1 = &c1;
  Message m(2);
  m.c1.u.requestAssistanceData = &message;
  // The result runs to the end of the tree, so nothing may follow the last EPDU. The flag lines of
  // the enclosing part come earlier and are not compared here.
  EXPECT_EQ(From(m.Tree(), "ST_COMM_IES_REQ_ASSIST_DATA *p"),
            "ST_COMM_IES_REQ_ASSIST_DATA *pCommIesReqAssistData\n"
            "                UINT32 OP_PrimCellId = \"1\"\n"
            "                UINT32 OP_Exten = \"0\"\n"
            "                ST_ECGI *pPrimCellId\n"
            "                  ST_ECGI_SEQ1 Mcc\n"
            "                    UINT8_ECGI_INT4[3] aucEcgiInt4\n"
            "                      UINT8_ECGI_INT4 [0] = \"4\"\n"
            "                      UINT8_ECGI_INT4 [1] = \"6\"\n"
            "                      UINT8_ECGI_INT4 [2] = \"0\"\n"
            "                  ST_ECGI_SEQ2 Mnc\n"
            "                    UINT32 ulCnt = \"2\"\n"
            "                    UINT8_ECGI_INT5 *pucEcgiInt5 = \"00 01 \"\n"
            "                  UINT32 ulCellidentity = \"1\"\n"
            "              ST_EPDU_SEQ_C *pEpduReqAssistData\n"
            "                UINT32 ulCnt = \"2\"\n"
            "                ST_EPDU_F *pEpdu\n"
            "                  ST_EPDU_F [0]\n"
            "                    ST_EPDU_ID_G EpduId\n"
            "                      UINT32 OP_EpduName = \"1\"\n"
            "                      UINT16 usEpduId = \"7\"\n"
            "                      ST_EPDU_NAME *pEpduName\n"
            "                        UINT32 n = \"3\"\n"
            "                        UINT8 aucEpduName = \"oma\"\n"
            "                    ST_EPDU_BODY EpduBody\n"
            "                      UINT32 n = \"3\"\n"
            "                      UINT8 *pucEpduBody = \"0a ff 03 \"\n"
            "                  ST_EPDU_F [1]\n"
            "                    ST_EPDU_ID_G EpduId\n"
            "                      UINT32 OP_EpduName = \"0\"\n"
            "                      UINT16 usEpduId = \"0\"\n"
            "                    ST_EPDU_BODY EpduBody\n"
            "                      UINT32 n = \"0\"\n"
            "                      UINT8 *pucEpduBody = \"\"\n");
}

// A location message whose common fields hold `estimate`, returned from *pLocationEstimat on.
struct Location {
  // The members form one chain by address, from m through message, c1 and r9 to common. A Location
  // must therefore stay where it was built; a copy would lead back into the source object.
  ST_COMMONIESPROVIDELOCATIONINFORMATION_DYN common{};
  ST_PROVIDELOCATIONINFORMATION_R9_IES_DYN r9{};
  ST_PROVIDELOCATIONINFORMATION_DYN_CRITICALEXTENSIONS_C1 c1{};
  ST_PROVIDELOCATIONINFORMATION_DYN message{};
  Message m{5};

  // The members are already zeroed when this body runs, so the choices left at 0 lead to the r9
  // part, and just the flags and links need setting. The common part starts out empty but present;
  // a test that wants another part clears its flag.
  Location() {
    r9.OP_commonIEsProvideLocationInformation = 1;
    r9.commonIEsProvideLocationInformation = &common;
    c1.u.provideLocationInformation_r9 = &r9;
    message.criticalExtensions.u.c1 = &c1;
    m.c1.u.provideLocationInformation = &message;
  }
};

// The worked example: an ellipsoid point, latitude sign 1, latitude 4194304, longitude -1048576.
TEST(LppDynamicTree, LocationWithEllipsoidPointWorkedExample) {
  // Values are shown as raw integers with no conversion to degrees. The latitude, 4194304 or 2 to
  // the 22nd, has its sign in a field of its own, while the longitude, minus 2 to the 20th,
  // carries its sign and needs a signed leaf.
  ST_ELLIPSOID_POINT_DYN point{1, 4194304, -1048576};
  ST_LOCATIONCOORDINATES_DYN estimate{};
  // The choice is left at 0, which is the ordinal of the ellipsoid point, so the union member set
  // here is the one that is read.
  estimate.u.ellipsoidPoint = &point;
  Location l;
  l.common.OP_locationEstimate = 1;
  l.common.locationEstimate = &estimate;
  // The complete tree is compared from the root on, so this test also fixes the flags of the
  // absent parts and the depth of each level.
  EXPECT_EQ(l.m.Tree(),
            std::string(kBodyHead) +
                "      UINT8 ucChoice = \"5\"\n"
                "      ST_PROVIDE_LOCAT_INFO *pProvideLocatInfo\n"
                "        ST_PROVIDE_LOCAT_INFO_CHO1 CrtclExtens\n"
                "          UINT8 ucChoice = \"0\"\n"
                "          ST_PROVIDE_LOCAT_INFO_CHO2 *pC1\n"
                "            UINT8 ucChoice = \"0\"\n"
                "            ST_PROVIDE_LOCAT_INFO_R9_IES *pProvideLocatInfoR9\n"
                "              UINT32 OP_CommIesProvideLocatInfo = \"1\"\n"
                "              UINT32 OP_AGnssProvideLocatInfo = \"0\"\n"
                "              UINT32 OP_OtdoaProvideLocatInfo = \"0\"\n"
                "              UINT32 OP_EcidProvideLocatInfo = \"0\"\n"
                "              UINT32 OP_EpduProvideLocatInfo = \"0\"\n"
                "              ST_COMM_IES_PROVIDE_LOCAT_INFO *pCommIesProvideLocatInfo\n"
                "                UINT32 OP_LocationEstimat = \"1\"\n"
                "                UINT32 OP_VelocityEstimat = \"0\"\n"
                "                UINT32 OP_LocationErr = \"0\"\n"
                "                UINT32 OP_Exten = \"0\"\n"
                "                UINT32 OP_Exten001 = \"0\"\n"
                "                UINT32 OP_Exten002 = \"0\"\n"
                "                ST_LOCAT_COORDINATES *pLocationEstimat\n"
                "                  UINT8 ucChoice = \"0\"\n"
                "                  ST_ELLIP_POINT *pEllipPoint\n"
                "                    ENUM_ELLIP_POINT_ENUM1 enLatitudeSign = \"1\"\n"
                "                    UINT32 ulDegreesLatitude = \"4194304\"\n"
                "                    INT32 lDegreesLongitude = \"-1048576\"\n");
}

TEST(LppDynamicTree, PolygonShowsItsPointsOrAnEmptyList) {
  // The coordinates include both ends of a signed 24-bit number, -8388608 and 8388607, so lost
  // sign extension or a cut to fewer bits would show.
  ST_POLYGONPOINTS_DYN points[3] = {{0, 1, -8388608}, {1, 2, 3}, {0, 8388607, 8388607}};
  for (std::uint32_t count : {3u, 0u}) {
    SCOPED_TRACE(count);
    // For a count of 0 the pointer is null as well, so walking the list must depend on the count
    // before any element is touched.
    ST_POLYGON_DYN polygon{count, count ? points : nullptr};
    ST_LOCATIONCOORDINATES_DYN estimate{};
    // The choice and the union member must agree: the union holds pointers to different types, and
    // ordinal 3 makes the tree read this one as a polygon.
    estimate.ucChoice = 3;
    estimate.u.polygon = &polygon;
    Location l;
    l.common.OP_locationEstimate = 1;
    l.common.locationEstimate = &estimate;
    std::string expected =
        "ST_POLYGON *pPolygon\n"
        "                    UINT32 ulCnt = \"" +
        std::to_string(count) +
        "\"\n"
        "                    ST_POLYGON_POINTS *pPolygonPoints\n";
    // The count line and the list line are expected in both rounds, and the elements in the round
    // with three points alone. The polygon is the last thing in the tree, so the comparison also
    // shows that nothing follows it.
    if (count == 3)
      expected +=
          "                      ST_POLYGON_POINTS [0]\n"
          "                        ENUM_POLYGON_POINTS_ENUM1 enLatitudeSign = \"0\"\n"
          "                        UINT32 ulDegreesLatitude = \"1\"\n"
          "                        INT32 lDegreesLongitude = \"-8388608\"\n"
          "                      ST_POLYGON_POINTS [1]\n"
          "                        ENUM_POLYGON_POINTS_ENUM1 enLatitudeSign = \"1\"\n"
          "                        UINT32 ulDegreesLatitude = \"2\"\n"
          "                        INT32 lDegreesLongitude = \"3\"\n"
          "                      ST_POLYGON_POINTS [2]\n"
          "                        ENUM_POLYGON_POINTS_ENUM1 enLatitudeSign = \"0\"\n"
          "                        UINT32 ulDegreesLatitude = \"8388607\"\n"
          "                        INT32 lDegreesLongitude = \"8388607\"\n";
    EXPECT_EQ(From(l.m.Tree(), "ST_POLYGON *pPolygon"), expected);
  }
}

// A set flag over a null pointer (damage the decoder never writes) gives an empty branch.
TEST(LppDynamicTree, NullPointerUnderASetFlagGivesAnEmptyBranch) {
  // Location zeroes the common part, so both pointers are null when their flags are set here. Each
  // field's own line must appear with nothing beneath it, and the second one shows that the walk
  // goes on after the first null.
  Location l;
  l.common.OP_locationEstimate = l.common.OP_velocityEstimate = 1;
  EXPECT_EQ(From(l.m.Tree(), "ST_LOCAT_COORDINATES"),
            "ST_LOCAT_COORDINATES *pLocationEstimat\n"
            "                ST_VELOCITY *pVelocityEstimat\n");
}

// OTDOA neighbour measurements with their release-14 fields, additional paths and signed values.
TEST(LppDynamicTree, OtdoaNeighbourMeasurements) {
  ST_OTDOA_MEASQUALITY_DYN path_quality{};
  path_quality.error_Resolution = 3;
  ST_ADDITIONALPATH_R14_DYN path{};
  // A negative value, so that the leaf has to read 16 bits as signed. Read as unsigned, -256 would
  // appear as 65280.
  path.relativeTimeDifference_r14 = -256;
  path.OP_path_Quality_r14 = 1;
  path.path_Quality_r14 = &path_quality;
  ST_ADDITIONALPATHLIST_R14_DYN paths{1, &path};
  // Release-14 fields sit in the second extension group. The first group is left out, so the tree
  // shows OP_Exten as 0 and OP_Exten001 as 1.
  ST_NEIGHBOURMEASUREMENTELEMENT_DYN_GROUP2 r14{};
  r14.OP_delta_rstd_r14 = r14.OP_additionalPathsNeighbour_r14 = 1;
  r14.delta_rstd_r14 = 5;
  r14.additionalPathsNeighbour_r14 = &paths;
  ST_NEIGHBOURMEASUREMENTELEMENT_DYN neighbours[2]{};
  neighbours[0].physCellIdNeighbour = 503;
  neighbours[0].rstd = 12711;
  neighbours[0].rstd_Quality.error_Value = 2;
  neighbours[0].OP_group2 = 1;
  neighbours[0].group2 = &r14;
  // The second neighbour mainly marks where the first one ends; its own content is not compared.
  neighbours[1].physCellIdNeighbour = 1;
  ST_OTDOA_SIGNALMEASUREMENTINFORMATION_DYN signal{};
  signal.systemFrameNumber = 1023;
  signal.physCellIdRef = 7;
  // The list is held in the struct itself and has no presence flag, so its line has no asterisk
  // and its count is read even for an empty list.
  signal.neighbourMeasurementList = {2, neighbours};
  ST_OTDOA_PROVIDELOCATIONINFORMATION_DYN otdoa{};
  otdoa.OP_otdoaSignalMeasurementInformation = 1;
  otdoa.otdoaSignalMeasurementInformation = &signal;
  Location l;
  // The constructor switched the common part on. Clearing the flag is enough to hide it, though
  // its pointer stays set, and the OTDOA part takes its place.
  l.r9.OP_commonIEsProvideLocationInformation = 0;
  l.r9.OP_otdoa_ProvideLocationInformation = 1;
  l.r9.otdoa_ProvideLocationInformation = &otdoa;
  const std::string tree = From(l.m.Tree(), "ST_OTDOA_SIGNAL_MEAS_INFO *p");
  // The cut falls just before the text of element [1], after that line's indentation. This is why
  // the expected string ends in spaces with no newline.
  EXPECT_EQ(tree.substr(0, tree.find("ST_NEIGHB_MEAS_ELEMENT [1]")),
            "ST_OTDOA_SIGNAL_MEAS_INFO *pOtdoaSignalMeasInfo\n"
            "                  UINT32 OP_CellGlobalIdRef = \"0\"\n"
            "                  UINT32 OP_EarfcnRef = \"0\"\n"
            "                  UINT32 OP_RefQual = \"0\"\n"
            "                  UINT32 OP_Exten = \"0\"\n"
            "                  UINT32 OP_Exten001 = \"0\"\n"
            "                  UINT16 usSysFrameNum = \"1023\"\n"
            "                  UINT16 usPhysCellIdRef = \"7\"\n"
            "                  ST_NEIGHB_MEAS_LIST NeighbMeasList\n"
            "                    UINT32 ulCnt = \"2\"\n"
            "                    ST_NEIGHB_MEAS_ELEMENT *pNeighbMeasElement\n"
            "                      ST_NEIGHB_MEAS_ELEMENT [0]\n"
            "                        UINT32 OP_CellGlobalIdNeighb = \"0\"\n"
            "                        UINT32 OP_EarfcnNeighb = \"0\"\n"
            "                        UINT32 OP_Exten = \"0\"\n"
            "                        UINT32 OP_Exten001 = \"1\"\n"
            "                        UINT16 usPhysCellIdNeighb = \"503\"\n"
            "                        UINT16 usRstd = \"12711\"\n"
            "                        ST_OTDOA_MEAS_QUAL RstdQual\n"
            "                          UINT32 OP_ErrNumSamples = \"0\"\n"
            "                          UINT8 ucErrResolution = \"0\"\n"
            "                          UINT8 ucErrVal = \"2\"\n"
            "                        ST_NEIGHB_MEAS_ELEMENT_SEQ2 *pExten001\n"
            "                          UINT32 OP_TpIdNeighbR14 = \"0\"\n"
            "                          UINT32 OP_PrsIdNeighbR14 = \"0\"\n"
            "                          UINT32 OP_DeltaRstdR14 = \"1\"\n"
            "                          UINT32 OP_AddPathsNeighbR14 = \"1\"\n"
            "                          UINT32 OP_NprsIdNeighbR14 = \"0\"\n"
            "                          UINT32 OP_CarrFreqOffsetNbNeighbR14 = \"0\"\n"
            "                          UINT16 ucDeltaRstdR14 = \"5\"\n"
            "                          ST_ADD_PATH_LIST_R14 *pAddPathsNeighbR14\n"
            "                            UINT32 ulCnt = \"1\"\n"
            "                            ST_ADD_PATH_R14 *pAddPathR14\n"
            "                              ST_ADD_PATH_R14 [0]\n"
            "                                UINT32 OP_PathQualR14 = \"1\"\n"
            "                                INT16 sRelativeTimeDiffR14 = \"-256\"\n"
            "                                ST_OTDOA_MEAS_QUAL *pPathQualR14\n"
            "                                  UINT32 OP_ErrNumSamples = \"0\"\n"
            "                                  UINT8 ucErrResolution = \"3\"\n"
            "                                  UINT8 ucErrVal = \"0\"\n"
            "                      ");
}

// An E-CID measured cell with the signed release-14 results and a UTRA identity.
TEST(LppDynamicTree, EcidResultsShowSignedAndUnsignedValues) {
  ST_MEASUREDRESULTSELEMENT_DYN_GROUP3 v1470{};
  v1470.OP_rsrp_Result_v1470 = 1;
  // Signed 8-bit result. Read as unsigned it would be 256 - 17 = 239, so the type and the value
  // both matter in the check below.
  v1470.rsrp_Result_v1470 = -17;
  std::uint8_t mnc[] = {0, 1};
  ST_CELLGLOBALIDEUTRA_ANDUTRA_DYN cell{};
  cell.plmn_Identity.mcc = {{4, 6, 0}};
  cell.plmn_Identity.mnc = {2, mnc};
  // Ordinal 1 selects the UTRA identity, so it must be set along with the utra member of the
  // union.
  cell.cellIdentity.ucChoice = 1;
  // The top bit is set, so the value must be read as unsigned: 2147483648 + 1 = 2147483649.
  cell.cellIdentity.u.utra = 0x80000001u;
  ST_MEASUREDRESULTSELEMENT_DYN result{};
  result.OP_cellGlobalId = result.OP_rsrp_Result = result.OP_group3 = 1;
  result.cellGlobalId = &cell;
  // The opposite case to the signed result: 0xFF must be shown as 255 and not as -1.
  result.rsrp_Result = 0xFF;
  result.group3 = &v1470;
  ST_ECID_SIGNALMEASUREMENTINFORMATION_DYN signal{};
  signal.measuredResultsList = {1, &result};
  ST_ECID_PROVIDELOCATIONINFORMATION_DYN ecid{};
  ecid.OP_ecid_SignalMeasurementInformation = 1;
  ecid.ecid_SignalMeasurementInformation = &signal;
  Location l;
  l.r9.OP_commonIEsProvideLocationInformation = 0;
  l.r9.OP_ecid_ProvideLocationInformation = 1;
  l.r9.ecid_ProvideLocationInformation = &ecid;
  const std::string tree = l.m.Tree();
  // These pieces are searched one by one, so their order is not checked. The ones that span
  // several lines keep the indentation of the later lines, which fixes how the digits nest under
  // the MCC and where the MNC digits follow their count.
  for (const char* line : {
           "ST_CELL_GLOBAL_ID_EUTRA_AND_UTRA_SEQ3 Mcc\n"
           "                              UINT8_CELL_GLOBAL_ID_EUTRA_AND_UTRA_INT7[3] "
           "aucCellGlobalIdEutraAndUtraInt7\n"
           "                                UINT8_CELL_GLOBAL_ID_EUTRA_AND_UTRA_INT7 [0] = \"4\"\n",
           "UINT32 n = \"2\"\n                              "
           "UINT8_CELL_GLOBAL_ID_EUTRA_AND_UTRA_INT8 "
           "*pucCellGlobalIdEutraAndUtraInt8 = \"00 01 \"\n",
           "UINT32 ulUtra = \"2147483649\"\n",
           "UINT8 ucRsrpResult = \"255\"\n",
           "INT8 cRsrpResultV1470 = \"-17\"\n",
       })
    EXPECT_NE(tree.find(line), std::string::npos) << line << tree;
}

// An assistance-data message whose OTDOA part is `otdoa`, returned from *pOtdoaProvideAssistData.
std::string AssistanceTree(ST_OTDOA_PROVIDEASSISTANCEDATA_DYN& otdoa) {
  // The enclosing structs live just for this call, which is enough because the result is a string
  // of its own. `otdoa` is taken by reference and read anew each time, so a caller can change what
  // it points to and ask for another tree.
  ST_PROVIDEASSISTANCEDATA_R9_IES_DYN r9{};
  r9.OP_otdoa_ProvideAssistanceData = 1;
  r9.otdoa_ProvideAssistanceData = &otdoa;
  ST_PROVIDEASSISTANCEDATA_DYN_CRITICALEXTENSIONS_C1 c1{};
  c1.u.provideAssistanceData_r9 = &r9;
  ST_PROVIDEASSISTANCEDATA_DYN message{};
  message.criticalExtensions.u.c1 = &c1;
  Message m(3);
  m.c1.u.provideAssistanceData = &message;
  return From(m.Tree(), "ST_OTDOA_PROVIDE_ASSIST_DATA *p");
}

// Frequency layers, each a list of cells lying in the layer array.
TEST(LppDynamicTree, OtdoaNeighbourCellsByFrequencyLayer) {
  // Fields not set here are zero, so the optional parts of both cells are absent and the plain
  // fields follow directly after the flags.
  ST_OTDOA_NEIGHBOURCELLINFOELEMENT_DYN cells[2]{};
  cells[0].physCellId = 11;
  cells[0].expectedRSTD = 8192;
  cells[0].expectedRSTD_Uncertainty = 1023;
  cells[1].physCellId = 12;
  // Layer 0 owns two cells and layer 1 none, with a null pointer. The inner counts are separate
  // from the count of 2 in the list, so a mix-up of the two levels would show.
  ST_OTDOA_NEIGHBOURFREQINFO_DYN layers[2] = {{2, cells}, {0, nullptr}};
  ST_OTDOA_NEIGHBOURCELLINFOLIST_DYN list{2, layers};
  ST_OTDOA_PROVIDEASSISTANCEDATA_DYN otdoa{};
  otdoa.OP_otdoa_NeighbourCellInfo = 1;
  otdoa.otdoa_NeighbourCellInfo = &list;
  const std::string tree = AssistanceTree(otdoa);
  // Text from the second cell on, so the check for cell id 12 cannot be met by anything in the
  // first cell.
  const std::string cell1 = From(tree, "ST_OTDOA_NEIGHB_CELL_INFO_ELEMENT [1]");
  // The cut is made before the first flag of cell [0], which leaves that line's indentation at the
  // end of the expected text.
  EXPECT_EQ(tree.substr(0, tree.find("UINT32 OP_CellGlobalId")),
            "ST_OTDOA_PROVIDE_ASSIST_DATA *pOtdoaProvideAssistData\n"
            "                UINT32 OP_OtdoaRefCellInfo = \"0\"\n"
            "                UINT32 OP_OtdoaNeighbCellInfo = \"1\"\n"
            "                UINT32 OP_OtdoaErr = \"0\"\n"
            "                UINT32 OP_Exten = \"0\"\n"
            "                ST_OTDOA_NEIGHB_CELL_INFO_LIST *pOtdoaNeighbCellInfo\n"
            "                  UINT32 ulCnt = \"2\"\n"
            "                  ST_OTDOA_NEIGHB_FREQ_INFO *pOtdoaNeighbFreqInfo\n"
            "                    ST_OTDOA_NEIGHB_FREQ_INFO [0]\n"
            "                      UINT32 ulCnt = \"2\"\n"
            "                      ST_OTDOA_NEIGHB_CELL_INFO_ELEMENT *pOtdoaNeighbCellInfoElement\n"
            "                        ST_OTDOA_NEIGHB_CELL_INFO_ELEMENT [0]\n"
            "                          ");
  // The block runs from the last flag of cell [0] straight to the line of cell [1], which shows
  // that the first cell ends with its uncertainty and has no extension branches.
  EXPECT_NE(tree.find("UINT32 OP_Exten001 = \"0\"\n"
                      "                          UINT16 usPhysCellId = \"11\"\n"
                      "                          UINT16 usExpectedRstd = \"8192\"\n"
                      "                          UINT16 usExpectedRstdUncertn = \"1023\"\n"
                      "                        ST_OTDOA_NEIGHB_CELL_INFO_ELEMENT [1]\n"),
            std::string::npos)
      << tree;
  EXPECT_NE(cell1.find("UINT16 usPhysCellId = \"12\"\n"), std::string::npos);
  // The empty layer still gets its own element line, its count of 0 and the line of its cell list.
  EXPECT_NE(tree.find("                    ST_OTDOA_NEIGHB_FREQ_INFO [1]\n"
                      "                      UINT32 ulCnt = \"0\"\n"
                      "                      ST_OTDOA_NEIGHB_CELL_INFO_ELEMENT "
                      "*pOtdoaNeighbCellInfoElement\n"),
            std::string::npos)
      << tree;
}

// The muting pattern: up to 32 bits an integer leaf, longer a whole byte array behind a pointer.
TEST(LppDynamicTree, ReferenceCellMutingPatterns) {
  std::uint8_t pattern[128];
  // Distinct values make a swapped or repeated byte visible. The largest is 127 * 2 = 254, which
  // still fits in a byte. The 128 bytes hold 1024 bits.
  for (int i = 0; i < 128; ++i) pattern[i] = static_cast<std::uint8_t>(i * 2);
  ST_PRS_INFO_DYN_PRS_MUTINGINFO_R9 muting{};
  ST_PRS_INFO_DYN prs{};
  prs.prs_ConfigurationIndex = 4095;
  prs.OP_prs_MutingInfo_r9 = 1;
  prs.prs_MutingInfo_r9 = &muting;
  ST_OTDOA_REFERENCECELLINFO_DYN reference{};
  reference.physCellId = 5;
  reference.OP_prsInfo = 1;
  reference.prsInfo = &prs;
  ST_OTDOA_PROVIDEASSISTANCEDATA_DYN otdoa{};
  otdoa.OP_otdoa_ReferenceCellInfo = 1;
  otdoa.otdoa_ReferenceCellInfo = &reference;

  muting.ucChoice = 9;
  // The union holds a pointer to the whole array of 128 bytes, so the address of the array is
  // stored and no count goes with it. The length is part of the type.
  muting.u.po1024_v1420 = &pattern;
  std::string expected =
      "ST_PRS_INFO_CHO3 *pPrsMutingInfoR9\n"
      "                      UINT8 ucChoice = \"9\"\n"
      "                      ST_PRS_INFO_BIT14 *pPo1024V1420\n"
      "                        UINT8[128] aucPo1024V1420\n";
  // The expected lines follow the same rule as the data, from [0] = 0 to [127] = 254, so the two
  // loops must be changed together.
  for (int i = 0; i < 128; ++i)
    expected += "                          UINT8 [" + std::to_string(i) + "] = \"" +
                std::to_string(i * 2) + "\"\n";
  EXPECT_EQ(From(AssistanceTree(otdoa), "ST_PRS_INFO_CHO3"), expected);

  // Ordinals 0, 3 and 4 keep their bits in the union itself, as 8, 16 and 32-bit leaves. The
  // all-ones values need the full width of the leaf: 65535 and 4294967295. Ordinal 10 is one past
  // the longest pattern and must give the choice line alone.
  const struct {
    std::uint8_t ordinal;
    std::uint32_t value;
    const char* leaf;
  } cases[] = {{0, 2, "UINT8 ucPo2R9 = \"2\""},
               {3, 0xFFFF, "UINT16 usPo16R9 = \"65535\""},
               {4, 0xFFFFFFFF, "UINT32 ulPo32V1420 = \"4294967295\""},
               {10, 0, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ordinal);
    // The struct is cleared in place, so prs still points to it and the tree built next sees the
    // new case. Clearing also removes the array pointer or value left by the case before.
    muting = {};
    muting.ucChoice = c.ordinal;
    // The value goes in through the member that the ordinal selects, because the alternatives
    // differ in width. For ordinal 10 none is written, as no leaf is expected.
    if (c.ordinal == 0) muting.u.po2_r9 = static_cast<std::uint8_t>(c.value);
    if (c.ordinal == 3) muting.u.po16_r9 = static_cast<std::uint16_t>(c.value);
    if (c.ordinal == 4) muting.u.po32_v1420 = c.value;
    EXPECT_EQ(From(AssistanceTree(otdoa), "ST_PRS_INFO_CHO3"),
              "ST_PRS_INFO_CHO3 *pPrsMutingInfoR9\n"
              "                      UINT8 ucChoice = \"" +
                  std::to_string(c.ordinal) + "\"\n" +
                  (*c.leaf ? "                      " + std::string(c.leaf) + "\n" : ""));
  }
}

// NB-IoT cells: the NPRS muting leaves all carry the 16-bit type text.
TEST(LppDynamicTree, NbIotNeighbourCellWithNprsMuting) {
  ST_NPRS_INFO_R14_DYN_PARTA_R14_NPRS_MUTINGINFOA_R14 muting{};
  muting.ucChoice = 2;
  // 0xA5 is 165. The value is stored in an 8-bit alternative, yet the tree gives its type as
  // UINT16; the expected text below depends on that.
  muting.u.po8_r14 = 0xA5;
  ST_NPRS_INFO_R14_DYN_PARTA_R14 part_a{};
  // Ten bits set give 1023. The choice is left at 0, which selects the 10-subframe pattern.
  part_a.nprsBitmap_r14.u.subframePattern10_r14 = 0x3FF;
  part_a.OP_nprs_MutingInfoA_r14 = 1;
  part_a.nprs_MutingInfoA_r14 = &muting;
  ST_NPRS_INFO_R14_DYN nprs{};
  nprs.OP_partA_r14 = 1;
  nprs.partA_r14 = &part_a;
  // Lists of one are used on both levels: the cell points to a list of NPRS entries, and the cell
  // itself is an entry in the list of neighbour cells.
  ST_PRS_INFO_NB_R14_DYN nprs_list{1, &nprs};
  ST_OTDOA_NEIGHBOURCELLINFONB_R14_DYN cell{};
  cell.OP_nprsInfo_r14 = 1;
  cell.nprsInfo_r14 = &nprs_list;
  ST_OTDOA_NEIGHBOURCELLINFOLISTNB_R14_DYN cells{1, &cell};
  ST_OTDOA_PROVIDEASSISTANCEDATA_DYN_GROUP1 nb{};
  nb.OP_otdoa_NeighbourCellInfoNB_r14 = 1;
  nb.otdoa_NeighbourCellInfoNB_r14 = &cells;
  ST_OTDOA_PROVIDEASSISTANCEDATA_DYN otdoa{};
  otdoa.OP_group1 = 1;
  otdoa.group1 = &nb;
  const std::string tree = AssistanceTree(otdoa);
  // The list and the element pointer inside it have the same field name,
  // pOtdoaNeighbCellInfoNbR14, one level apart. The type text and the indentation are what
  // distinguish them.
  EXPECT_NE(tree.find("ST_OTDOA_NEIGHB_CELL_INFO_LIST_NB_R14 *pOtdoaNeighbCellInfoNbR14\n"
                      "                    UINT32 ulCnt = \"1\"\n"
                      "                    ST_OTDOA_NEIGHB_CELL_INFO_NB_R14 "
                      "*pOtdoaNeighbCellInfoNbR14\n"),
            std::string::npos)
      << tree;
  // The bitmap is held in place and has no flag, so its line has no asterisk; the muting
  // information is optional and behind a pointer. The muting leaf must be the last line of the
  // tree.
  EXPECT_EQ(From(tree, "ST_NPRS_INFO_R14_SEQ2"),
            "ST_NPRS_INFO_R14_SEQ2 *pPartAR14\n"
            "                                UINT32 OP_NprsMutingInfoAR14 = \"1\"\n"
            "                                ST_NPRS_INFO_R14_CHO4 NprsBitmapR14\n"
            "                                  UINT8 ucChoice = \"0\"\n"
            "                                  UINT16 usSubframePattern10R14 = \"1023\"\n"
            "                                ST_NPRS_INFO_R14_CHO5 *pNprsMutingInfoAR14\n"
            "                                  UINT8 ucChoice = \"2\"\n"
            "                                  UINT16 ucPo8R14 = \"165\"\n");
}

// Octets encoded by Erlang's asn1 from TS 36.355 (sigunpack/tests/data/library_encodings.txt):
// provideLocationInformation with E-CID results, the values make_library_encodings.sh gave.
TEST(LppDynamicTree, DecodedProvideLocationInformation) {
  const std::string tree =
      testing::DecodedPositioningTree(testing::kLibraryEncodings, "provide_location");
  // The lines are looked up independently, so this loop does not show which measured cell a value
  // belongs to. 65535 is the largest value a 16-bit leaf can show.
  for (const char* line : {
           "ENUM_INITIATOR enInitiator = \"1\"\n",
           "UINT8 ucTransactionNum = \"9\"\n",
           "UINT8 bEndTrans = \"1\"\n",
           "UINT8 ucAckInd = \"17\"\n",
           "UINT16 usPhysCellId = \"301\"\n",
           "UINT16 usArfcnEutra = \"6300\"\n",
           "UINT8 ucRsrpResult = \"55\"\n",
           "UINT16 usArfcnEutra = \"65535\"\n",
           "UINT8 ucRsrqResult = \"34\"\n",
           "UINT16 usPhysCellId = \"503\"\n",
       })
    EXPECT_NE(tree.find(line), std::string::npos) << line << tree;
  // The count follows directly after the list line, so the 2 belongs to the measured results and
  // not to another list in the message.
  EXPECT_NE(tree.find("ST_MEAS_RESULT_LIST MeasResultList\n"
                      "                    UINT32 ulCnt = \"2\"\n"),
            std::string::npos)
      << tree;
  // A second message, this time with an A-GNSS part. That part has no structure in the tree: a
  // NULL_TYPE leaf stands where its content would be.
  const std::string gnss =
      testing::DecodedPositioningTree(testing::kLibraryEncodings, "provide_location_gnss");
  EXPECT_NE(gnss.find("NULL_TYPE AGnssProvideLocatInfo = \"0\"\n"), std::string::npos) << gnss;
}

}  // namespace
}  // namespace qn::ethergram
