// Identity, authentication failure, security mode, EMM status and information, NAS transport and
// security-protected trees: octets through the NAS codec and the library as the viewer links it,
// compared whole with golden text written from the octets; the network name's bounds, the
// security mode variants and the release-dependent member from hand-filled structures.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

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

// The header's three leaves at `indent`, message type `type`.
std::string HeaderLeaves(const std::string& indent, const char* type) {
  // The discriminator 7 and security header type 0 are fixed here, so this fits plain EMM messages
  // only; the protected message and the short service request spell out their own header nibbles.
  // `type` is the decimal text of the message type octet, so 0x54 is passed as "84".
  return indent + "UINT8 b4ProtDiscriminator = \"7\"\n" + indent +
         "UINT8 b4SecurHeadType = \"0\"\n" + indent + "UINT8 ucMsgType = \"" + type + "\"\n";
}
// Some structures show the header's leaves directly and others hold them under a MsgHeader node,
// so each expected tree picks this helper or HeaderLeaves to match. The leaves sit two spaces
// deeper than the branch line, which is the step TreeText uses for one level.
std::string HeaderBranch(const std::string& indent, const char* type) {
  return indent + "ST_LTE_MSG_HEADER MsgHeader\n" + HeaderLeaves(indent + "  ", type);
}

// IMSI 262 000 123 456 789 as the six-form mobile identity.
constexpr char kImsiIdentity[] = R"(  ST_MOBILE_ID_LV MobileIdentity
    UINT8 ucLen = "8"
    ST_MOBILE_ID_STRUCT SumoBileIdStruct
      ST_MOBILE_ID_IMSI Imsi
        UINT8 b3TypeOfIdentity = "1"
        UINT8 b1OddOrEvenIndication = "1"
        UINT8 b4Dight = "2"
        ST_MOBILE_ID_STRUCT_DIGHT aDigit[7]
          ST_MOBILE_ID_STRUCT_DIGHT [0]
            UINT8 b4Dight1 = "6"
            UINT8 b4Dight2 = "2"
          ST_MOBILE_ID_STRUCT_DIGHT [1]
            UINT8 b4Dight1 = "0"
            UINT8 b4Dight2 = "0"
          ST_MOBILE_ID_STRUCT_DIGHT [2]
            UINT8 b4Dight1 = "0"
            UINT8 b4Dight2 = "1"
          ST_MOBILE_ID_STRUCT_DIGHT [3]
            UINT8 b4Dight1 = "2"
            UINT8 b4Dight2 = "3"
          ST_MOBILE_ID_STRUCT_DIGHT [4]
            UINT8 b4Dight1 = "4"
            UINT8 b4Dight2 = "5"
          ST_MOBILE_ID_STRUCT_DIGHT [5]
            UINT8 b4Dight1 = "6"
            UINT8 b4Dight2 = "7"
          ST_MOBILE_ID_STRUCT_DIGHT [6]
            UINT8 b4Dight1 = "8"
            UINT8 b4Dight2 = "9"
)";
// Octets 05 f4 de ad be ef: f4 splits into type 4 (low three bits), odd/even 0 and the filler 15.
// The four identity octets fill the first half of the eight-entry array, and the rest stay zero
// but are still shown.
constexpr char kTmsiIdentity[] = R"(  ST_MOBILE_ID_LV MobileIdentity
    UINT8 ucLen = "5"
    ST_MOBILE_ID_STRUCT SumoBileIdStruct
      ST_MOBILE_ID_TMSI Tmsi
        UINT8 b3TypeOfIdentity = "4"
        UINT8 b1OddOrEvenIndication = "0"
        UINT8 b4AllOne = "15"
        UINT8[8] aucDigit
          UINT8 aucDigit[0] = "222"
          UINT8 aucDigit[1] = "173"
          UINT8 aucDigit[2] = "190"
          UINT8 aucDigit[3] = "239"
          UINT8 aucDigit[4] = "0"
          UINT8 aucDigit[5] = "0"
          UINT8 aucDigit[6] = "0"
          UINT8 aucDigit[7] = "0"
)";

// Cause 21 (synch failure) and an AUTS of 01 .. 0e: the first six octets show.
constexpr char kAuthFailParameter[] = R"(  ST_AUTH_FAIL_PARAMETER_IE AuthFailParameter
    UINT8 ucIei = "48"
    UINT8 ucLen = "14"
    UINT8[6] aucAuthFailPara
      UINT8 [0] = "1"
      UINT8 [1] = "2"
      UINT8 [2] = "3"
      UINT8 [3] = "4"
      UINT8 [4] = "5"
      UINT8 [5] = "6"
)";
// An absent parameter is not left out of the tree: the member still appears, with identifier,
// length and all six octets at zero. The case with cause 20 and nothing after it expects this
// text.
constexpr char kNoAuthFailParameter[] = R"(  ST_AUTH_FAIL_PARAMETER_IE AuthFailParameter
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8[6] aucAuthFailPara
      UINT8 [0] = "0"
      UINT8 [1] = "0"
      UINT8 [2] = "0"
      UINT8 [3] = "0"
      UINT8 [4] = "0"
      UINT8 [5] = "0"
)";

