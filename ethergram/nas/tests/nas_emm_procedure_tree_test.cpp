// Detach, service, GUTI reallocation and authentication trees: octets through the NAS codec and
// the library as the viewer links it, compared whole with golden text written from the octets;
// release-dependent members and the elements' bounds from hand-filled structures.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/tests/air_struct_tree_text.h"
#include "ethergram/nas/tests/nas_tree_test_support.h"
#include "tracelens/capture/nas/nas_structs.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram {
namespace {

using nas::test::DecodedRoot;
using nas::test::StructureRoot;
using qn::ethergram::testing::TreeText;
using qn::nas::test::kDl;
using qn::nas::test::kUl;

// Blocks that several trees share, as they stand under the root.
constexpr char kBearerStatusEbi5[] = R"(  ST_EPS_BEARER_CONTEXT_STA_IE EpsBearerContextSta
    UINT8 ucIei = "87"
    UINT8 ucLen = "2"
    UINT8 b1Ebi0 = "0"
    UINT8 b1Ebi1 = "0"
    UINT8 b1Ebi2 = "0"
    UINT8 b1Ebi3 = "0"
    UINT8 b1Ebi4 = "0"
    UINT8 b1Ebi5 = "1"
    UINT8 b1Ebi6 = "0"
    UINT8 b1Ebi7 = "0"
    UINT8 b1Ebi8 = "0"
    UINT8 b1Ebi9 = "0"
    UINT8 b1Ebi10 = "0"
    UINT8 b1Ebi11 = "0"
    UINT8 b1Ebi12 = "0"
    UINT8 b1Ebi13 = "0"
    UINT8 b1Ebi14 = "0"
    UINT8 b1Ebi15 = "0"
)";
// What stands in the tree when the message has no bearer status: the element is still shown, with
// identifier, length and bits all zero. The text starts with its indentation and ends with a line
// break, so that it can be joined directly behind a head block.
constexpr char kBearerStatusAbsent[] = R"(  ST_EPS_BEARER_CONTEXT_STA_IE EpsBearerContextSta
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8 b1Ebi0 = "0"
    UINT8 b1Ebi1 = "0"
    UINT8 b1Ebi2 = "0"
    UINT8 b1Ebi3 = "0"
    UINT8 b1Ebi4 = "0"
    UINT8 b1Ebi5 = "0"
    UINT8 b1Ebi6 = "0"
    UINT8 b1Ebi7 = "0"
    UINT8 b1Ebi8 = "0"
    UINT8 b1Ebi9 = "0"
    UINT8 b1Ebi10 = "0"
    UINT8 b1Ebi11 = "0"
    UINT8 b1Ebi12 = "0"
    UINT8 b1Ebi13 = "0"
    UINT8 b1Ebi14 = "0"
    UINT8 b1Ebi15 = "0"
)";
// From the single octet d1: the low bit is the flag and the high half, 13, the identifier.
constexpr char kLowPriority[] = R"(  ST_DEVICE_PROPERTIES_IE DeviceProperties
    UINT8 b1LowPriority = "1"
    UINT8 b4Iei = "13"
)";
// The same element when the message does not carry its octet: both leaves stay, at zero.
constexpr char kNoDeviceProperties[] = R"(  ST_DEVICE_PROPERTIES_IE DeviceProperties
    UINT8 b1LowPriority = "0"
    UINT8 b4Iei = "0"
)";

// Network's request: detach type 1 (re-attach required), EMM cause 8.
constexpr char kDetachRequestTerFull[] = R"(ST_LTE_DETACH_REQUEST_TER
  ST_LTE_DETACH_REQUEST_TER_SUB_MV DetachReqTerMsgSubMV
    UINT8 b4ProtDiscriminator = "7"
    UINT8 b4SecurHeadType = "0"
    UINT8 ucMsgType = "69"
    UINT8 b4DetachType = "1"
  ST_EMM_CAUSE_IE EmmCause
    UINT8 ucIei = "83"
    UINT8 ucCauseValue = "8"
)";
// Octet 0x0b: the spare bit 3 belongs to the shown field.
constexpr char kDetachRequestTerMinimal[] = R"(ST_LTE_DETACH_REQUEST_TER
  ST_LTE_DETACH_REQUEST_TER_SUB_MV DetachReqTerMsgSubMV
    UINT8 b4ProtDiscriminator = "7"
    UINT8 b4SecurHeadType = "0"
    UINT8 ucMsgType = "69"
    UINT8 b4DetachType = "11"
  ST_EMM_CAUSE_IE EmmCause
    UINT8 ucIei = "0"
    UINT8 ucCauseValue = "0"
)";

