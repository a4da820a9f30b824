// The trees against an independent reading: EMM messages read by tshark's NAS-EPS dissector as a
// black box (the NAS codec's reference messages in tracelens/capture/nas/tests/data, and the
// messages of every EMM tree in ethergram/nas/tests/data, each with tshark's reading and the
// script that made it) go through the codec and the library, and the key values the tree shows
// (message and security header types, identities, causes, TACs, timers, key set identifiers,
// sequence numbers, network names) match what tshark found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/ethergram.h"
#include "ethergram/nas/tests/nas_tree_test_support.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram {
namespace {

using nas::test::MessageStructure;
using nas::test::MessageStructures;
using nas::test::StructureName;

std::vector<std::string> DataLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line, std::size_t count) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
  fields.resize(count);
  return fields;
}

const AirStructNode* Child(const AirStructNode& node, std::string_view name) {
  for (const AirStructNode& child : node.children)
    if (child.name == name) return &child;
  return nullptr;
}
std::string ChildValue(const AirStructNode& node, std::string_view name) {
  const AirStructNode* child = Child(node, name);
  return child ? child->value : std::string();
}

unsigned ElementNumber(const AirStructNode& array) {
  unsigned value = 0;
  for (const AirStructNode& element : array.children)
    value = value << 8 | std::stoul(element.value);
  return value;
}

void Append(std::string& list, const std::string& item) {
  list += (list.empty() ? "" : ",") + item;
}

// What the tree shows, in tshark's terms.
struct TreeReading {
  std::string emm_type, security_header, esm_type, m_tmsi, emm_cause, tacs, timer, timer2, timer3,
      ksi, imsi, seq_no, seq_no_short, service_type, detach_ul, detach_dl;
};

// TACs of a TAI list: the partial lists its length octet covers (TS 24.301 9.9.3.33), each of
// b5NumOfElements + 1 elements.
void ReadTaiList(const AirStructNode& lv, TreeReading& r) {
  int remaining = std::stoi(ChildValue(lv, "ucListTypeNum"));
  for (const AirStructNode& list : Child(lv, "aPartialTrackingAreaIdentityList[16]")->children) {
    if (remaining <= 0) break;
    const unsigned elements = std::stoul(ChildValue(list, "b5NumOfElements")) + 1;
    const std::string type = ChildValue(list, "b2TypeOfList");
    const AirStructNode& form = list.children.back();
    if (type == "0") {
      const AirStructNode* tacs = Child(form, "aTac[16]");
      for (unsigned i = 0; i < elements && i < 16; ++i)
        Append(r.tacs, std::to_string(ElementNumber(tacs->children[i].children[0])));
      remaining -= 4 + 2 * static_cast<int>(elements);
    } else if (type == "1") {
      Append(r.tacs, std::to_string(ElementNumber(Child(form, "Tac")->children[0])));
      remaining -= 6;
    } else {
      for (unsigned i = 0; i < elements && i < 16; ++i)
        Append(r.tacs, std::to_string(
                           ElementNumber(Child(form.children[0].children[i], "Tac")->children[0])));
      remaining -= 1 + 5 * static_cast<int>(elements);
    }
  }
}

// IMSI digits: the EPS form keeps digit 1 beside the type and two digits an octet, the six-form
// identity keeps digit pairs; a filler 15 ends the digits.
void ReadImsi(const AirStructNode& imsi, TreeReading& r) {
  std::string digits = ChildValue(imsi, "b4D1") + ChildValue(imsi, "b4Dight");
  auto add = [&](unsigned digit) {
    if (digit < 10) digits += std::to_string(digit);
  };
  if (const AirStructNode* octets = Child(imsi, "aucDigit")) {
    for (const AirStructNode& octet : octets->children) {
      const unsigned value = std::stoul(octet.value);
      add(value & 15);
      add(value >> 4);
    }
  } else {
    for (const AirStructNode& pair : Child(imsi, "aDigit[7]")->children) {
      add(std::stoul(pair.children[0].value));
      add(std::stoul(pair.children[1].value));
    }
  }
  if (r.imsi.empty()) r.imsi = digits;
}