// One algorithm octet: algorithm 7 in bit 0 up to `last` in bit 7; `bits` as eight digits from
// bit 0 up.
std::string AlgorithmOctet(const char* type, const char* name, const char* prefix, const char* last,
                           const char* bits) {
  // The fixed four-space indent makes this a child of the capability element, and the leaves below
  // go one level deeper.
  std::string text = std::string("    ") + type + " " + name + "\n";
  // The walk goes from bit 0 up because the leaves are listed lowest bit first, while algorithm
  // numbers run the other way. For 0xe0, bits 5, 6 and 7 are set, so `bits` is "00000111" and the
  // leaves for algorithms 2, 1 and 0 show "1".
  for (int bit = 0; bit < 8; ++bit) {
    // Bit 7 takes its name from the caller, since it is algorithm 0 in some octets and a spare bit
    // in others. For the other bits the number is 7 - bit, so bit 0 gives "b1Eea7" and bit 6 gives
    // "b1Eea1".
    const std::string leaf = bit < 7 ? prefix + std::to_string(7 - bit) : std::string(last);
    // `bits[bit]` is a single character appended to the string, so `bits` must hold at least eight
    // characters.
    text += "      UINT8 " + leaf + " = \"" + bits[bit] + "\"\n";
  }
  return text;
}
// `length` is only the text of the length leaf and does not decide how many octets are listed. All
// five blocks are written every time, so a capability of length 2 passes "00000000" for the three
// octets that did not arrive. The arguments follow the order of the octets in the message.
std::string Capabilities(const char* length, const char* eea, const char* eia, const char* uea,
                         const char* uia, const char* gea) {
  // The UIA and GEA octets name their top bit b1Spare, unlike the first three. A message octet of
  // 0x40 sets bit 6 alone, so its digits are "00000010" and the leaf for algorithm 1 shows "1".
  return std::string("  ST_UE_SECUR_CAPAB_IE ReplayedUeSecurCapabilities\n    UINT8 ucLen = \"") +
         length + "\"\n" +
         AlgorithmOctet("ST_UE_SECUR_CAPAB_IE_EEA", "Eea", "b1Eea", "b1Eea0", eea) +
         AlgorithmOctet("ST_UE_SECUR_CAPAB_IE_EIA", "Eia", "b1Eia", "b1Eia0", eia) +
         AlgorithmOctet("ST_UE_SECUR_CAPAB_IE_UEA", "Uea", "b1Uea", "b1Uea0", uea) +
         AlgorithmOctet("ST_UE_SECUR_CAPAB_IE_UIA", "Uia", "b1Uia", "b1Spare", uia) +
         AlgorithmOctet("ST_UE_SECUR_CAPAB_IE_GEA", "Gea", "b1Gea", "b1Spare", gea);
}

// Algorithms octet 0x12 (EIA2, EEA1), KSI octet 0x09 (KSI 1, mapped context).
const std::string kSecurityModeCommandHead =
    "ST_LTE_SECUR_MODE_COMMAND\n  ST_LTE_SECUR_MODE_COMMAND_SUB_V SmcIeTypeV\n" +
    HeaderBranch("    ", "93") +
    "    ST_NAS_SECUR_ALGORITHMS_IE SlectedNasSecurAlgorithms\n"
    "      UINT8 b3TypeOfIntegProtectionAlgor = \"2\"\n"
    "      UINT8 b3TypeOfCipherAlgor = \"1\"\n"
    "    UINT8 b3NasKeySetIdentifier = \"1\"\n"
    "    UINT8 b1Tsc = \"1\"\n"
    "    UINT8 b4SpareHalfOct = \"0\"\n";