// UE's request, octet 0x79: EPS detach, switch off, no key (KSI 7), native context; a GUTI.
constexpr char kDetachRequestOriGuti[] = R"(ST_LTE_DETACH_REQUEST_ORI
  ST_LTE_DETACH_REQUEST_ORI_SUB_MV DetachReqOriMsgSubMV
    UINT8 b4ProtDiscriminator = "7"
    UINT8 b4SecurHeadType = "0"
    UINT8 ucMsgType = "69"
    UINT8 b3DetachType = "1"
    UINT8 b1SwitchOff = "1"
    UINT8 b3NasKeySetIdentifier = "7"
    UINT8 b1Tsc = "0"
  ST_EPS_MOBILE_IDENTITY_LV EpsMobileIdentity
    ST_LTE_EPS_MOBILE_ID_GUTI_LV Guti
      UINT8 ucLen = "11"
      UINT8 b3TypeOfId = "6"
      UINT8 b1OddEvenIndic = "0"
      UINT8 b4Const = "15"
      UINT8 b4MccD1 = "0"
      UINT8 b4MccD2 = "0"
      UINT8 b4MccD3 = "1"
      UINT8 b4MncD3 = "15"
      UINT8 b4MncD1 = "0"
      UINT8 b4MncD2 = "1"
      UINT8 ucMmeGroupId[2]
        UINT8 [0] = "128"
        UINT8 [1] = "1"
      UINT8 ucMmeCode = "1"
      UINT8[4] aucMTmsi
        UINT8 [0] = "35"
        UINT8 [1] = "69"
        UINT8 [2] = "103"
        UINT8 [3] = "137"
)";
// An IMSI 262 000 123 456 789 (odd count of digits), octet 0x01.
constexpr char kDetachRequestOriImsi[] = R"(ST_LTE_DETACH_REQUEST_ORI
  ST_LTE_DETACH_REQUEST_ORI_SUB_MV DetachReqOriMsgSubMV
    UINT8 b4ProtDiscriminator = "7"
    UINT8 b4SecurHeadType = "0"
    UINT8 ucMsgType = "69"
    UINT8 b3DetachType = "1"
    UINT8 b1SwitchOff = "0"
    UINT8 b3NasKeySetIdentifier = "0"
    UINT8 b1Tsc = "0"
  ST_EPS_MOBILE_IDENTITY_LV EpsMobileIdentity
    ST_LTE_EPS_MOBILE_ID_IMSI_LV Imsi
      UINT8 ucLen = "8"
      UINT8 b3TypeOfId = "1"
      UINT8 b1OddEvenIndic = "1"
      UINT8 b4D1 = "2"
      UINT8[7] aucDigit
        UINT8 [0] = "38"
        UINT8 [1] = "0"
        UINT8 [2] = "16"
        UINT8 [3] = "50"
        UINT8 [4] = "84"
        UINT8 [5] = "118"
        UINT8 [6] = "152"
)";

