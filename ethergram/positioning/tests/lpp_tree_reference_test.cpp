// Every LPP message of sigunpack's independently encoded library (Erlang's asn1, PDUs 9 and 10),
// decoded and shown as a tree, against tshark's reading of the same octets
// (sigunpack/tests/data/library_readings.txt): the key values agree field by field.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ethergram/positioning/tests/positioning_tree_support.h"
#include "sigunpack/tests/outside_encodings.h"
#include "sigunpack/tests/tshark_readings.h"

namespace qn::ethergram {
namespace {

// The leaf values of a tree in pre-order, each under its member name, under
// "<parent>.<member>", and, for an array element, under "<parent>[]".
using LeafValues = std::map<std::string, std::vector<std::string>>;

void CollectLeaves(const AirStructNode& node, const std::string& parent, LeafValues& leaves) {
  if (node.kind == kLeaf) {
    leaves[node.name].push_back(node.value);
    leaves[parent + "." + node.name].push_back(node.value);
    if (node.name.starts_with('[')) leaves[parent + "[]"].push_back(node.value);
  }
  for (const AirStructNode& child : node.children) CollectLeaves(child, node.name, leaves);
}

std::string Joined(const std::vector<std::string>& values) {
  std::string s;
  for (const std::string& v : values) s += (s.empty() ? "" : ",") + v;
  return s;
}

std::string Same(const std::string& shown) { return shown; }

// The tree shows octets as "01 02 03 "; tshark as "01:02:03".
std::string ColonOctets(const std::string& shown) {
  std::istringstream octets(shown);
  std::string octet, s;
  while (octets >> octet) s += (s.empty() ? "" : ":") + octet;
  return s;
}

// MNC digits held one per octet ("00 01 "), shown by tshark one digit per item.
std::string OctetDigits(const std::string& shown) {
  std::istringstream octets(shown);
  std::string octet;
  std::vector<std::string> digits;
  while (octets >> octet) digits.push_back(std::to_string(std::stoul(octet, nullptr, 16)));
  return Joined(digits);
}

// The 28-bit cell identity the tree shows as a number; tshark shows the BIT STRING
// left-aligned in four octets (TS 36.355 CellGlobalIdEUTRA-AndUTRA).
std::string CellIdentityOctets(const std::string& shown) {
  const unsigned long aligned = std::stoul(shown) << 4;
  char s[12];
  std::snprintf(s, sizeof s, "%02lx:%02lx:%02lx:%02lx", aligned >> 24 & 0xff, aligned >> 16 & 0xff,
                aligned >> 8 & 0xff, aligned & 0xff);
  return s;
}

struct FieldMatch {
  const char* tshark;                               // tshark's field
  const char* tree;                                 // the tree's leaf key (see LeafValues)
  std::string (*shown)(const std::string&) = Same;  // the tree's value as tshark shows it
};

// Both sides show each of these only when the message holds it, so a field one side shows and
// the other does not is a disagreement as well.
const FieldMatch kMatches[] = {
    {"lpp.initiator", "enInitiator"},
    {"lpp.transactionNumber", "ucTransactionNum"},
    {"lpp.endTransaction", "bEndTrans"},
    {"lpp.sequenceNumber", "ucSequenceNum"},
    {"lpp.ackRequested", "bAckRequested"},
    {"lpp.ackIndicator", "ucAckInd"},
    {"lpp.physCellId", "usPhysCellId"},
    {"lpp.arfcnEUTRA", "usArfcnEutra"},
    {"lpp.rsrp_Result", "ucRsrpResult"},
    {"lpp.rsrq_Result", "ucRsrqResult"},
    {"lpp.measuredResultsList", "MeasResultList.ulCnt"},
    {"lpp.mcc_item", "aucEcgiInt4[]"},
    {"lpp.mnc", "Mnc.ulCnt"},
    {"lpp.mnc_item", "Mnc.*pucEcgiInt5", OctetDigits},
    {"lpp.cellidentity", "ulCellidentity", CellIdentityOctets},
    {"lpp.epdu_RequestAssistanceData", "*pEpduReqAssistData.ulCnt"},
    {"lpp.ePDU_ID", "usEpduId"},
    {"lpp.ePDU_Name", "aucEpduName"},
    {"lpp.ePDU_Body", "*pucEpduBody", ColonOctets},
};

std::vector<std::string> Values(const std::map<std::string, std::vector<std::string>>& values,
                                const std::string& key) {
  const auto found = values.find(key);
  return found == values.end() ? std::vector<std::string>{} : found->second;
}

TEST(LppTreeReference, KeyValuesAgreeWithTshark) {
  const auto readings =
      sigunpack::testing::ReadTsharkReadings(SIGUNPACK_TEST_DATA "/library_readings.txt");
  int messages = 0;
  for (const auto& [message, encoding] :
       sigunpack::testing::ReadEncodings(testing::kLibraryEncodings)) {
    if (encoding.pdu != 9 && encoding.pdu != 10) continue;  // the LPP PDUs
    ++messages;
    SCOPED_TRACE(message);
    AirStructRoot root;
    ASSERT_FALSE(
        testing::DecodedPositioningTree(testing::kLibraryEncodings, message.c_str(), root).empty());
    LeafValues leaves;
    for (const AirStructNode& item : root.items) CollectLeaves(item, root.name, leaves);
    ASSERT_EQ(readings.count(message), 1u);
    const auto& shown = readings.at(message);

    // The body's choices down to the release-9 IEs: LPP-MessageBody, c1, criticalExtensions, c1.
    const std::vector<std::string> path = {
        Values(shown, "lpp.lpp_MessageBody").at(0), Values(shown, "lpp.c1").at(0),
        Values(shown, "lpp.criticalExtensions").at(0), Values(shown, "lpp.c1").at(1)};
    std::vector<std::string> choices = Values(leaves, "ucChoice");
    choices.resize(4);
    EXPECT_EQ(Joined(choices), Joined(path));

    int compared = 0;
    for (const FieldMatch& match : kMatches) {
      std::vector<std::string> ours;
      for (const std::string& value : Values(leaves, match.tree)) {
        // tshark shows no line for an empty OCTET STRING (the second EPDU's body)
        if (!value.empty()) ours.push_back(match.shown(value));
      }
      const std::vector<std::string> theirs = Values(shown, match.tshark);
      EXPECT_EQ(Joined(ours), Joined(theirs)) << match.tshark << " / " << match.tree;
      compared += !theirs.empty();
    }
    EXPECT_GE(compared, 1);
  }
  EXPECT_GE(messages, 5);
}

}  // namespace
}  // namespace qn::ethergram