// The IMEISV request is one octet, c1: the low three bits give the value 1, the next bit is spare
// and the high half is the identifier 12. The nonces follow with identifiers 0x55 and 0x56, shown
// as 85 and 86, and four octets each.
constexpr char kSecurityModeCommandTail[] = R"(  ST_IMEISV_REQ_IE ImeisvReq
    UINT8 b3ImeiSvReqVal = "1"
    UINT8 b1Spare = "0"
    UINT8 b4Iei = "12"
  ST_NONCE_IE ReplayedNonceUe
    UINT8 ucIei = "85"
    UINT8[4] aucNonceValue
      UINT8 [0] = "1"
      UINT8 [1] = "2"
      UINT8 [2] = "3"
      UINT8 [3] = "4"
  ST_NONCE_IE NonceMme
    UINT8 ucIei = "86"
    UINT8[4] aucNonceValue
      UINT8 [0] = "5"
      UINT8 [1] = "6"
      UINT8 [2] = "7"
      UINT8 [3] = "8"
)";
// The same three elements when the message ends after the capability: each keeps its place and
// shape, with zeros even for the identifier. A reader of the tree tells absence by the zero
// identifier, not by a missing node.
constexpr char kSecurityModeCommandAbsentTail[] = R"(  ST_IMEISV_REQ_IE ImeisvReq
    UINT8 b3ImeiSvReqVal = "0"
    UINT8 b1Spare = "0"
    UINT8 b4Iei = "0"
  ST_NONCE_IE ReplayedNonceUe
    UINT8 ucIei = "0"
    UINT8[4] aucNonceValue
      UINT8 [0] = "0"
      UINT8 [1] = "0"
      UINT8 [2] = "0"
      UINT8 [3] = "0"
  ST_NONCE_IE NonceMme
    UINT8 ucIei = "0"
    UINT8[4] aucNonceValue
      UINT8 [0] = "0"
      UINT8 [1] = "0"
      UINT8 [2] = "0"
      UINT8 [3] = "0"
)";

// IMEISV 1122334455667788 (digit 1 in the first octet's high half, then pairs, then the last
// digit with the filler).
constexpr char kImeisv[] = R"(  ST_MOBILE_ID_IE Imeisv
    UINT8 ucIei = "35"
    UINT8 ucLen = "9"
    ST_MOBILE_ID_STRUCT SumoBileIdStruct
      ST_MOBILE_ID_IMEISV Imeisv
        UINT8 b3TypeOfIdentity = "3"
        UINT8 b1OddOrEvenIndication = "0"
        UINT8 b4Dight1 = "3"
        ST_MOBILE_ID_STRUCT_DIGHT aDigit[7]
          ST_MOBILE_ID_STRUCT_DIGHT aDigit[0]
            UINT8 b4Dight1 = "1"
            UINT8 b4Dight2 = "1"
          ST_MOBILE_ID_STRUCT_DIGHT aDigit[1]
            UINT8 b4Dight1 = "2"
            UINT8 b4Dight2 = "2"
          ST_MOBILE_ID_STRUCT_DIGHT aDigit[2]
            UINT8 b4Dight1 = "3"
            UINT8 b4Dight2 = "3"
          ST_MOBILE_ID_STRUCT_DIGHT aDigit[3]
            UINT8 b4Dight1 = "4"
            UINT8 b4Dight2 = "4"
          ST_MOBILE_ID_STRUCT_DIGHT aDigit[4]
            UINT8 b4Dight1 = "5"
            UINT8 b4Dight2 = "5"
          ST_MOBILE_ID_STRUCT_DIGHT aDigit[5]
            UINT8 b4Dight1 = "6"
            UINT8 b4Dight2 = "6"
          ST_MOBILE_ID_STRUCT_DIGHT aDigit[6]
            UINT8 b4Dight1 = "7"
            UINT8 b4Dight2 = "7"
        UINT8 b4Dight2 = "8"
        UINT8 b4AllOne = "15"
)";
// The identity type chooses which layout is shown. With no IMEISV in the message the type is 0, so
// the NoId form with its two digit pairs appears instead of the seven-pair IMEISV form.
constexpr char kNoImeisv[] = R"(  ST_MOBILE_ID_IE Imeisv
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    ST_MOBILE_ID_STRUCT SumoBileIdStruct
      ST_MOBILE_ID_NO_ID NoId
        UINT8 b3TypeOfIdentity = "0"
        UINT8 b1OddOrEvenIndication = "0"
        UINT8 b4Dight = "0"
        ST_MOBILE_ID_STRUCT_DIGHT aDigit[2]
          ST_MOBILE_ID_STRUCT_DIGHT [0]
            UINT8 b4Dight1 = "0"
            UINT8 b4Dight2 = "0"
          ST_MOBILE_ID_STRUCT_DIGHT [1]
            UINT8 b4Dight1 = "0"
            UINT8 b4Dight2 = "0"
)";
// Only the case decoded for kReleaseMaster expects this block. The Release 13 case for the same
// message ends after the identity, because there the member is not shown at all, not even empty.
constexpr char kNoReplayedContainer[] =
    R"(  ST_REPLAYED_NAS_MESSAGE_CONTAINER_IE ReplayedNasMesgContainer
    UINT8 ucIei = "0"
    UINT16 usLen = "0"
    UINT8 pucReplayedNasMsgContainerContents = ""
)";

