// The trees against an independent reading: tshark's NB-IoT RRC dissectors, run as a black box on
// the same octets (tests/data/tshark_rrc_reference.sh wrote rrc_tshark.txt), found the values
// that the trees' leaves must show, compared as values: numbers in decimal, tshark's octets in
// hex against the trees' decimal leaves, byte arrays and hex leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ethergram/rrc/tests/rrc_message_test_support.h"

namespace qn::ethergram::rrc {
namespace {

using testing::Encodings;
using testing::MessageTree;

// Picks how the two sides are brought to one string before they are compared. For kHexNumber the
// tshark side is rewritten, by ReferenceReading; for the other readings tshark's text stays as it
// is and TreeReading builds the matching notation from the leaf.
enum class Reading : std::uint8_t {
  kDecimal,    // "1800" against the leaf's value
  kHexNumber,  // "beef" against the leaf's decimal value
  kHexOctets,  // "0741ab" against a hex leaf "07 41 ab "
  kByteArray,  // "123456789a" against an array branch of decimal bytes
  kHexDigits,  // "0,0,1" against a hex leaf of digits "00 00 01 "
};

// tshark's field, the tree leaves (by name, or by type text after "type:") that show it.
struct FieldLeaf {
  // Matched whole and case-sensitively by LeafOf, so it must equal the second column of the
  // reference file, prefix included.
  std::string_view field;
  // An exact node name, where a leading '*' is part of the name and not a wildcard. With the
  // "type:" prefix, the rest is compared with the node's type instead.
  std::string_view leaf;
  Reading reading;
};

// Several fields may share one leaf, as resumeIdentity_r13 and resumeID_r13 do. A field that
// occurs in the reference file but has no row here fails the test, so new reference values need a
// row first. If a field were listed twice, the first row would win.
constexpr FieldLeaf kFieldLeaves[] = {
    {"lte-rrc.schedulingInfoSIB1_r13", "ucSchedulInfoSib1R13", Reading::kDecimal},
    {"lte-rrc.systemInfoValueTag_r13", "ucSysInfoValTagR13", Reading::kDecimal},
    {"lte-rrc.mmec", "ucMmec", Reading::kHexNumber},
    {"lte-rrc.m_TMSI", "ulMTmsi", Reading::kHexNumber},
    {"lte-rrc.IMSI_Digit", "aucImsiDigit", Reading::kHexDigits},
    {"lte-rrc.extendedWaitTime_r13", "usExtendedWaitTimeR13", Reading::kDecimal},
    {"lte-rrc.extendedWaitTime_CPdata_r14", "usExtendedWaitTimeCPdataR14", Reading::kDecimal},
    {"lte-rrc.nextHopChainingCount_r13", "ucNextHopChainingCntR13", Reading::kDecimal},
    {"lte-rrc.dl_NAS_MAC", "usDlNasMac", Reading::kHexNumber},
    {"lte-rrc.carrierFreq_r13", "ulCarrFreqR13", Reading::kDecimal},
    {"lte-rrc.indexToMidPRB_r13", "cIndexToMidPrbR13", Reading::kDecimal},
    {"lte-rrc.p0_UE_NPUSCH_r13", "cP0UeNpuschR13", Reading::kDecimal},
    {"lte-rrc.drx_StartOffset_r13", "ucDrxStartOffsetR13", Reading::kDecimal},
    {"lte-rrc.releaseCause_r13", "enRelCauseR13", Reading::kDecimal},
    {"lte-rrc.resumeIdentity_r13", "aucResumeIdR13", Reading::kByteArray},
    {"lte-rrc.resumeID_r13", "aucResumeIdR13", Reading::kByteArray},
    {"lte-rrc.randomValue", "aucRandomVal", Reading::kByteArray},
    {"lte-rrc.cipheringAlgorithm", "enCipherAlgor", Reading::kDecimal},
    {"lte-rrc.integrityProtAlgorithm", "enIntegProtAlgor", Reading::kDecimal},
    {"lte-rrc.dedicatedInfoNAS_r13", "*pucDdctdInfoNasR13", Reading::kHexOctets},
    {"lte-rrc.DedicatedInfoNAS", "*pucDdctdInfoNasR13", Reading::kHexOctets},
    {"lte-rrc.c_RNTI", "usCRnti", Reading::kHexNumber},
    {"lte-rrc.physCellId", "usPhysCellId", Reading::kDecimal},
    {"lte-rrc.shortMAC_I", "usShortMacI", Reading::kHexNumber},
    {"lte-rrc.shortResumeMAC_I_r13", "usShortResumeMacIR13", Reading::kHexNumber},
    {"lte-rrc.establishmentCause_r13", "enEstCauseR13", Reading::kDecimal},
    {"lte-rrc.resumeCause_r13", "enResumeCauseR13", Reading::kDecimal},
    {"lte-rrc.reestablishmentCause_r13", "enReestablishmentCauseR13", Reading::kDecimal},
    {"lte-rrc.selectedPLMN_Identity_r13", "ucSelectedPlmnIdR13", Reading::kDecimal},
    {"lte-rrc.MCC_MNC_Digit", "type:UINT8_MCC_MNC_DIGIT", Reading::kDecimal},
    {"lte-rrc.mmegi", "usMmegi", Reading::kHexNumber},
    {"lte-rrc.dcn_ID_r14", "usDcnIdR14", Reading::kDecimal},
    {"lte-rrc.nrsrpResult_r14", "ucNrsrpResultR14", Reading::kDecimal},
    {"lte-rrc.nrsrqResult_r14", "cNrsrqResultR14", Reading::kDecimal},
    {"lte-rrc.band_r13", "usBandR13", Reading::kDecimal},
    {"lte-rrc.accessStratumRelease_r13", "enAcsStratumRelR13", Reading::kDecimal},
    {"lte-rrc.maxCID_r13", "usMaxCidR13", Reading::kDecimal},
    {"lte-rrc.drb_Identity_r13", "ucDrbIdR13", Reading::kDecimal},
    {"lte-rrc.DRB_Identity", "type:UINT8_DRB_ID", Reading::kDecimal},
    {"lte-rrc.eps_BearerIdentity_r13", "ucEpsBearerIdR13", Reading::kDecimal},
    {"lte-rrc.rrc_TransactionIdentifier", "ucRrcTransId", Reading::kDecimal},
    {"lte-rrc.priority_r13", "ucPriorityR13", Reading::kDecimal},
    {"lte-rrc.ue_Capability_ContainerExt_r14", "*pucUeCapabContainExtR14", Reading::kHexOctets},
    // The system information blocks: re-selection levels, timers, PCIs, service areas, bands
    // and the SC-MCCH and non-anchor carrier values.
    {"lte-rrc.q_RxLevMin_r13", "cQRxLevMinR13", Reading::kDecimal},
    {"lte-rrc.s_NonIntraSearch_r13", "ucSNonIntraSearchR13", Reading::kDecimal},
    {"lte-rrc.s_IntraSearchP_r13", "ucSIntraSearchPR13", Reading::kDecimal},
    {"lte-rrc.delta_RxLevMin_v1350", "cDeltaRxLevMinV1350", Reading::kDecimal},
    {"lte-rrc.s_IntraSearchP_v1360", "ucSIntraSearchPV1360", Reading::kDecimal},
    {"lte-rrc.t300_r13", "enT300R13", Reading::kDecimal},
    {"lte-rrc.t311_r13", "enT311R13", Reading::kDecimal},
    {"lte-rrc.PhysCellId", "*pusPhysCellId", Reading::kHexDigits},
    {"lte-rrc.MBMS_SAI_r11", "*pusMbmsSaiR11", Reading::kHexDigits},
    {"lte-rrc.FreqBandIndicator_NB_r13", "*pusFreqBandIndNbR13", Reading::kHexDigits},
    {"lte-rrc.indexToMidPRB_r14", "cIndexToMidPrbR14", Reading::kDecimal},
    {"lte-rrc.dl_CarrierIndex_r14", "ucDlCarrIndexR14", Reading::kDecimal},
    {"lte-rrc.sc_mcch_Offset_r14", "ucScMcchOffsetR14", Reading::kDecimal},
    {"lte-rrc.onDurationTimerSCPTM_r14", "enOnDurTimerScptmR14", Reading::kDecimal},
    {"lte-rrc.drx_InactivityTimerSCPTM_r14", "enDrxInactTimerScptmR14", Reading::kDecimal},
    {"lte-rrc.sf32", "ucSf32", Reading::kDecimal},
    {"lte-rrc.sf8192", "usSf8192", Reading::kDecimal},
    {"lte-rrc.npdcch_CarrierIndex_r14", "ucNpdcchCarrIndexR14", Reading::kDecimal},
    {"lte-rrc.pagingWeightAnchor_r14", "enPagingWeightAnchorR14", Reading::kDecimal},
    {"lte-rrc.nprach_ProbabilityAnchor_r14", "enNprachProbAnchorR14", Reading::kDecimal},
};

// The result points into the static table, so it stays valid for the whole run; nullptr means that
// the field has no row.
const FieldLeaf* LeafOf(std::string_view field) {
  for (const FieldLeaf& f : kFieldLeaves)
    if (f.field == field) return &f;
  return nullptr;
}

// The structure name the viewer asks for, by decoder PDU.
const char* StructNameOf(std::uint16_t pdu) {
  // The position is the PDU number: 0 gives ST_BCCH_BCH_MSG_NB and 6 gives ST_UL_DCCH_MSG_NB. The
  // order must therefore follow the decoder's numbering.
  constexpr const char* kNames[] = {
      "ST_BCCH_BCH_MSG_NB", "ST_BCCH_DL_SCH_MSG_NB", "ST_PCCH_MSG_NB",   "ST_DL_CCCH_MSG_NB",
      "ST_DL_DCCH_MSG_NB",  "ST_UL_CCCH_MSG_NB",     "ST_UL_DCCH_MSG_NB"};
  // A number past the table yields nullptr, which the test asserts against, rather than a read out
  // of bounds.
  return pdu < std::size(kNames) ? kNames[pdu] : nullptr;
}

// A trailing separator adds no empty part, so "07 41 ab " gives three parts, but two separators in
// a row do give an empty one. Empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// The comma goes in only once text holds something, so {"1", "2"} gives "1,2" and an empty list
// gives an empty string.
std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : ",") + part;
  return text;
}

