// The codec against an independent reading: tshark's NAS-EPS dissector read the same
// hand-built messages (data/tshark_nas_reference.sh, output committed beside it). For every
// message the type agrees, and each key field tshark found holds the same value here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::nas::test {
namespace {

std::vector<std::string> DataLines(const std::string& name, bool skip_comments) {
  std::ifstream in(std::string(QN_NAS_TEST_DATA) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (skip_comments && (line.empty() || line[0] == '#')) continue;
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// tshark's fields of one message.
struct Reading {
  std::string emm_type, esm_type, m_tmsi, apn, emm_cause, esm_cause, tacs;
};
Reading ParseReading(const std::string& line) {
  std::vector<std::string> f = Split(line, ';');
  f.resize(7);
  return {f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
}

std::string HexType(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", value);
  return text;
}

std::string Be32(const unsigned char* p) {
  return std::to_string(unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 |
                        unsigned(p[3]));
}

// An access point name value (length-prefixed labels) as dotted text.
std::string ApnText(const unsigned char* value, unsigned length) {
  std::string text;
  for (unsigned i = 0; i < length;) {
    const unsigned label = value[i++];
    if (!text.empty()) text += '.';
    for (unsigned k = 0; k < label && i < length; ++k) text += static_cast<char>(value[i++]);
  }
  return text;
}

// The TACs of a type-0 partial list (head octet, PLMN, then two octets a TAC). Its element count
// is 5 bits: 0 to 15 give 1 to 16 elements, the values above are read as 16 (TS 24.301 9.9.3.33).
std::string TacsOfPartialList(const unsigned char* slot) {
  std::string text;
  const int count = std::min((slot[0] & 0x1F) + 1, 16);
  for (int i = 0; i < count; ++i) {
    if (i) text += ',';
    text += std::to_string(slot[4 + 2 * i] << 8 | slot[5 + 2 * i]);
  }
  return text;
}

// The codec's reading of the same fields, by message type.
Reading OurReading(const Decoded& d, bool esm, bool downlink) {
  Reading r;
  const int type = esm ? d.index() + 0x98 : d.index() + 0x41;
  (esm ? r.esm_type : r.emm_type) = HexType(type);
  const unsigned char* s = d.bytes();
  auto inner_esm = [&](const unsigned char* contents) {
    if (contents) r.esm_type = HexType(contents[2]);
  };
  switch (esm ? 0 : type) {
    case 0x41: {
      const auto& m = d.As<ST_LTE_ATTACH_REQ>();
      r.m_tmsi = Be32(m.EpsMobileIdentity.Guti.aucMTmsi);
      inner_esm(m.EsmMsgContainer.pucEsmMessageContainerContents);
      r.tacs = std::to_string(m.LastVisitedRegisteredTai.aucTac[0] << 8 |
                              m.LastVisitedRegisteredTai.aucTac[1]);
      break;
    }
    case 0x42: {
      const auto& m = d.As<ST_LTE_ATTACH_ACCEPT>();
      inner_esm(m.EsmMsgContainer.pucEsmMessageContainerContents);
      r.tacs = TacsOfPartialList(
          reinterpret_cast<const unsigned char*>(&m.TaiList.aPartialTrackingAreaIdentityList[0]));
      break;
    }
    case 0x43:
      inner_esm(d.As<ST_LTE_ATTACH_COMPLETE>().EsmMsgContainer.pucEsmMessageContainerContents);
      break;
    case 0x45:
      if (downlink) {
        r.emm_cause = std::to_string(d.As<ST_LTE_DETACH_REQUEST_TER>().EmmCause.ucCauseValue);
      } else {
        r.m_tmsi = Be32(d.As<ST_LTE_DETACH_REQUEST_ORI>().EpsMobileIdentity.Guti.aucMTmsi);
      }
      break;
    case 0x48: {  // the additional GUTI is not kept: the old GUTI's M-TMSI twice
      const std::string m_tmsi = Be32(d.As<ST_LTE_TRACKING_AREA_UPDATE_REQ>().OldGuti.aucMTmsi);
      r.m_tmsi = m_tmsi + "," + m_tmsi;
      break;
    }
    case 0x49:
      r.tacs = TacsOfPartialList(reinterpret_cast<const unsigned char*>(
          &d.As<ST_LTE_TRACKING_AREA_UPDATE_ACCEPT>()
               .TaiList.TaiListLV.aPartialTrackingAreaIdentityList[0]));
      break;
    case 0x50: {
      const auto& m = d.As<ST_LTE_GUTI_REALLOCATION_COMMAND>();
      r.m_tmsi = Be32(m.Guti.aucMTmsi);
      r.tacs = TacsOfPartialList(reinterpret_cast<const unsigned char*>(
          &m.TaiList.TaiListLV.aPartialTrackingAreaIdentityList[0]));
      break;
    }
    case 0x44:
    case 0x4B:
    case 0x4E:
    case 0x5C:
    case 0x60:  // the cause is octet 3
      r.emm_cause = std::to_string(s[2]);
      break;
    default:
      break;
  }
  if (!esm) return r;
  switch (type) {
    case 0xC1: {
      const auto& apn = d.As<ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ>().AcsPointName;
      r.apn = ApnText(apn.aucAcsPointNameValue, apn.ucLen);
      break;
    }
    case 0xD0: {
      const auto& apn = d.As<ST_LTE_PDN_CONNECTIVITY_REQ>().AcsPointName;
      r.apn = ApnText(apn.aucAcsPointNameValue, apn.ucLen);
      break;
    }
    case 0xC3:
    case 0xCD:
    case 0xD1:
    case 0xE8:  // the cause is octet 4
      r.esm_cause = std::to_string(s[3]);
      break;
    case 0xD6:
      r.esm_cause =
          std::to_string(d.As<ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ>().EsmCause.ucCauseValue);
      break;
    default:
      break;
  }
  return r;
}

TEST(NasReference, TypesAndKeyFieldsAgreeWithTshark) {
  const std::vector<std::string> messages = DataLines("nas_reference_messages.txt", true);
  const std::vector<std::string> readings = DataLines("nas_reference_tshark.txt", false);
  ASSERT_FALSE(messages.empty());
  ASSERT_EQ(messages.size(), readings.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(messages[i]);
    const unsigned char direction = messages[i][0] == '1' ? kDl : kUl;
    const Decoded d(Hex(messages[i].substr(2)), direction);
    ASSERT_EQ(d.result(), kNasDecoded);
    const Reading theirs = ParseReading(readings[i]);
    const bool esm = (messages[i][2] != '0' || messages[i][3] != '7');
    const Reading ours = OurReading(d, esm, direction == kDl);
    EXPECT_EQ(ours.emm_type, theirs.emm_type);
    EXPECT_EQ(ours.esm_type, theirs.esm_type);
    // Key fields: each that tshark found holds the same value here.
    for (const auto& [mine, other] :
         {std::pair{ours.m_tmsi, theirs.m_tmsi}, std::pair{ours.apn, theirs.apn},
          std::pair{ours.emm_cause, theirs.emm_cause}, std::pair{ours.esm_cause, theirs.esm_cause},
          std::pair{ours.tacs, theirs.tacs}}) {
      if (!other.empty()) {
        EXPECT_EQ(mine, other);
      }
    }
  }
}

}  // namespace
}  // namespace qn::nas::test