// Full name "AB" in UCS2 (coding octet 0x91), short name "NET" in GSM 7-bit septets with 3 spare
// bits (0x83), local time zone 0x40, universal time 21 70 11 31 80 51 40 as received, daylight
// saving +1 hour.
constexpr char kEmmInformationFull[] = R"(  ST_NW_NAME_IE FullNameForNetwork
    UINT8 ucIei = "67"
    UINT8 ucLen = "5"
    UINT8 b3NumOfSpareBitsInLastOct = "1"
    UINT8 b1AddCi = "0"
    UINT8 b3CodingScheme = "1"
    UINT8 b1Ext = "1"
    UINT8[254] aucTextString = "AB"
  ST_NW_NAME_IE ShortNameForNetwork
    UINT8 ucIei = "69"
    UINT8 ucLen = "4"
    UINT8 b3NumOfSpareBitsInLastOct = "3"
    UINT8 b1AddCi = "0"
    UINT8 b3CodingScheme = "0"
    UINT8 b1Ext = "1"
    UINT8[254] aucTextString = "NET"
  ST_TIMER_ZONE_IE TimeZone
    UINT8 ucIei = "70"
    UINT8 ucTimeZone = "64"
  ST_TIME_ZONE_AND_TIME_IE UniversalTimeAndLocalTimeZone
    UINT8 ucIei = "71"
    UINT8 ucYear = "33"
    UINT8 ucMonth = "112"
    UINT8 ucDay = "17"
    UINT8 ucHour = "49"
    UINT8 ucMinute = "128"
    UINT8 ucSecond = "81"
    UINT8 ucTimeZone = "64"
  ST_DAYLIGHT_SAVING_TIME_IE NetworkDaylightSavingTime
    UINT8 ucIei = "73"
    UINT8 ucLen = "1"
    UINT8 b2Value = "1"
)";
// A message of the two header octets alone still lists all five optional elements. A name of
// length 0 shows empty text, although its length would otherwise count the coding octet too.
constexpr char kEmmInformationMinimal[] = R"(  ST_NW_NAME_IE FullNameForNetwork
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8 b3NumOfSpareBitsInLastOct = "0"
    UINT8 b1AddCi = "0"
    UINT8 b3CodingScheme = "0"
    UINT8 b1Ext = "0"
    UINT8[254] aucTextString = ""
  ST_NW_NAME_IE ShortNameForNetwork
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8 b3NumOfSpareBitsInLastOct = "0"
    UINT8 b1AddCi = "0"
    UINT8 b3CodingScheme = "0"
    UINT8 b1Ext = "0"
    UINT8[254] aucTextString = ""
  ST_TIMER_ZONE_IE TimeZone
    UINT8 ucIei = "0"
    UINT8 ucTimeZone = "0"
  ST_TIME_ZONE_AND_TIME_IE UniversalTimeAndLocalTimeZone
    UINT8 ucIei = "0"
    UINT8 ucYear = "0"
    UINT8 ucMonth = "0"
    UINT8 ucDay = "0"
    UINT8 ucHour = "0"
    UINT8 ucMinute = "0"
    UINT8 ucSecond = "0"
    UINT8 ucTimeZone = "0"
  ST_DAYLIGHT_SAVING_TIME_IE NetworkDaylightSavingTime
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8 b2Value = "0"
)";

// `hex` must carry a space after each octet, the last included ("aa bb "), because the comparison
// is exact. `length` is the decimal text of a length that takes two octets in the message, 00 02
// for "2".
std::string GenericContainer(const char* length, const char* hex) {
  // The leaf is typed UINT16 yet named ucLen. The golden text must keep the names as the tree
  // shows them, even where prefix and type disagree.
  return std::string("  ST_GENERIC_MSG_CONTAINER_IE GenericMsgContainer\n    UINT16 ucLen = \"") +
         length + "\"\n    UINT8* pucGenericMsgContainerContents = \"" + hex + "\"\n";
}
// Unlike the generic container this element is optional, so its identifier is a parameter: 0x65 is
// passed as "101", and an absent element as "0", "0" and an empty string.
std::string AdditionalInfo(const char* iei, const char* length, const char* hex) {
  // With empty `hex` the contents leaf is still written, with nothing between the quotes.
  return std::string("  ST_ADDITIONAL_INFO_IE AddInfo\n    UINT8 ucIei = \"") + iei +
         "\"\n    UINT8 ucLen = \"" + length + "\"\n    UINT8* pucAddInfo = \"" + hex + "\"\n";
}
// This container has a one-octet length and no identifier, so 03 07 41 01 gives length "3" and
// contents "07 41 01 ".
std::string NasContainer(const char* length, const char* hex) {
  // Both NAS transport directions share this text; only the structure names and the header layout
  // above it differ between them.
  return std::string("  ST_NAS_MSG_CONTAINER_IE_MLV NasMsgContainer\n    UINT8 ucLen = \"") +
         length + "\"\n    UINT8* pucNasMsgContainerContents = \"" + hex + "\"\n";
}

