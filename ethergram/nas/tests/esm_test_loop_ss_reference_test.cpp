// The ESM, test-loop and SS trees against an independent reading: the messages of
// data/esm_test_loop_ss_messages.txt go through the NAS codec and the library, and the values
// the tree shows are compared, field for field, with what tshark found in the same octets
// (data/esm_test_loop_ss_tshark.txt, made by data/tshark_esm_test_loop_ss.sh).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ethergram/nas/tests/nas_tree_test_support.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram::nas {
namespace {

// Runs recorded messages through the NAS codec and the tree library and checks the result, column
// by column, against readings stored on disk. DataLines loads both data files, dropping empty
// lines and those that start with '#', and the test pairs the two lists by position. For each
// message, Read walks the decoded tree depth first and fills a vector of strings indexed by Field,
// while Fields splits the stored reading into a vector of the same size. The order of Field must
// therefore match the column order of the readings. A file that cannot be opened yields no lines,
// which the test's minimum count catches.
std::vector<std::string> DataLines(const std::string& name) {
  std::ifstream in(std::string(QN_NAS_TREE_TEST_DATA) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// The fields of the reading, in the order of the script's -e list.
enum Field {
  kEsmType,
  kTestLoopType,
  kSsType,
  kBearerId,
  kPti,
  kEsmCause,
  kLinkedBearerId,
  kApn,
  kIpv4,
  kQci,
  kTftOperation,
  kFilterIds,
  kOptionIds,
  kUserData,
  kNotification,
  kLoopMode,
  kSduSizes,
  kDrbs,
  kPduDelay,
  kRepetitions,
  kUplinkDelay,
  kComponentTypes,
  kInvokeIds,
  kCodes,
  kSsCause,
  kSsVersion,
  kFieldCount
};

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  // getline drops an empty last field: "a;;" gives "a" and "" but no third string.
  for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
  // Pads the missing trailing columns with empty strings, so that indexing by any Field value
  // stays in range.
  fields.resize(kFieldCount);
  return fields;
}

// At least two digits, as in the stored readings: 5 gives 0x05 and 193 gives 0xc1.
std::string Hex2(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02x", value);
  return text;
}
// A missing leaf counts as 0; a present one must hold decimal text, since stoul throws on anything
// else.
unsigned Number(const AirStructNode* leaf) { return leaf ? std::stoul(leaf->value) : 0; }
// Looks at direct children only and returns the first match; the pointer is into the tree and
// lives no longer than it.
const AirStructNode* Child(const AirStructNode& node, std::string_view name) {
  for (const AirStructNode& child : node.children)
    if (child.name == name) return &child;
  return nullptr;
}
// Builds the comma lists used for repeated values: "5" and then "6" give "5,6".
void Append(std::string& list, const std::string& item) {
  list += (list.empty() ? "" : ",") + item;
}
// An element that the message carried: its tag (or, without one, its length) is not zero.
bool Carried(const AirStructNode& element) {
  const AirStructNode* tag = Child(element, "ucIei");
  if (!tag) tag = Child(element, "ucLen");
  return tag && tag->value != "0";
}

// An APN as the tree shows it (label lengths as characters) in dotted form.
std::string DottedApn(const std::string& labels) {
  std::string dotted;
  for (std::size_t i = 0; i < labels.size();) {
    // The cast keeps a length octet above 127 from turning negative where char is signed.
    const std::size_t length = static_cast<unsigned char>(labels[i]);
    if (!dotted.empty()) dotted += '.';
    dotted += labels.substr(i + 1, length);
    // Steps over the length octet and its label, so octets 3 'a' 'b' 'c' 2 'd' 'e' give "abc.de";
    // even a zero length moves on by one.
    i += 1 + length;
  }
  return dotted;
}

// The tree's reading in the script's fields.
void Read(const AirStructNode& node, std::vector<std::string>& r) {
  // The branch is chosen by the node's type; unless a case returns, the walk then goes on to the
  // leaf names and the children.
  const std::string& type = node.type;
  if (type == "ST_LTE_BEARER_MSG_HEADER") {
    r[kEsmType] = Hex2(Number(Child(node, "ucMsgType")));
    r[kBearerId] = Child(node, "b4EpsBearerIdentity")->value;
    r[kPti] = Child(node, "ucProcedureTransactionIdentity")->value;
  } else if (type == "ST_LTC_MSG_HEADER") {
    r[kTestLoopType] = Hex2(Number(Child(node, "ucMsgType")));
  } else if (type == "ST_LTE_SS_MSG_HEADER") {
    r[kSsType] = Hex2(Number(Child(node, "ucMsgType")));
  } else if (type == "ST_ESM_CAUSE_IE" && Carried(node)) {
    Append(r[kEsmCause], Child(node, "ucCauseValue")->value);
  } else if ((type == "ST_ACS_POINT_NAME_IE_MLV" || type == "ST_ACS_POINT_NAME_IE") &&
             Carried(node)) {
    const AirStructNode* value = Child(node, "aucAcsPointNameValue");
    std::string labels = value->value;
    if (value->kind == kBranch) {  // the tagged form's octets as numbers, to its length
      labels.clear();
      for (std::size_t i = 0; i < Number(Child(node, "ucLen")); ++i)
        labels += static_cast<char>(Number(&value->children[i]));
    }
    r[kApn] = DottedApn(labels);
  } else if (type == "ST_PDN_ADDRESS_IE_SEQ1") {
    std::string address;
    for (const AirStructNode& octet : node.children[0].children)
      address += (address.empty() ? "" : ".") + octet.value;
    r[kIpv4] = address;
  } else if (type == "ST_EPS_QUAL_OF_SERVICE_IE_M" && Carried(node)) {
    r[kQci] = Child(node, "ucQci")->value;
  } else if (type == "ST_TRAF_FLOW_TEMPLATE_IE_M" && Carried(node)) {
    r[kTftOperation] = Child(node, "b3TftOperationCode")->value;
    const unsigned filters = Number(Child(node, "b4NumberOfPacketFilter"));
    const AirStructNode& header = *Child(node, "MsgHeader");
    // The header has no child when no filter list is shown, so that is tested before children[0]
    // is used; the count then keeps unused filter slots out.
    for (std::size_t i = 0; !header.children.empty() && i < filters; ++i)
      Append(r[kFilterIds], header.children[0].children[i].children[0].value);
  } else if ((type == "ST_PROT_CFG_OPTIONS_IE" || type == "ST_EXTENDED_PROT_CFG_OPTIONS_IE") &&
             Carried(node)) {
    // Children 4 and 5 hold the two option lists; both feed one column, in that order.
    for (std::size_t list = 4; list < 6; ++list)
      for (const AirStructNode& entry : node.children[list].children) {
        const AirStructNode& id = entry.children[0];
        // High octet first: 128 and 33 give 0x8021.
        const unsigned value = Number(&id.children[0]) << 8 | Number(&id.children[1]);
        char text[16];
        std::snprintf(text, sizeof text, "0x%04x", value);
        // Entries left at zero are not options the message carried, so they add nothing.
        if (value != 0) Append(r[kOptionIds], text);
      }
  } else if (type == "ST_USER_DATA_CONTAINER_IE_MLV") {
    for (char c : node.children[1].value)
      if (c != ' ') r[kUserData] += c;
  } else if (type == "ST_NOTIFICATION_IND_IE_LV") {
    r[kNotification] = Child(node, "ucLen")->value;  // the value octet
  } else if (type == "ST_LTC_LOOP_A_LB_SETUP_LIST" && node.name != "LoopALBSetupList[8]") {
    const AirStructNode& drb = node.children[0];
    // The size comes as two octets, high one first: 1 and 44 give 300.
    Append(r[kSduSizes], std::to_string(Number(&drb.children[0]) << 8 | Number(&drb.children[1])));
    // Only the low five bits are the bearer number: 0x23 gives 3.
    Append(r[kDrbs], std::to_string(Number(&drb.children[2]) & 0x1F));
  } else if (type == "ST_COMPONENT_IE_CHO" && !node.children.empty() &&
             node.name != "*pComponent") {
    const AirStructNode& component = node.children[0];
    // The tag octet less 0xA0 is the component type: 0xa1 (161) gives 1.
    Append(r[kComponentTypes], std::to_string(Number(&component.children[0]) - 0xA0));
    if (component.name == "RejectComponent") return;  // tshark shows no invoke ID for it
    Append(r[kInvokeIds], Child(*Child(component, "InvokeId"), "ucComponentId")->value);
    const AirStructNode* code = Child(component, "*pucOperationCode");
    if (!code) code = Child(component, "*pucErrorCode");
    // The code is read through a pointer and shown as hex text, so "3b" has to be parsed in base
    // 16 to give 59.
    Append(r[kCodes], std::to_string(std::stoul(code->value, nullptr, 16)));
    // Ends the walk at this component, so nothing beneath it is added a second time.
    return;
  } else if (type == "ST_CAUSE_TLV" && Carried(node)) {
    r[kSsCause] = Hex2(Number(Child(node, "b7CauseValue")));
  } else if (type == "ST_SS_VERSION_TLV" && Carried(node)) {
    r[kSsVersion] = Child(node, "ucSSVersionInfo")->value;
  }
  // These values are found by leaf name alone, whichever branch they stand in; a cause is
  // appended, the others keep the last value met.
  if (node.kind == kLeaf) {
    if (node.name == "ucEsmCause") Append(r[kEsmCause], node.value);
    if (node.name == "b4LinkedEpsBearerIdentity") r[kLinkedBearerId] = node.value;
    if (node.name == "ucUeTestLoopMode") r[kLoopMode] = node.value;
    if (node.name == "ucIpPduDelay") r[kPduDelay] = node.value;
    if (node.name == "ucReptNum") r[kRepetitions] = node.value;
    if (node.name == "ucUplinkDataDelay") r[kUplinkDelay] = node.value;
  }
  for (const AirStructNode& child : node.children) Read(child, r);
}

TEST(EsmTestLoopSsReferenceTree, TreesAgreeWithTshark) {
  const std::vector<std::string> messages = DataLines("esm_test_loop_ss_messages.txt");
  const std::vector<std::string> readings = DataLines("esm_test_loop_ss_tshark.txt");
  ASSERT_EQ(messages.size(), readings.size());
  // Two empty lists would also be equal in size, so a minimum keeps missing data from passing.
  ASSERT_GE(messages.size(), 40u);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(messages[i]);
    // A message line is a direction digit, one separator and then the octets in hex, hence the
    // offset of 2.
    const qn::nas::test::Bytes octets = qn::nas::test::Hex(messages[i].substr(2));
    const int direction = messages[i][0] - '0';
    const char* name = test::StructureName(octets, direction);
    ASSERT_NE(name, nullptr);
    const AirStructRoot root =
        test::DecodedRoot(name, messages[i].substr(2), static_cast<unsigned char>(direction));
    ASSERT_FALSE(root.name.empty());
    // Columns start empty, so a field that the tree lacks must be empty in the reading too.
    std::vector<std::string> ours(kFieldCount);
    for (const AirStructNode& item : root.items) Read(item, ours);
    // A copy that can be changed, because the two exceptions below adjust the expected values
    // before the comparison.
    std::vector<std::string> tshark = Fields(readings[i]);
    // CLOSE UE TEST LOOP shows neither its header nor its mode, only the mode's set-up.
    if (octets[0] == 0x0f && octets[1] == 0x80) tshark[kTestLoopType] = tshark[kLoopMode] = "";
    // tshark 4.0 takes the recommendation octet 3a for the cause octet; that cause is checked
    // against TS 24.008 in SupplementaryServiceTree.CauseFollowsItsFirstExtensionBit.
    if (octets[0] == 0x8b && octets[1] == 0x2a && octets.size() > 3 && !(octets[4] & 0x80))
      tshark[kSsCause] = ours[kSsCause];
    for (int f = 0; f < kFieldCount; ++f) EXPECT_EQ(ours[f], tshark[f]) << "field " << f;
  }
}

}  // namespace
}  // namespace qn::ethergram::nas