// Octet 0xa1: service type 1, KSI 2, mapped context; the M-TMSI 11 22 33 44.
constexpr char kExtendedServiceRequestHead[] = R"(ST_LTE_EXTENDED_SERVICE_REQ
  ST_LTE_EXTENDED_SERVICE_REQ_MV ExtServiceReqMV
    ST_LTE_MSG_HEADER MsgHeader
      UINT8 b4ProtDiscriminator = "7"
      UINT8 b4SecurHeadType = "0"
      UINT8 ucMsgType = "76"
    UINT8 b4ServiceType = "1"
    UINT8 b3NasKeySetIdentifier = "2"
    UINT8 b1Tsc = "1"
  ST_MOBILE_ID_LV MTmsi
    UINT8 ucLen = "5"
    ST_MOBILE_ID_STRUCT SumoBileIdStruct
      ST_MOBILE_ID_TMSI Tmsi
        UINT8 b3TypeOfIdentity = "4"
        UINT8 b1OddOrEvenIndication = "0"
        UINT8 b4AllOne = "15"
        UINT8[8] aucDigit
          UINT8 aucDigit[0] = "17"
          UINT8 aucDigit[1] = "34"
          UINT8 aucDigit[2] = "51"
          UINT8 aucDigit[3] = "68"
          UINT8 aucDigit[4] = "0"
          UINT8 aucDigit[5] = "0"
          UINT8 aucDigit[6] = "0"
          UINT8 aucDigit[7] = "0"
)";

// Octet 0x0a: control plane service type 2 ("mobile originating request", TS 24.301 9.9.3.47)
// with the active flag in bit 3.
constexpr char kCtrlPlaneServiceRequestHead[] = R"(ST_LTE_CTRL_PLANE_SERV_REQ
  ST_LTE_CTRL_PLANE_SERV_SUB_MV CtrlPlaneServSubMV
    ST_LTE_MSG_HEADER MsgHeader
      UINT8 b4ProtDiscriminator = "7"
      UINT8 b4SecurHeadType = "0"
      UINT8 ucMsgType = "77"
    UINT8 b4ServiceType = "2"
    UINT8 b1Activeflag = "1"
    UINT8 b3NasKeySetIdentifier = "0"
    UINT8 b1Tsc = "0"
)";
// From 78 00 03 52 01 c1. The length takes two octets here, so it is shown as a UINT16, and the
// contents are written as two hex digits and a space for each byte, the last one included.
constexpr char kEsmMsgContainer[] = R"(  ST_ESM_MSG_CONTAINER_IE EsmMsgContainer
    UINT8 ucIei = "120"
    UINT16 usLen = "3"
    UINT8* pucEsmMsgContainerContents = "52 01 c1 "
)";
// Without the element the contents leaf is still present, with empty text.
constexpr char kNoEsmMsgContainer[] = R"(  ST_ESM_MSG_CONTAINER_IE EsmMsgContainer
    UINT8 ucIei = "0"
    UINT16 usLen = "0"
    UINT8* pucEsmMsgContainerContents = ""
)";
// From 67 03 01 ab 00, with a length of one octet. The final 00 must appear, which shows that the
// length and not a zero byte ends the text.
constexpr char kNasMsgContainer[] = R"(  ST_NAS_MSG_CONTAINER_IE NasMsgContainer
    UINT8 ucIei = "103"
    UINT8 ucLen = "3"
    UINT8* pucNasMsgContainerContents = "01 ab 00 "
)";

// Cause 9, T3442 (TV), T3346 and T3448 (TLV), each one unit 1 (minutes).
constexpr char kServiceRejectHead[] = R"(ST_LTE_SERV_REJECT
  ST_LTE_SERV_REJECT_SUB_V SjIeTypeMsgSubMV
    ST_LTE_MSG_HEADER MsgHeader
      UINT8 b4ProtDiscriminator = "7"
      UINT8 b4SecurHeadType = "0"
      UINT8 ucMsgType = "78"
)";
// Starts four spaces in because the cause is the last leaf of the branch that the head block
// opens. The timer octets 21, 22 and 23 each have 1 in the high three bits, the unit, and 1, 2 and
// 3 in the low five, the value.
constexpr char kServiceRejectFull[] = R"(    UINT8 ucEmmCause = "9"
  ST_GPRS_TIMER_IE T3442Value
    UINT8 ucIei = "91"
    UINT8 b5TimerValue = "1"
    UINT8 b3Unit = "1"
  ST_GPRS_TIMER2_IE T3346Value
    UINT8 ucIei = "95"
    UINT8 ucLen = "1"
    UINT8 b5TimerValue = "2"
    UINT8 b3Unit = "1"
  ST_GPRS_TIMER2_IE T3448Value
    UINT8 ucIei = "107"
    UINT8 ucLen = "1"
    UINT8 b5TimerValue = "3"
    UINT8 b3Unit = "1"
)";
// The tree of 07 4e 0a under Release 13. The two timers missing from the message show as zeros,
// whereas T3448Value has no branch at all, since that member depends on the release and not on the
// message.
constexpr char kServiceRejectMinimal[] = R"(    UINT8 ucEmmCause = "10"
  ST_GPRS_TIMER_IE T3442Value
    UINT8 ucIei = "0"
    UINT8 b5TimerValue = "0"
    UINT8 b3Unit = "0"
  ST_GPRS_TIMER2_IE T3346Value
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8 b5TimerValue = "0"
    UINT8 b3Unit = "0"
)";