// MAC 12 34 56 78, sequence number 5, inner message 07 41.
constexpr char kProtected[] = R"(ST_LTE_SECUR_PROTECTED_NAS_MSG
  UINT8 b4ProtDiscriminator = "7"
  UINT8 b4SecurHeadType = "2"
  UINT8[4] aucMsgAuthenticationCode
    UINT8 [0] = "18"
    UINT8 [1] = "52"
    UINT8 [2] = "86"
    UINT8 [3] = "120"
  UINT8 ucSeqNum = "5"
  UINT8 n = "2"
  UINT8 pucNasMsg = "07 41 "
)";
// The first octet 17 puts the discriminator 7 in its low half and the security header type 1 in
// its high half. With one inner octet the count is 1, which checks the lower end of the value's
// formatting, trailing space included.
constexpr char kProtectedOneOctet[] = R"(ST_LTE_SECUR_PROTECTED_NAS_MSG
  UINT8 b4ProtDiscriminator = "7"
  UINT8 b4SecurHeadType = "1"
  UINT8[4] aucMsgAuthenticationCode
    UINT8 [0] = "170"
    UINT8 [1] = "187"
    UINT8 [2] = "204"
    UINT8 [3] = "221"
  UINT8 ucSeqNum = "0"
  UINT8 n = "1"
  UINT8 pucNasMsg = "c7 "
)";
// Octet 0x65: sequence number 5, KSI 3; short MAC ab cd.
constexpr char kShortServiceRequest[] = R"(ST_LTE_SERVICE_REQ
  UINT8 b4ProtDiscriminator = "7"
  UINT8 b4SecurHeadType = "12"
  UINT8 b5KsiAndSequenceNum = "5"
  UINT8 b3KSI = "3"
  ST_LTE_SHORT_MAC_V MessageAuthenticationCode
    UINT8 ucShortMacValue = "171"
    UINT8 ucShortMacValueContinued = "205"
)";

