// The trees against an independent reading: the NAS codec's reference messages
// (tracelens/capture/nas/tests/data, read by tshark's NAS-EPS dissector as a black box) go
// through the codec and the library, and the key values the tree shows (message type, inner ESM
// type, M-TMSIs of GUTIs, TACs of tracking area identities) match what tshark found.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/ethergram.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram {
namespace {

std::vector<std::string> DataLines(const std::string& name) {
  std::ifstream in(std::string(QN_NAS_TEST_DATA) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ';');) fields.push_back(field);
  fields.resize(7);
  return fields;
}

// The EMM messages whose trees are built, by message type. TRACKING AREA UPDATE REQUEST is left
// out: the codec does not keep its additional GUTI, whose M-TMSI tshark reports.
struct TreeName {
  int type;
  const char* name;
};
constexpr TreeName kTrees[] = {
    {0x41, "ST_LTE_ATTACH_REQ"},
    {0x4b, "ST_LTE_TRACKING_AREA_UPDATE_REJECT"},
};

const char* TreeNameOf(int type) {
  for (const TreeName& t : kTrees)
    if (t.type == type) return t.name;
  return nullptr;
}

const AirStructNode* Child(const AirStructNode& node, std::string_view name) {
  for (const AirStructNode& child : node.children)
    if (child.name == name) return &child;
  return nullptr;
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

// The tree's reading in tshark's fields: EMM type, ESM type, M-TMSI, -, EMM cause, -, TACs.
struct TreeReading {
  std::string emm_type, esm_type, m_tmsi, emm_cause, tacs;
};

void Read(const AirStructNode& node, TreeReading& r) {
  if (node.name == "ucMsgType" && r.emm_type.empty()) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", unsigned(std::stoul(node.value)));
    r.emm_type = text;
  }
  if (node.name == "ucEmmCause") Append(r.emm_cause, node.value);
  if (node.name == "pucEsmMessageContainerContents" && node.value.size() >= 9)
    r.esm_type = "0x" + node.value.substr(6, 2);
  const AirStructNode* m_tmsi = Child(node, "aucMTmsi");
  const AirStructNode* type = Child(node, "b3TypeOfId");
  if (!type) type = Child(node, "b3TypeOfIdentity");
  if (m_tmsi && type && type->value == "6")
    Append(r.m_tmsi, std::to_string(ElementNumber(*m_tmsi)));
  const AirStructNode* tac = Child(node, "aucTac");
  const AirStructNode* iei = Child(node, "ucIei");
  if (tac && iei && iei->value != "0") Append(r.tacs, std::to_string(ElementNumber(*tac)));
  for (const AirStructNode& child : node.children) Read(child, r);
}

TEST(NasReferenceTree, KeyValuesAgreeWithTshark) {
  const std::vector<std::string> messages = DataLines("nas_reference_messages.txt");
  const std::vector<std::string> readings = DataLines("nas_reference_tshark.txt");
  ASSERT_EQ(messages.size(), readings.size());
  int compared = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const qn::nas::test::Bytes octets = qn::nas::test::Hex(messages[i].substr(2));
    if (octets.size() < 2 || octets[0] != 0x07) continue;  // EMM, plain
    const char* name = TreeNameOf(octets[1]);
    if (!name) continue;
    SCOPED_TRACE(messages[i]);
    qn::nas::test::Decoded decoded(octets, static_cast<unsigned char>(messages[i][0] - '0'));
    ASSERT_EQ(decoded.result(), 0);
    AirStructRoot root;
    ASSERT_EQ(ParseAirStructByName(
                  name, const_cast<char*>(reinterpret_cast<const char*>(decoded.bytes())), root,
                  kReleaseMaster),
              1);
    TreeReading ours;
    for (const AirStructNode& item : root.items) Read(item, ours);
    const std::vector<std::string> tshark = Fields(readings[i]);
    EXPECT_EQ(ours.emm_type, tshark[0]);
    EXPECT_EQ(ours.esm_type, tshark[1]);
    EXPECT_EQ(ours.m_tmsi, tshark[2]);
    EXPECT_EQ(ours.emm_cause, tshark[4]);
    EXPECT_EQ(ours.tacs, tshark[6]);
    ++compared;
  }
  EXPECT_EQ(compared, 2);
}

}  // namespace
}  // namespace qn::ethergram