// The header two levels down.
constexpr char kServiceAcceptHead[] = R"(ST_LTE_SERV_ACCEPT
  ST_LTE_SERV_ACCEPT_SUB_V BcsMsgSubMV
    ST_LTE_MSG_HEADER MsgHeader
      UINT8 b4ProtDiscriminator = "7"
      UINT8 b4SecurHeadType = "0"
      UINT8 ucMsgType = "79"
)";
// From 6b 01 23: 0x6b is 107, and 0x23 splits into unit 1 and value 3. It is expected only in the
// tree dumped under Release 14.
constexpr char kT3448ThreeMinutes[] = R"(  ST_GPRS_TIMER2_IE T3448Value
    UINT8 ucIei = "107"
    UINT8 ucLen = "1"
    UINT8 b5TimerValue = "3"
    UINT8 b3Unit = "1"
)";

// Octet 0x0e: KSI 6 in the low half, mapped context in bit 3; RAND ff 01 .. 0f; AUTN f0 .. ff.
constexpr char kAuthenticationRequest[] = R"(ST_LTE_AUTHENTICATION_REQUEST
  ST_LTE_AUTHENTICATION_REQUEST_SUB_MV AuthenticationrMsgSubMV
    UINT8 b4ProtDiscriminator = "7"
    UINT8 b4SecurHeadType = "0"
    UINT8 ucMsgType = "82"
    UINT8 b3NasKeySetIdentifier = "6"
    UINT8 b1Tsc = "1"
    UINT8[16] aucRandValue
      UINT8 [0] = "255"
      UINT8 [1] = "1"
      UINT8 [2] = "2"
      UINT8 [3] = "3"
      UINT8 [4] = "4"
      UINT8 [5] = "5"
      UINT8 [6] = "6"
      UINT8 [7] = "7"
      UINT8 [8] = "8"
      UINT8 [9] = "9"
      UINT8 [10] = "10"
      UINT8 [11] = "11"
      UINT8 [12] = "12"
      UINT8 [13] = "13"
      UINT8 [14] = "14"
      UINT8 [15] = "15"
  ST_AUTH_PARAMETER_AUTN_IE AuthParameterAutn
    UINT8 ucLen = "16"
    UINT8[6] aucSqnXorAk
      UINT8 [0] = "240"
      UINT8 [1] = "241"
      UINT8 [2] = "242"
      UINT8 [3] = "243"
      UINT8 [4] = "244"
      UINT8 [5] = "245"
    UINT8 ucMsbAmf = "246"
    UINT8 ucLsbAmf = "247"
    UINT8[8] aucMac
      UINT8 [0] = "248"
      UINT8 [1] = "249"
      UINT8 [2] = "250"
      UINT8 [3] = "251"
      UINT8 [4] = "252"
      UINT8 [5] = "253"
      UINT8 [6] = "254"
      UINT8 [7] = "255"
)";