// Walks depth first, parent before children, and keeps going below a match. The order of found is
// thus the order of the tree, which matters because the joined values are compared with tshark's
// list position by position. The pointers refer to nodes inside the caller's tree, which must
// outlive them.
void CollectLeaves(const AirStructNode& node, std::string_view leaf,
                   std::vector<const AirStructNode*>& found) {
  const bool by_type = leaf.starts_with("type:");
  // substr(5) drops the five characters of "type:".
  if ((by_type ? node.type == leaf.substr(5) : node.name == leaf)) found.push_back(&node);
  for (const AirStructNode& child : node.children) CollectLeaves(child, leaf, found);
}

// What the tree shows for a field, in tshark's notation of that field.
std::string TreeReading(const AirStructRoot& root, const FieldLeaf& f) {
  std::vector<const AirStructNode*> nodes;
  for (const AirStructNode& item : root.items) CollectLeaves(item, f.leaf, nodes);
  std::vector<std::string> values;
  for (const AirStructNode* node : nodes) {
    switch (f.reading) {
      case Reading::kDecimal:
        // The BCCH-DL-SCH layout shows some digit lists (the MNC) as one hex leaf "*puc...".
        if (!node->name.starts_with("*puc")) {
          values.push_back(node->value);
          break;
        }
        // Such a leaf holds hex octets, so "00 01" has to be split and read as "0,1" to match
        // tshark's separate digits.
        [[fallthrough]];
      case Reading::kHexDigits:
        // Each token becomes a value of its own with leading zeros gone: "00 00 01 " gives
        // "0,0,1". The width of a token is free, so 16-bit elements work too: a token "01f4" gives
        // 500.
        for (const std::string& digit : Split(node->value, ' '))
          if (!digit.empty()) values.push_back(std::to_string(std::stoi(digit, nullptr, 16)));
        break;
      case Reading::kHexNumber:
      // Only the spaces are removed: "07 41 ab " becomes "0741ab", while a kHexNumber leaf,
      // already decimal, passes through unchanged.
      case Reading::kHexOctets: {
        std::string hex;
        for (char c : node->value)
          if (c != ' ') hex += c;
        values.push_back(hex);
        break;
      }
      case Reading::kByteArray: {
        std::string hex;
        // Room for two hex digits and the terminating null, enough for an element from 0 to 255.
        char byte[3];
        for (const AirStructNode& element : node->children) {
          // The zero padding keeps two digits for each octet: children "18" and "5" give "1205",
          // where plain %x would give "125".
          std::snprintf(byte, sizeof byte, "%02x", std::stoi(element.value));
          hex += byte;
        }
        values.push_back(hex);
        break;
      }
    }
  }
  // Values of repeated leaves are joined in tree order; if no leaf matched, the result is an empty
  // string.
  return Join(values);
}