void Read(const AirStructNode& node, TreeReading& r) {
  if (node.name == "ucMsgType" && r.emm_type.empty()) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", unsigned(std::stoul(node.value)));
    r.emm_type = text;
  }
  if (node.name == "b4SecurHeadType" && r.security_header.empty()) r.security_header = node.value;
  if (node.name == "ucEmmCause") Append(r.emm_cause, node.value);
  if (node.name == "pucEsmMessageContainerContents" && node.value.size() >= 9)
    r.esm_type = "0x" + node.value.substr(6, 2);
  if ((node.name == "b3NasKeySetIdentifier" || node.name == "b3KSI") && r.ksi.empty())
    r.ksi = node.value;
  if (node.name == "ucSeqNum") r.seq_no = node.value;
  if (node.name == "b5KsiAndSequenceNum") r.seq_no_short = node.value;
  if (node.name == "b4ServiceType") r.service_type = node.value;
  if (node.name == "b3DetachType") r.detach_ul = node.value;
  if (node.name == "b4DetachType") r.detach_dl = node.value;
  const AirStructNode* m_tmsi = Child(node, "aucMTmsi");
  const AirStructNode* type = Child(node, "b3TypeOfId");
  if (!type) type = Child(node, "b3TypeOfIdentity");
  if (m_tmsi && type && type->value == "6")
    Append(r.m_tmsi, std::to_string(ElementNumber(*m_tmsi)));
  const AirStructNode* tac = Child(node, "aucTac");
  const std::string iei = ChildValue(node, "ucIei");
  if (tac && !iei.empty() && iei != "0") Append(r.tacs, std::to_string(ElementNumber(*tac)));
  // Optional elements count when their tag is set; the value octet of a mandatory timer always.
  const bool carried = iei != "0";
  if (node.type == "ST_EMM_CAUSE_IE" && carried)
    Append(r.emm_cause, ChildValue(node, "ucCauseValue"));
  if ((node.type == "ST_GPRS_TIMER_IE" && carried) || node.type == "ST_GPRS_TIMER_IE_MV")
    Append(r.timer, ChildValue(node, "b5TimerValue"));
  if (node.type == "ST_GPRS_TIMER2_IE" && carried)
    Append(r.timer2, ChildValue(node, "b5TimerValue"));
  if (node.type == "ST_GPRS_TIMER3_IE" && carried)
    Append(r.timer3, ChildValue(node, "b5TimerValue"));
  if (node.name == "Imsi") ReadImsi(node, r);
  if (node.type == "ST_TRACKING_AREA_IDENTITY_LIST_LV") return ReadTaiList(node, r);
  for (const AirStructNode& child : node.children) Read(child, r);
}

TreeReading ReadTree(const qn::nas::test::Bytes& octets, int direction, const char* name) {
  qn::nas::test::Decoded decoded(octets, static_cast<unsigned char>(direction));
  EXPECT_EQ(decoded.result(), 0);
  TreeReading r;
  if (decoded.result() != 0) return r;
  AirStructRoot root;
  EXPECT_EQ(
      ParseAirStructByName(name, const_cast<char*>(reinterpret_cast<const char*>(decoded.bytes())),
                           root, kReleaseMaster),
      1);
  for (const AirStructNode& item : root.items) Read(item, r);
  // SECURITY MODE REJECT and EMM STATUS keep the EMM cause in a root leaf named after the type
  // of identity.
  if (root.name == "ST_LTE_SECURITY_MODE_REJECT" || root.name == "ST_LTE_EMM_STATUS")
    r.emm_cause = root.items.back().value;
  return r;
}

// The EMM messages of the codec's reference set whose octets the tree shows in full. Its ATTACH
// ACCEPT is left out: the GUTI follows the location area identification, out of TS 24.301
// order, and tshark reports no M-TMSI for it. TRACKING AREA UPDATE REQUEST has no tree name
// here: the codec does not keep its additional GUTI, whose M-TMSI tshark reports.
TEST(NasReferenceTree, KeyValuesAgreeWithTshark) {
  const std::string data = QN_NAS_TEST_DATA;
  const std::vector<std::string> messages = DataLines(data + "/nas_reference_messages.txt");
  const std::vector<std::string> readings = DataLines(data + "/nas_reference_tshark.txt");
  ASSERT_EQ(messages.size(), readings.size());
  int compared = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const qn::nas::test::Bytes octets = qn::nas::test::Hex(messages[i].substr(2));
    const int direction = messages[i][0] - '0';
    const char* name = StructureName(octets, direction);
    const bool emm = (octets[0] & 0x0f) == 7;
    if (!name || !emm || octets[1] == 0x42 || octets[1] == 0x48) continue;
    SCOPED_TRACE(messages[i]);
    const TreeReading ours = ReadTree(octets, direction, name);
    const std::vector<std::string> tshark = Fields(readings[i], 7);
    EXPECT_EQ(ours.emm_type, tshark[0]);
    EXPECT_EQ(ours.esm_type, tshark[1]);
    EXPECT_EQ(ours.m_tmsi, tshark[2]);
    EXPECT_EQ(ours.emm_cause, tshark[4]);
    EXPECT_EQ(ours.tacs, tshark[6]);
    ++compared;
  }
  EXPECT_EQ(compared, 20);
}