// Ends with the opened parameter branch; kShortRes or kFullRes supplies its children, which is why
// those blocks start one level deeper.
constexpr char kAuthenticationResponseHead[] = R"(ST_LTE_AUTHENTICATION_RESPONSE
  ST_LTE_AUTHENTICATION_RESPONSE_SUB_V AuthenResponMsgSubMV
    UINT8 b4ProtDiscriminator = "7"
    UINT8 b4SecurHeadType = "0"
    UINT8 ucMsgType = "83"
  ST_LTE_AUTHENTICATION_RESPONSE_PARA_LV AuthResponseParameter
)";
// A 4-octet RES still shows 16 elements.
constexpr char kShortRes[] = R"(    UINT8 ucLen = "4"
    UINT8[16] aucRes
      UINT8 [0] = "222"
      UINT8 [1] = "173"
      UINT8 [2] = "190"
      UINT8 [3] = "239"
      UINT8 [4] = "0"
      UINT8 [5] = "0"
      UINT8 [6] = "0"
      UINT8 [7] = "0"
      UINT8 [8] = "0"
      UINT8 [9] = "0"
      UINT8 [10] = "0"
      UINT8 [11] = "0"
      UINT8 [12] = "0"
      UINT8 [13] = "0"
      UINT8 [14] = "0"
      UINT8 [15] = "0"
)";
// The length octet 0x10 fills all sixteen elements, so no zero padding remains, unlike in the
// short form.
constexpr char kFullRes[] = R"(    UINT8 ucLen = "16"
    UINT8[16] aucRes
      UINT8 [0] = "1"
      UINT8 [1] = "2"
      UINT8 [2] = "3"
      UINT8 [3] = "4"
      UINT8 [4] = "5"
      UINT8 [5] = "6"
      UINT8 [6] = "7"
      UINT8 [7] = "8"
      UINT8 [8] = "9"
      UINT8 [9] = "10"
      UINT8 [10] = "11"
      UINT8 [11] = "12"
      UINT8 [12] = "13"
      UINT8 [13] = "14"
      UINT8 [14] = "15"
      UINT8 [15] = "128"
)";

// The whole tree of a message that consists of its header only. The three leaves stand directly
// under the root, with no branch between, and the type is given in decimal: "70" for octet 0x46.
std::string HeaderOnly(const char* root, const char* message_type) {
  return std::string(root) + "\n  UINT8 b4ProtDiscriminator = \"7\"\n" +
         "  UINT8 b4SecurHeadType = \"0\"\n  UINT8 ucMsgType = \"" + message_type + "\"\n";
}