// tshark's value in the tree's notation: hex numbers become decimal.
std::string ReferenceReading(const std::string& values, const FieldLeaf& f) {
  // The other readings are already matched on the tree side, so the text passes through untouched.
  if (f.reading != Reading::kHexNumber) return values;
  std::vector<std::string> decimal;
  // Going through a number makes leading zeros irrelevant: "beef,00ff" becomes "48879,255". The
  // unsigned conversion is needed for 32-bit values such as m_TMSI, which can exceed the range of
  // a signed int.
  for (const std::string& hex : Split(values, ','))
    decimal.push_back(std::to_string(std::stoul(hex, nullptr, 16)));
  return Join(decimal);
}

TEST(RrcReferenceTree, ValuesAgreeWithTshark) {
  std::ifstream file(RRC_TEST_DATA "/rrc_tshark.txt");
  int compared = 0;
  for (std::string line; std::getline(file, line);) {
    // Blank lines and '#' comments are not counted as comparisons.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string message, field, values;
    // Extraction stops at whitespace, so a row is three columns and its list of values must use
    // commas without spaces.
    fields >> message >> field >> values;
    SCOPED_TRACE(message + " " + field);
    const FieldLeaf* leaf = LeafOf(field);
    // The ASSERT checks end the whole test at the first bad row, since nothing sensible could be
    // compared after them; the EXPECT on the values lets the remaining rows run.
    ASSERT_TRUE(leaf) << "no tree leaf for " << field;
    const char* struct_name = StructNameOf(Encodings().at(message).pdu);
    ASSERT_TRUE(struct_name);
    // Built anew for each row and kept in a local, so the node pointers that TreeReading collects
    // stay valid during the comparison.
    const AirStructRoot root = MessageTree(message, struct_name);
    ASSERT_EQ(root.name, struct_name);
    EXPECT_EQ(TreeReading(root, *leaf), ReferenceReading(values, *leaf));
    ++compared;
  }
  // Also catches a reference file that is absent or cut short: if it fails to open, the loop body
  // never runs and compared stays 0. Rows whose values differ are counted as well.
  EXPECT_GE(compared, 120);  // the reading covers every channel and every system information block
}

}  // namespace
}  // namespace qn::ethergram::rrc