// One message of every EMM tree, the protected forms included: every key value tshark reports
// is the tree's, and the tree shows no cause, identity, TAC or timer that tshark does not find.
TEST(NasReferenceTree, EveryEmmTreeAgreesWithTshark) {
  const std::string data = QN_EMM_TREE_TEST_DATA;
  const std::vector<std::string> messages = DataLines(data + "/emm_tree_messages.txt");
  const std::vector<std::string> readings = DataLines(data + "/emm_tree_tshark.txt");
  ASSERT_EQ(messages.size(), readings.size());
  std::vector<std::string> names;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(messages[i]);
    const qn::nas::test::Bytes octets = qn::nas::test::Hex(messages[i].substr(2));
    const int direction = messages[i][0] - '0';
    const char* name = StructureName(octets, direction);
    ASSERT_NE(name, nullptr);
    names.push_back(name);
    const TreeReading ours = ReadTree(octets, direction, name);
    const std::vector<std::string> tshark = Fields(readings[i], 15);
    EXPECT_EQ(ours.emm_type, tshark[0]);
    EXPECT_EQ(ours.security_header, tshark[1]);
    EXPECT_EQ(ours.m_tmsi, tshark[2]);
    EXPECT_EQ(ours.emm_cause, tshark[3]);
    EXPECT_EQ(ours.tacs, tshark[4]);
    EXPECT_EQ(ours.timer, tshark[5]);
    EXPECT_EQ(ours.timer2, tshark[6]);
    EXPECT_EQ(ours.timer3, tshark[7]);
    EXPECT_EQ(ours.imsi, tshark[9]);
    EXPECT_EQ(ours.seq_no, tshark[10]);
    EXPECT_EQ(ours.seq_no_short, tshark[11]);
    EXPECT_EQ(ours.detach_ul, tshark[13]);
    EXPECT_EQ(ours.detach_dl, tshark[14]);
    // tshark reports these only where the message carries them as such; the trees also show
    // them where a structure of another message holds the same octet.
    if (!tshark[8].empty()) {
      EXPECT_EQ(ours.ksi, tshark[8]);
    }
    if (!tshark[12].empty()) {
      EXPECT_EQ(ours.service_type, tshark[12]);
    }
  }
  // Every EMM structure of the dispatch is read once at least.
  for (const MessageStructure& t : MessageStructures(7))
    EXPECT_NE(std::find(names.begin(), names.end(), t.name), names.end()) << t.name;
  EXPECT_NE(std::find(names.begin(), names.end(), "ST_LTE_SECUR_PROTECTED_NAS_MSG"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "ST_LTE_SERVICE_REQ"), names.end());
}

// EMM INFORMATION's network names in GSM 7-bit septets and in UCS2, shown through the viewer's
// path: each name leaf holds the text tshark decodes from the same octets.
TEST(NasReferenceTree, NetworkNamesReadAsTsharkDecodesThem) {
  const std::string data = QN_EMM_TREE_TEST_DATA;
  const std::vector<std::string> messages = DataLines(data + "/network_name_messages.txt");
  const std::vector<std::string> readings = DataLines(data + "/network_names_tshark.txt");
  ASSERT_EQ(messages.size(), 3u);
  ASSERT_EQ(messages.size(), readings.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(messages[i]);
    const qn::nas::test::Bytes octets = qn::nas::test::Hex(messages[i].substr(2));
    const nas::test::ViewerTree shown =
        nas::test::ShowAsViewer(octets, static_cast<unsigned char>(messages[i][0] - '0'));
    ASSERT_EQ(shown.name, "ST_LTE_EMM_INFORMATION");
    std::string names;
    for (const char* branch : {"FullNameForNetwork", "ShortNameForNetwork"}) {
      const AirStructNode* name = nas::test::Find(shown.root, branch);
      ASSERT_NE(name, nullptr);
      if (!names.empty()) names += ',';
      names += name->children.back().value;
    }
    EXPECT_EQ(names, readings[i]);
  }
}

}  // namespace
}  // namespace qn::ethergram