// Each row goes through the full path: the hex text is decoded by the codec, the structure is
// dumped under the row's release, and the whole text is compared. Nothing is left out of the
// comparison, so a leaf added, dropped or moved in any of these trees fails here and its golden
// text has to change with it.
TEST(NasEmmProcedureTree, DecodedMessagesGiveTheirGoldenTrees) {
  using std::string;
  struct Case {
    const char* name;
    const char* octets;
    // Direction is part of the input and not a detail: 07 46 is the ORI structure uplink and the
    // TER structure downlink.
    unsigned char direction;
    int release;
    // An owned string and not a pointer, because several rows join their text from a head block
    // and element blocks.
    string tree;
  };
  // Several messages come twice, once with optional elements and once without, to show that absent
  // elements turn into zeros and not into missing branches. As a worked row, 57 02 20 00 is a
  // bearer status of two octets; 0x20 is bit 5 of the first, hence b1Ebi5 in kBearerStatusEbi5.
  const Case cases[] = {
      {"ST_LTE_DETACH_REQUEST_TER", "07 45 01 53 08", kDl, kRelease13, kDetachRequestTerFull},
      {"ST_LTE_DETACH_REQUEST_TER", "07 45 0b", kDl, kRelease13, kDetachRequestTerMinimal},
      {"ST_LTE_DETACH_REQUEST_ORI", "07 45 79 0b f6 00 f1 10 80 01 01 23 45 67 89", kUl, kRelease13,
       kDetachRequestOriGuti},
      {"ST_LTE_DETACH_REQUEST_ORI", "07 45 01 08 29 26 00 10 32 54 76 98", kUl, kRelease13,
       kDetachRequestOriImsi},
      {"ST_LTE_DETACH_ACCEPT_ORI", "07 46", kUl, kRelease13,
       HeaderOnly("ST_LTE_DETACH_ACCEPT_ORI", "70")},
      {"ST_LTE_DETACH_ACCEPT_TER", "07 46", kDl, kRelease13,
       HeaderOnly("ST_LTE_DETACH_ACCEPT_TER", "70")},
      {"ST_LTE_EXTENDED_SERVICE_REQ", "07 4c a1 05 f4 11 22 33 44 57 02 20 00 d1", kUl, kRelease13,
       string(kExtendedServiceRequestHead) + kBearerStatusEbi5 + kLowPriority},
      {"ST_LTE_EXTENDED_SERVICE_REQ", "07 4c a1 05 f4 11 22 33 44", kUl, kRelease13,
       string(kExtendedServiceRequestHead) + kBearerStatusAbsent + kNoDeviceProperties},
      {"ST_LTE_CTRL_PLANE_SERV_REQ", "07 4d 0a 78 00 03 52 01 c1 67 03 01 ab 00 57 02 20 00 d1",
       kUl, kRelease13,
       string(kCtrlPlaneServiceRequestHead) + kEsmMsgContainer + kNasMsgContainer +
           kBearerStatusEbi5 + kLowPriority},
      {"ST_LTE_CTRL_PLANE_SERV_REQ", "07 4d 0a 67 03 01 ab 00", kUl, kRelease13,
       string(kCtrlPlaneServiceRequestHead) + kNoEsmMsgContainer + kNasMsgContainer +
           kBearerStatusAbsent + kNoDeviceProperties},
      {"ST_LTE_SERV_REJECT", "07 4e 09 5b 21 5f 01 22 6b 01 23", kDl, kReleaseMaster,
       string(kServiceRejectHead) + kServiceRejectFull},
      {"ST_LTE_SERV_REJECT", "07 4e 0a", kDl, kRelease13,
       string(kServiceRejectHead) + kServiceRejectMinimal},
      {"ST_LTE_SERV_ACCEPT", "07 4f 57 02 20 00 6b 01 23", kDl, kRelease14,
       string(kServiceAcceptHead) + kBearerStatusEbi5 + kT3448ThreeMinutes},
      {"ST_LTE_SERV_ACCEPT", "07 4f", kDl, kRelease13,
       string(kServiceAcceptHead) + kBearerStatusAbsent},
      {"ST_LTE_GUTI_REALLOCATION_COMPLETE", "07 51", kUl, kRelease13,
       HeaderOnly("ST_LTE_GUTI_REALLOCATION_COMPLETE", "81")},
      {"ST_LTE_AUTHENTICATION_REQUEST",
       "07 52 0e ff 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"
       " 10 f0 f1 f2 f3 f4 f5 f6 f7 f8 f9 fa fb fc fd fe ff",
       kDl, kRelease13, kAuthenticationRequest},
      {"ST_LTE_AUTHENTICATION_RESPONSE", "07 53 10 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 80",
       kUl, kRelease13, string(kAuthenticationResponseHead) + kFullRes},
      {"ST_LTE_AUTHENTICATION_RESPONSE", "07 53 04 de ad be ef", kUl, kRelease13,
       string(kAuthenticationResponseHead) + kShortRes},
  };
  for (const Case& c : cases) {
    // Names the failing row by its octets, as the golden texts alone do not tell which message
    // gave them.
    SCOPED_TRACE(c.octets);
    EXPECT_EQ(TreeText(DecodedRoot(c.name, c.octets, c.direction, c.release)), c.tree);
  }
}