// Each row goes through DecodedRoot, which takes the structure name, octets, direction and
// release, and then through TreeText to one string. Comparing that string whole means that an
// extra, missing, renamed or reordered node fails the row, not just a wrong value.
TEST(NasEmmSecurityTree, DecodedMessagesGiveTheirGoldenTrees) {
  using std::string;
  // The tree is an owned string because most rows build it from the helpers and constants above.
  // The other text members point at literals, which outlive the table.
  struct Case {
    const char* name;
    const char* octets;
    unsigned char direction;
    // Release 13 is used unless a row needs a later member; the SECURITY MODE COMPLETE row for
    // kReleaseMaster is the one that does.
    int release;
    string tree;
  };
  // Many messages come twice, once with their optional elements and once without, so that both
  // filled and zero members are pinned. As a worked row, the short network name 04 83 ce 22 15 has
  // one coding octet and three text octets: 24 bits, less the 3 spare bits that 0x83 announces,
  // leave 21, which is three septets, 4e 45 54 or "NET". In the IMSI row, 29 gives type 1, odd 1
  // and digit 2, then 26 gives the pair 6, 2, low half first.
  const Case cases[] = {
      {"ST_LTE_AUTHENTICATION_REJECT", "07 54", kDl, kRelease13,
       "ST_LTE_AUTHENTICATION_REJECT\n" + HeaderLeaves("  ", "84")},
      // Spare bits 3-7 of the octet are not part of the type of identity.
      {"ST_LTE_IDENTITY_REQUEST", "07 55 f1", kDl, kRelease13,
       "ST_LTE_IDENTITY_REQUEST\n" + HeaderLeaves("  ", "85") +
           "  UINT8 b3TypeOfIdentity = \"1\"\n"},
      {"ST_LTE_ID_RESPONSE", "07 56 08 29 26 00 10 32 54 76 98", kUl, kRelease13,
       "ST_LTE_ID_RESPONSE\n  ST_LTE_ID_RESPONSE_SUB_V IdentResponMsgSubMV\n" +
           HeaderLeaves("    ", "86") + kImsiIdentity},
      {"ST_LTE_ID_RESPONSE", "07 56 05 f4 de ad be ef", kUl, kRelease13,
       "ST_LTE_ID_RESPONSE\n  ST_LTE_ID_RESPONSE_SUB_V IdentResponMsgSubMV\n" +
           HeaderLeaves("    ", "86") + kTmsiIdentity},
      {"ST_AUTH_FAIL_IE", "07 5c 15 30 0e 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e", kUl,
       kRelease13,
       "ST_AUTH_FAIL_IE\n  ST_AUTH_FAIL_IE_MV AuthFailMV\n" + HeaderBranch("    ", "92") +
           "    UINT8 ucEmmCause = \"21\"\n" + kAuthFailParameter},
      {"ST_AUTH_FAIL_IE", "07 5c 14", kUl, kRelease13,
       "ST_AUTH_FAIL_IE\n  ST_AUTH_FAIL_IE_MV AuthFailMV\n" + HeaderBranch("    ", "92") +
           "    UINT8 ucEmmCause = \"20\"\n" + kNoAuthFailParameter},
      // EEA0-2, EIA0-2 (e0), UEA0-1 (c0), UIA1 (40), GEA1 (40).
      {"ST_LTE_SECUR_MODE_COMMAND",
       "07 5d 12 09 05 e0 e0 c0 40 40 c1 55 01 02 03 04 56 05 06 07 08", kDl, kRelease13,
       kSecurityModeCommandHead +
           Capabilities("5", "00000111", "00000111", "00000011", "00000010", "00000010") +
           kSecurityModeCommandTail},
      // A capability of the EEA and EIA octets alone: the other three show zeros.
      {"ST_LTE_SECUR_MODE_COMMAND", "07 5d 12 09 02 e0 e0", kDl, kRelease13,
       kSecurityModeCommandHead +
           Capabilities("2", "00000111", "00000111", "00000000", "00000000", "00000000") +
           kSecurityModeCommandAbsentTail},
      {"ST_LTE_MSG_SECUR_MODE_CMPL", "07 5e 23 09 33 11 22 33 44 55 66 77 f8", kUl, kReleaseMaster,
       "ST_LTE_MSG_SECUR_MODE_CMPL\n  ST_LTE_SECUR_MODE_CMPL_SUB_MV SecModeCmplMsgSubMV\n" +
           HeaderBranch("    ", "94") + kImeisv + kNoReplayedContainer},
      {"ST_LTE_MSG_SECUR_MODE_CMPL", "07 5e", kUl, kRelease13,
       "ST_LTE_MSG_SECUR_MODE_CMPL\n  ST_LTE_SECUR_MODE_CMPL_SUB_MV SecModeCmplMsgSubMV\n" +
           HeaderBranch("    ", "94") + kNoImeisv},
      // The whole cause octet under the identity request's field name.
      {"ST_LTE_SECURITY_MODE_REJECT", "07 5f 17", kUl, kRelease13,
       "ST_LTE_SECURITY_MODE_REJECT\n" + HeaderLeaves("  ", "95") +
           "  UINT8 b3TypeOfIdentity = \"23\"\n"},
      {"ST_LTE_EMM_STATUS", "07 60 62", kUl, kRelease13,
       "ST_LTE_EMM_STATUS\n" + HeaderLeaves("  ", "96") + "  UINT8 b3TypeOfIdentity = \"98\"\n"},
      {"ST_LTE_EMM_INFORMATION",
       "07 61 43 05 91 00 41 00 42 45 04 83 ce 22 15 46 40 47 21 70 11 31 80 51 40 49 01 01", kDl,
       kRelease13,
       "ST_LTE_EMM_INFORMATION\n  ST_LTE_EMM_INFORMATION_SUB_MV EmmInformationSubMV\n" +
           HeaderBranch("    ", "97") + kEmmInformationFull},
      {"ST_LTE_EMM_INFORMATION", "07 61", kDl, kRelease13,
       "ST_LTE_EMM_INFORMATION\n  ST_LTE_EMM_INFORMATION_SUB_MV EmmInformationSubMV\n" +
           HeaderBranch("    ", "97") + kEmmInformationMinimal},
      {"ST_LTE_DOWNLINK_NAS_TRANSPORT", "07 62 03 07 41 01", kDl, kRelease13,
       "ST_LTE_DOWNLINK_NAS_TRANSPORT\n"
       "  ST_LTE_DOWNLINK_NAS_TRANSPORT_SUB_MV DownlinkNasTransportSubMV\n" +
           HeaderLeaves("    ", "98") + NasContainer("3", "07 41 01 ")},
      {"ST_LTE_UL_NAS_TRANSP", "07 63 02 aa bb", kUl, kRelease13,
       "ST_LTE_UL_NAS_TRANSP\n  ST_LTE_UL_NAS_TRANSP_SUB_MV UlNasTranspSubMV\n" +
           HeaderBranch("    ", "99") + NasContainer("2", "aa bb ")},
      // The downlink message keeps its container type (1, LPP) unshown.
      {"ST_LTE_DL_GENERIC_NAS_TRANSP", "07 68 01 00 02 aa bb 65 01 cc", kDl, kRelease13,
       "ST_LTE_DL_GENERIC_NAS_TRANSP\n  ST_LTE_DL_GENERIC_NAS_TRANSP_SUB_V DgntMsgSubMV\n" +
           HeaderBranch("    ", "104") + GenericContainer("2", "aa bb ") +
           AdditionalInfo("101", "1", "cc ")},
      {"ST_LTE_DL_GENERIC_NAS_TRANSP", "07 68 01 00 01 aa", kDl, kRelease13,
       "ST_LTE_DL_GENERIC_NAS_TRANSP\n  ST_LTE_DL_GENERIC_NAS_TRANSP_SUB_V DgntMsgSubMV\n" +
           HeaderBranch("    ", "104") + GenericContainer("1", "aa ") +
           AdditionalInfo("0", "0", "")},
      {"ST_LTE_UL_GENERIC_NAS_TRANSP", "07 69 02 00 02 aa bb 65 01 cc", kUl, kRelease13,
       "ST_LTE_UL_GENERIC_NAS_TRANSP\n"
       "  ST_LTE_UL_GENERIC_NAS_TRANSP_SUB_MV UlGenNasTranspSubMV\n" +
           HeaderBranch("    ", "105") + "    UINT8 ucGenericMsgContainerType = \"2\"\n" +
           GenericContainer("2", "aa bb ") + AdditionalInfo("101", "1", "cc ")},
      {"ST_LTE_UL_GENERIC_NAS_TRANSP", "07 69 01 00 01 aa", kUl, kRelease13,
       "ST_LTE_UL_GENERIC_NAS_TRANSP\n"
       "  ST_LTE_UL_GENERIC_NAS_TRANSP_SUB_MV UlGenNasTranspSubMV\n" +
           HeaderBranch("    ", "105") + "    UINT8 ucGenericMsgContainerType = \"1\"\n" +
           GenericContainer("1", "aa ") + AdditionalInfo("0", "0", "")},
      {"ST_LTE_SECUR_PROTECTED_NAS_MSG", "27 12 34 56 78 05 07 41", kUl, kRelease13, kProtected},
      {"ST_LTE_SECUR_PROTECTED_NAS_MSG", "17 aa bb cc dd 00 c7", kDl, kRelease13,
       kProtectedOneOctet},
      {"ST_LTE_SERVICE_REQ", "c7 65 ab cd", kUl, kRelease13, kShortServiceRequest},
  };
  // The check in the loop is non-fatal, so one wrong tree does not hide the results of the rows
  // after it.
  for (const Case& c : cases) {
    // Structure names repeat in the table, so the octets are what tells a failing row apart.
    SCOPED_TRACE(c.octets);
    EXPECT_EQ(TreeText(DecodedRoot(c.name, c.octets, c.direction, c.release)), c.tree);
  }
}

