// Message names from the first octet of a PDU, and the LCS operation names.
#include "sigunpack/message_names.h"

#include <gtest/gtest.h>

#include <string>

namespace sigunpack {
namespace {

// The octet is passed as a one-byte PDU, so the name has to come from its leading bits. In PDU 1,
// octets 0x00 and 0x40 differ in the second bit and name two messages, while 0x80 sets the first
// bit and names none. PDU 7 does name a message for 0x80, so what the leading bits mean depends on
// the PDU.
TEST(MessageNames, PeekReadsTheChoiceIndexesOfTheFirstOctet) {
  const struct {
    std::uint16_t pdu;
    std::uint8_t octet;
    const char* name;
  } cases[] = {
      {1, 0x40, "SystemInformationBlockType1-NB"},
      {1, 0x00, "SystemInformation-NB"},
      {1, 0x80, "UnknownMessage"},
      {2, 0x00, "Paging-NB"},
      {2, 0x80, "UnknownMessage"},
      {3, 0x30, "RRCConnectionSetup-NB"},
      {3, 0x40, "UnknownMessage"},
      {3, 0x80, "UnknownMessage"},
      {4, 0x00, "DLInformationTransfer-NB"},
      {4, 0x50, "RRCConnectionResume-NB"},
      {4, 0x60, "UnknownMessage"},
      {5, 0x20, "RRCConnectionRequest-NB"},
      {5, 0x60, "UnknownMessage"},
      {6, 0x38, "RRCConnectionResumeComplete-NB"},
      {6, 0x28, "UECapabilityInformation-NB"},
      {6, 0x40, "UnknownMessage"},
      {7, 0x00, "SCPTMConfiguration-NB-r14"},
      {7, 0x80, "MbmsCountingRequest-r14"},
      {7, 0xC0, "UnknownMessage"},
      {8, 0x10, "MAC-Parameters-NB-r14"},
      {8, 0x40, "UE-Capability-NB-v1440-IEs"},
      {8, 0x50, "UnknownMessage"},
      {0, 0xFF, "MasterInformationBlock"},
      {9, 0xFF, "LPP_Message_STATIC"},
      {10, 0x00, "LPP_Message_Dyn_DYNAMIC"},
      {11, 0x00, "UnknownMessage"},
  };
  for (const auto& t : cases) {
    // The cast prints the octet as a number; a uint8_t would be streamed as a character.
    EXPECT_STREQ(PeekRrcMessageName(t.pdu, &t.octet, 1), t.name)
        << "pdu " << t.pdu << " octet " << int{t.octet};
  }
}

// Octet 0x30 names RRCConnectionSetup-NB in the table above, so UnknownMessage comes from the zero
// length or the null pointer here. PDUs 0 and 9 keep their names without input.
TEST(MessageNames, NoOctetNoPeek) {
  const std::uint8_t octet = 0x30;
  EXPECT_STREQ(PeekRrcMessageName(3, &octet, 0), "UnknownMessage");
  EXPECT_STREQ(PeekRrcMessageName(3, nullptr, 1), "UnknownMessage");
  EXPECT_STREQ(PeekRrcMessageName(0, nullptr, 0), "MasterInformationBlock");
  EXPECT_STREQ(PeekRrcMessageName(9, nullptr, -1), "LPP_Message_STATIC");
}

TEST(MessageNames, LcsOperations) {
  EXPECT_STREQ(LcsOperationName(0), "LCS_MOLRArg");
  EXPECT_STREQ(LcsOperationName(4), "LCS_PeriodicLocationCancellationArg");
  EXPECT_STREQ(LcsOperationName(6), "LCS_PeriodicTriggeredInvokeRes");
  // An unknown number gives an empty string, not null; EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(LcsOperationName(7), "");
  EXPECT_STREQ(LcsOperationName(0xFFFF), "");
}

}  // namespace
}  // namespace sigunpack