// GUTI REALLOCATION COMMAND from octets: the GUTI, the first partial list of the TAI list
// (PLMN 001-01, TAC 1) and the DCN-ID, which shows from Release 14 on.
TEST(NasEmmProcedureTree, GutiReallocationCommandShowsItsDcnIdFromRelease14On) {
  // After the header 07 50 comes the GUTI with its length, 11. Then 54 06 opens the area list:
  // head 00 is a type 0 list, 00 f1 10 the PLMN and 00 01 the area code. Last, 65 02 00 05 is the
  // DCN-ID with value 5.
  const qn::nas::test::Bytes octets = qn::nas::test::Hex(
      "07 50 0b f6 00 f1 10 80 01 01 23 45 67 89 54 06 00 00 f1 10 00 01 65 02 00 05");
  // Decoded once and dumped once per release, so a difference between the trees can come only from
  // the dump. The object must outlive the loop, which reads the structure through bytes() each
  // time.
  qn::nas::test::Decoded decoded(octets, kDl);
  ASSERT_EQ(decoded.result(), 0);
  struct Case {
    int release;
    std::size_t items;
  };
  // The selector 3 stands for no known release, and the extra member must not show under it.
  for (const Case c :
       {Case{kRelease13, 3}, Case{kRelease14, 4}, Case{kReleaseMaster, 4}, Case{3, 3}}) {
    SCOPED_TRACE(c.release);
    AirStructRoot root =
        StructureRoot("ST_LTE_GUTI_REALLOCATION_COMMAND", decoded.bytes(), c.release);
    // Stops the test on a wrong count, since the lines below index into the items.
    ASSERT_EQ(root.items.size(), c.items);
    EXPECT_EQ(TreeText(root.items[0]),
              "ST_LTE_GUTI_REALLOCATION_COMMAND_SUB_MV GutiRealloComdSubMV\n"
              "  ST_LTE_MSG_HEADER MsgHeader\n"
              "    UINT8 b4ProtDiscriminator = \"7\"\n"
              "    UINT8 b4SecurHeadType = \"0\"\n"
              "    UINT8 ucMsgType = \"80\"\n");
    EXPECT_EQ(root.items[1].type + " " + root.items[1].name, "ST_LTE_EPS_MOBILE_ID_GUTI_LV Guti");
    // The last child of the GUTI branch is checked alone: 23 45 67 89 in decimal is 35, 69, 103
    // and 137. It proves that the octets before it were split at the right places.
    EXPECT_EQ(TreeText(root.items[1].children.back()),
              "UINT8[4] aucMTmsi\n  UINT8 [0] = \"35\"\n  UINT8 [1] = \"69\"\n"
              "  UINT8 [2] = \"103\"\n  UINT8 [3] = \"137\"\n");
    const AirStructNode& tai_list = root.items[2];
    EXPECT_EQ(tai_list.type + " " + tai_list.name, "ST_TRACKING_AREA_IDENTITY_LIST_IE TaiList");
    EXPECT_EQ(TreeText(tai_list.children[0]), "UINT8 ucIei = \"84\"\n");
    // The path goes from the element to its length-and-value part, then to the array of partial
    // lists, then to the first of them. The other fifteen are zeros and are not checked here.
    const AirStructNode& first = tai_list.children[1].children[1].children[0];
    // Child 2 follows the two head leaves and is the type 0 form; its child 6 follows the six PLMN
    // digits and is the area code array, whose first element must hold 00 01.
    EXPECT_EQ(TreeText(first.children[2].children[6].children[0]),
              "ST_TAC [0]\n  UINT8[2] aucTac\n    UINT8 [0] = \"0\"\n    UINT8 [1] = \"1\"\n");
    // Under the other selectors there is no fourth item to read, although the message carries the
    // DCN-ID.
    if (c.items == 4) {
      EXPECT_EQ(TreeText(root.items[3]),
                "ST_DCN_ID_IE DCNID\n  UINT8 ucIei = \"101\"\n  UINT8 ucLen = \"2\"\n"
                "  UINT8[2] aucDCNIDValue\n    UINT8 [0] = \"0\"\n    UINT8 [1] = \"5\"\n");
    }
  }
}