// The replayed NAS message container of SECURITY MODE COMPLETE shows from Release 14 on.
TEST(NasEmmSecurityTree, SecurityModeCompleteShowsTheReplayedContainerFromRelease14On) {
  // Zeroed raw storage stands for a message with every element absent. It is aligned to 8 because
  // StructureRoot is handed it as the named structure.
  alignas(8) unsigned char zero[sizeof(qn::nas::ST_LTE_MSG_SECUR_MODE_CMPL)] = {};
  // Expected top-level counts, paired by index with `releases`: the header part and the IMEISV
  // give 2, and the replayed container makes 3.
  const std::size_t items[] = {2, 3, 3, 2, 2};
  // The last two values are not named releases; both must give the tree without the container, as
  // Release 13 does.
  const int releases[] = {kRelease13, kRelease14, kReleaseMaster, 3, -1};
  // The bound is written out, so it has to change together with both arrays.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(releases[i]);
    // The structure is the same zeroed one each time, so any difference in the item count comes
    // from the release alone.
    AirStructRoot root = StructureRoot("ST_LTE_MSG_SECUR_MODE_CMPL", zero, releases[i]);
    EXPECT_EQ(root.items.size(), items[i]);
    EXPECT_EQ(root.items[0].children.size(), 1u);  // the MsgHeader branch alone
  }
}