// The release selector adds the last member of SERVICE REJECT, SERVICE ACCEPT and GUTI
// REALLOCATION COMMAND under 1 and 2 only; an all-zero structure shows every other member.
TEST(NasEmmProcedureTree, RootItemCountsFollowTheReleaseSelector) {
  // The same zeroed storage is read as each structure in the table, so the counts can depend only
  // on the name and the selector.
  const void* zero = nas::test::ZeroStructure();
  struct Case {
    const char* name;
    // Indexed directly by the selector, so its size and the bound of the inner loop below have to
    // change together.
    std::size_t items[4];  // release selector 0, 1, 2, 3
  };
  // A row with four equal numbers states that the structure has no root member that depends on the
  // release. The count is of items directly under the root: the detach accept has 3 because its
  // header leaves stand there, while other messages keep their header inside one branch.
  const Case cases[] = {
      {"ST_LTE_SERV_REJECT", {3, 4, 4, 3}},
      {"ST_LTE_SERV_ACCEPT", {2, 3, 3, 2}},
      {"ST_LTE_GUTI_REALLOCATION_COMMAND", {3, 4, 4, 3}},
      {"ST_LTE_DETACH_REQUEST_TER", {2, 2, 2, 2}},
      {"ST_LTE_DETACH_REQUEST_ORI", {2, 2, 2, 2}},
      {"ST_LTE_DETACH_ACCEPT_ORI", {3, 3, 3, 3}},
      {"ST_LTE_EXTENDED_SERVICE_REQ", {4, 4, 4, 4}},
      {"ST_LTE_CTRL_PLANE_SERV_REQ", {5, 5, 5, 5}},
      {"ST_LTE_AUTHENTICATION_REQUEST", {2, 2, 2, 2}},
      {"ST_LTE_AUTHENTICATION_RESPONSE", {2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    for (int release = 0; release < 4; ++release) {
      // Both parts are needed to find a failure, as one row covers four selectors.
      SCOPED_TRACE(std::string(c.name) + " release " + std::to_string(release));
      AirStructRoot root = StructureRoot(c.name, zero, release);
      EXPECT_EQ(root.items.size(), c.items[release]);
    }
  }
  // A zero identity type names no form: the UE's detach request keeps an empty identity branch.
  AirStructRoot root = StructureRoot("ST_LTE_DETACH_REQUEST_ORI", zero, kRelease13);
  EXPECT_EQ(TreeText(root.items[1]), "ST_EPS_MOBILE_IDENTITY_LV EpsMobileIdentity\n");
}

// The containers show as many bytes as their length member says, through the pointer only; a
// null pointer with a length gives the empty text.
TEST(NasEmmProcedureTree, ContainersShowTheirLengthInBytes) {
  // More than 255 bytes on purpose: a length cut to one octet would show only 44 of them.
  std::vector<unsigned char> contents(300);
  // The values wrap after 255, so byte 256 is 00 again, which lets the text below be checked at a
  // known place.
  for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<unsigned char>(i);
  // Value initialisation zeroes the structure, including the NAS container's pointer, which the
  // last check relies on.
  qn::nas::ST_LTE_CTRL_PLANE_SERV_REQ request{};
  request.EsmMsgContainer.ucIei = 0x78;
  request.EsmMsgContainer.usLen = 300;
  request.EsmMsgContainer.pucEsmMsgContainerContents = contents.data();
  request.NasMsgContainer.ucIei = 0x67;
  request.NasMsgContainer.ucLen = 3;  // and a null pointer
  // The structure goes straight to the dump without the codec, so both request and contents must
  // stay alive until the tree has been built.
  AirStructRoot root = StructureRoot("ST_LTE_CTRL_PLANE_SERV_REQ", &request, kRelease13);
  // Item 0 is the branch with the header and service type; the two containers follow as items 1
  // and 2.
  const AirStructNode& esm = root.items[1];
  ASSERT_EQ(esm.children.size(), 3u);
  EXPECT_EQ(esm.children[1].value, "300");
  const std::string& hex = esm.children[2].value;
  // Three characters for each of the 300 bytes, the last space included.
  ASSERT_EQ(hex.size(), 900u);
  EXPECT_EQ(hex.substr(0, 9), "00 01 02 ");
  // Byte 255 starts at character 765; the text must go on with 00 and 01, past the range of a
  // one-octet length.
  EXPECT_EQ(hex.substr(3 * 255, 9), "ff 00 01 ");
  // The last three bytes, 297 to 299, start at character 891 and hold 41, 42 and 43 after the
  // wrap, which is 29, 2a and 2b in hex.
  EXPECT_EQ(hex.substr(891), "29 2a 2b ");
  // The length leaf keeps its 3 although there is nothing to show for it, so an empty text does
  // not mean a zero length.
  EXPECT_EQ(TreeText(root.items[2]),
            "ST_NAS_MSG_CONTAINER_IE NasMsgContainer\n  UINT8 ucIei = \"103\"\n"
            "  UINT8 ucLen = \"3\"\n  UINT8* pucNasMsgContainerContents = \"\"\n");
}

}  // namespace
}  // namespace qn::ethergram