// The name shows ucLen - 1 bytes of its text, at most the 254 of the array; in a reserved coding
// scheme (here 2) the bytes are device text, cut at a zero byte.
TEST(NasEmmSecurityTree, NetworkNameTextIsBoundedByItsLengthTheArrayAndAZeroByte) {
  // One name element: the length octet to store, the bytes at the start of the array and the text
  // the tree must show.
  struct Case {
    // The length counts the coding octet as well as the text, so 3 means two text bytes. A length
    // of 0 must give no text rather than wrap below zero.
    unsigned char length;
    const char* text;  // the array's start; the rest stays 'N'
    std::string shown;
  };
  // Length 3 over "ABC" shows 3 - 1 = 2 bytes, "AB"; 255 shows 254, exactly the whole array; 7
  // allows six bytes but the zero after "ABC" ends the text first. The literal for the accented
  // letter is split before "A" because A is a hex digit and would otherwise be read as part of the
  // escape.
  const Case cases[] = {
      {0, "ABC", ""},
      {1, "ABC", ""},
      {3, "ABC", "AB"},
      {7, "ABC\0EF", "ABC"},
      {255, "", std::string(254, 'N')},
      {200, "", std::string(199, 'N')},
      {4,
       "\xc3\xa9"
       "A",
       "\xc3\xa9"
       "A"},                            // UTF-8 text stays as it is
      {3, "\xc4\xe3", "\xe4\xbd\xa0"},  // else code page 936: the GBK bytes of U+4F60
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Value initialisation leaves every other member at zero, so only the fields set below
    // influence the result.
    qn::nas::ST_LTE_EMM_INFORMATION information{};
    // Filling the whole array leaves no zero byte in it. Text that runs past its length then shows
    // up as extra N characters instead of ending by luck.
    std::memset(information.FullNameForNetwork.aucTextString, 'N', 254);
    // strlen stops at the embedded zero, so the row of length 7 adds 3 to copy the zero, E and F
    // too: 3 + 3 = 6 bytes. No terminator is copied in any row, which keeps the length as the only
    // bound in the others.
    std::memcpy(information.FullNameForNetwork.aucTextString, c.text,
                std::strlen(c.text) + (c.length == 7 ? 3 : 0));
    // The full name's identifier stays 0, so these rows also pin that its text depends on the
    // length and not on the identifier.
    information.FullNameForNetwork.ucLen = c.length;
    // With scheme 2 the bytes are neither unpacked as septets nor read as UCS2, which lets the
    // rows state the expected text byte for byte.
    information.FullNameForNetwork.b3CodingScheme = 2;
    // The short name gets an identifier but no length, to check below that an identifier alone
    // brings no text.
    information.ShortNameForNetwork.ucIei = 0x45;
    AirStructRoot root = StructureRoot("ST_LTE_EMM_INFORMATION", &information, kRelease13);
    // This one is fatal because the lines below index into the items. The six are the header part,
    // the two names, the time zone, the universal time and the daylight saving element.
    ASSERT_EQ(root.items.size(), 6u);
    // The text is the last leaf of a name element, and the identifier is the first.
    EXPECT_EQ(root.items[1].children.back().value, c.shown);
    // 69 is 0x45, which confirms that item 2 is the short name and that the two elements are not
    // swapped.
    EXPECT_EQ(root.items[2].children.front().value, "69");
    // The short name's length is 0, so its text stays empty.
    EXPECT_EQ(root.items[2].children.back().value, "");
  }
}

// A protected message with no inner octets never reads through its pointer.
TEST(NasEmmSecurityTree, ProtectedMessageWithoutInnerOctetsShowsAnEmptyValue) {
  // Value initialisation sets the inner octet count `n` to 0, which the first half of the test
  // relies on.
  qn::nas::ST_LTE_SECUR_PROTECTED_NAS_MSG message{};
  message.b4ProtDiscriminator = 7;
  message.b4SecurHeadType = 2;
  // These are real, readable octets, so if the count were ignored the value would show "07 41 "
  // and the comparison would fail.
  const unsigned char inner[] = {0x07, 0x41};
  // The member is a pointer to non-const octets, hence the cast. The array itself is const, so
  // nothing may write through this pointer.
  message.pucNasMsg = const_cast<unsigned char*>(inner);
  AirStructRoot root = StructureRoot("ST_LTE_SECUR_PROTECTED_NAS_MSG", &message, kRelease13);
  // Items 4 and 5, the count and the contents, come after the two header halves, the
  // authentication code and the sequence number. The check is fatal because they are indexed next.
  ASSERT_EQ(root.items.size(), 6u);
  EXPECT_EQ(TreeText(root.items[4]) + TreeText(root.items[5]),
            "UINT8 n = \"0\"\nUINT8 pucNasMsg = \"\"\n");
  message.n = 0xffffffffu;  // the count shows unsigned
  // The opposite case: the largest count with no buffer. The value must come out empty, since
  // following the count here would read through a null pointer.
  message.pucNasMsg = nullptr;
  // The tree is built again because the message has changed since the first one was made.
  root = StructureRoot("ST_LTE_SECUR_PROTECTED_NAS_MSG", &message, kRelease13);
  // The count is still shown as it stands in the structure, 4294967295 and not -1, even though no
  // contents go with it.
  EXPECT_EQ(TreeText(root.items[4]) + TreeText(root.items[5]),
            "UINT8 n = \"4294967295\"\nUINT8 pucNasMsg = \"\"\n");
}

}  // namespace
}  // namespace qn::ethergram
