// UE test-loop control (TS 36.509) and supplementary-service messages (TS 24.080).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::nas::test {
namespace {

// Gives the byte offset of a member, nested ones included, in the form Field and Pointee take, so
// a row can name the member it checks instead of a bare number.
#define AT(T, m) offsetof(T, m)

using CloseLoop = ST_LTC_CLOSE_UE_TEST_LOOP;
using ReleaseComplete = ST_LTE_MSG_RELEASE_COMPLETE;
using FacilityMsg = ST_LTE_MSG_FACILITY;
using RegisterUp = ST_LTE_MSG_REGISTER_MS_TO_NETWORK;
using RegisterDown = ST_LTE_MSG_REGISTER_NETWORK_TO_MS;
using Invoke = ST_INVOKE_COMPONENT_IE_SEQ1;

// One invoke component: invoke ID 1, operation code 14, parameters 30 03 04 01 aa.
#define INVOKE "a1 0b 02 01 01 02 01 0e 30 03 04 01 aa"

// In these rows the expected index follows from the message type octet: test-loop types give the
// type minus 42 (0x80 is 128, so 86), supplementary-service types the type plus 200 (0x2a is 42,
// so 242). Both register directions share index 259, and the direction alone tells which structure
// to read. A facility's ucLen counts decoded components, not octets: the 13-octet facility of the
// release complete gives 1. Trailing zeros in an expected value check that nothing was written
// past the decoded part.
const MessageCase kTestLoopCases[] = {
    {"close UE test loop, mode A with two entries",
     "0f 80 00 06 00 64 01 00 c8 02",
     kDl,
     kNasDecoded,
     86,
     {{0, "0f 80 00"}, {AT(CloseLoop, UeTestLoopALBSetup), "02 00 64 01 00 c8 02 00"}}},
    {"close UE test loop, mode B",
     "0f 80 01 05",
     kDl,
     kNasDecoded,
     86,
     {{AT(CloseLoop, UeTestLoopBLBSetup.ucIpPduDelay), "05"}}},
    {"close UE test loop, mode G",
     "0f 80 06 85 0a",
     kDl,
     kNasDecoded,
     86,
     {{AT(CloseLoop, UeTestLoopGHLBSetup), "01 05 0a"}}},
    {"close UE test loop, mode H with octet 4 at most 7",
     "0f 80 07 07 0a",
     kDl,
     kNasDecoded,
     86,
     {{AT(CloseLoop, UeTestLoopGHLBSetup), "00 07 0a"}}},
    {"close UE test loop, mode C keeps nothing more",
     "0f 80 02 05 06",
     kDl,
     kNasDecoded,
     86,
     {{AT(CloseLoop, UeTestLoopGHLBSetup), "00 00 00"}}},
    {"open UE test loop", "0f 82", kDl, kNasDecoded, 88, {{0, "0f 82"}}},
    {"activate test mode", "0f 84 02", kDl, kNasDecoded, 90, {{0, "0f 84 02"}}},
    {"release complete with cause and one invoke",
     "0b 2a 08 02 80 90 1c 0d " INVOKE,
     kUl,
     kNasDecoded,
     242,
     {{AT(ReleaseComplete, Cause), "08 02 80 90 00"},
      {AT(ReleaseComplete, Facility.ucIei), "1c"},
      {AT(ReleaseComplete, Facility.FacilityLv.ucLen), "01"}}},
    {"register uplink with SS version",
     "0b 3b 1c 08 a1 06 02 01 01 02 01 0e 7f 01 00",
     kUl,
     kNasDecoded,
     259,
     {{AT(RegisterUp, Facility.ucIei), "1c"},
      {AT(RegisterUp, Facility.FacilityLv.ucLen), "01"},
      {AT(RegisterUp, SSVersionIndicator), "7f 01 00"}}},
    {"register uplink: SS version needs facility length + 7 octets",
     "0b 3b 1c 08 a1 06 02 01 01 02 01 0e 7f 01",
     kUl,
     kNasDecoded,
     259,
     {{AT(RegisterUp, SSVersionIndicator), "00 00 00"}}},
    {"register downlink",
     "0b 3b 1c 08 a1 06 02 01 01 02 01 0e",
     kDl,
     kNasDecoded,
     259,
     {{AT(RegisterDown, Facility.ucIei), "1c"},
      {AT(RegisterDown, Facility.FacilityLv.ucLen), "01"}}},
    {"facility with no component",
     "0b 3a 00 00",
     kDl,
     kNasDecoded,
     258,
     {{AT(FacilityMsg, FacilityLv.ucLen), "00"}},
     {{AT(FacilityMsg, FacilityLv.pComponent), ""}}},
};

TEST(NasTestLoopAndSs, MessagesFillTheirMembers) {
  // A wrong result code ends only the ExpectCase call it occurs in, so the remaining rows still
  // run.
  for (const MessageCase& c : kTestLoopCases) ExpectCase(c);
}

// An entry takes three octets on the wire, so 30 octets offer ten entries, but the array keeps the
// first eight (24 octets) and the count must say 8, not 10. Every octet is 0x5a, so the last octet
// of entry 7 shows that the final slot was filled completely.
TEST(NasTestLoop, ModeAListIsBoundedByItsEightEntries) {
  std::string msg = "0f 80 00 1e";  // 30 octets: ten entries
  for (int i = 0; i < 30; ++i) msg += " 5a";
  const Decoded d(Hex(msg), kDl);
  ASSERT_EQ(d.result(), kNasDecoded);
  const auto& setup = d.As<CloseLoop>().UeTestLoopALBSetup;
  EXPECT_EQ(setup.ucALBSetupListNumber, 8);
  EXPECT_EQ(setup.LoopALBSetupList[7].ucLBSetupDrb[2], 0x5a);
}

// Copies the first n octets of a record as they lie in memory, whichever component kind it holds;
// n must not exceed the record's size.
const Bytes ComponentBytes(const ST_COMPONENT_IE_CHO& record, std::size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(&record);
  return Bytes(p, p + n);
}

// The component length 0x0b covers 11 octets: three for the invoke ID, three for the operation
// code, and the remaining five become the parameters.
TEST(NasSs, InvokeComponentRecord) {
  const Decoded d(Hex("0b 2a 08 02 80 90 1c 0d " INVOKE), kUl);
  ASSERT_EQ(d.result(), kNasDecoded);
  const ST_FACILITY_LV& facility = d.As<ReleaseComplete>().Facility.FacilityLv;
  ASSERT_EQ(facility.ucLen, 1);
  const Invoke& invoke = facility.pComponent[0].InvokeComponent;
  // Reads on from the type tag through the members behind it, so this also checks that tag, length
  // and the invoke ID's three octets lie next to each other without padding.
  EXPECT_EQ(ToHex(&invoke.ucComponentTypeTag, 5), "a1 0b 02 01 01");
  EXPECT_EQ(invoke.InvokeId.ucComponentId, 1);
  // The message has no 0x80 element after the invoke ID, so the linked ID stays zero.
  EXPECT_EQ(invoke.LinkedId.ucComponentIdTag, 0);
  EXPECT_EQ(invoke.ucOperationCodeTag, 0x02);
  EXPECT_EQ(invoke.ucOperationCodeLen, 1);
  EXPECT_EQ(invoke.ucParametersLen, 5);
  // Tags and lengths sit in the record itself, while the operation code and the parameters are
  // reached through pointers, with the lengths checked above as their extent.
  EXPECT_EQ(ToHex(invoke.pucOperationCode, 1), "0e");
  EXPECT_EQ(ToHex(invoke.pucParameters, 5), "30 03 04 01 aa");
}

// Each component's parameters run to its own end, not to the facility's.
TEST(NasSs, TwoComponentsEachKeepTheirOwnParameters) {
  // The facility length 0x15 is 21 octets: 8 for the invoke and 13 for the return result.
  const Decoded d(Hex("0b 3a 15 a1 06 02 01 01 02 01 0e"
                      " a2 0b 02 01 02 30 06 02 01 0e 04 01 bb"),
                  kDl);
  ASSERT_EQ(d.result(), kNasDecoded);
  const ST_FACILITY_LV& facility = d.As<FacilityMsg>().FacilityLv;
  ASSERT_EQ(facility.ucLen, 2);
  const Invoke& invoke = facility.pComponent[0].InvokeComponent;
  // The invoke's six octets are used up by its ID and operation code. Were the facility's end the
  // limit, the 13 octets of the next component would show up here as parameters.
  EXPECT_EQ(invoke.ucParametersLen, 0);
  EXPECT_EQ(invoke.pucParameters, nullptr);
  const auto& result = facility.pComponent[1].ReturnRltComponent;
  // Here the record also holds the sequence header 30 06. Of the six octets inside that sequence,
  // the operation code takes three, which leaves three for the parameters.
  EXPECT_EQ(ToHex(&result.ucComponentTypeTag, 7), "a2 0b 02 01 02 30 06");
  EXPECT_EQ(result.ucOperationCodeTag, 0x02);
  EXPECT_EQ(result.ucOperationCodeLen, 1);
  EXPECT_EQ(result.ucParametersLen, 3);
  EXPECT_EQ(ToHex(result.pucOperationCode, 1), "0e");
  EXPECT_EQ(ToHex(result.pucParameters, 3), "04 01 bb");
}

// Three component kinds share one facility of 0x1c octets (8 + 7 + 13 = 28), so a wrong step over
// one of them would also spoil the records after it.
TEST(NasSs, ReturnErrorRejectAndLinkedId) {
  const Decoded d(Hex("0b 3a 1c"
                      " a3 06 02 01 01 02 01 22"                   // return error, code 0x22
                      " a4 05 02 01 01 80 00"                      // reject, as it stands
                      " a1 0b 02 01 03 80 01 01 02 01 0e 05 00"),  // invoke linked to 1
                  kDl);
  ASSERT_EQ(d.result(), kNasDecoded);
  const ST_FACILITY_LV& facility = d.As<FacilityMsg>().FacilityLv;
  ASSERT_EQ(facility.ucLen, 3);
  const auto& error = facility.pComponent[0].ReturnErrorComponent;
  EXPECT_EQ(error.ucErrorCodeTag, 0x02);
  // In a return error record this member holds the length of the error code.
  EXPECT_EQ(error.ucOperationCodeLen, 1);
  EXPECT_EQ(error.ucParametersLen, 0);
  EXPECT_EQ(ToHex(error.pucErrorCode, 1), "22");
  // The reject component is seven octets long; the eighth must still be zero.
  EXPECT_EQ(ComponentBytes(facility.pComponent[1], 8), Hex("a4 05 02 01 01 80 00 00"));
  const Invoke& invoke = facility.pComponent[2].InvokeComponent;
  // An 0x80 element after the invoke ID goes to the linked ID, and the operation code is then read
  // from the element behind it. The three elements take nine of the 11 octets, so two remain as
  // parameters.
  EXPECT_EQ(ToHex(&invoke.LinkedId.ucComponentIdTag, 3), "80 01 01");
  EXPECT_EQ(invoke.ucOperationCodeTag, 0x02);
  EXPECT_EQ(invoke.ucParametersLen, 2);
  EXPECT_EQ(ToHex(invoke.pucParameters, 2), "05 00");
}

// Each component carries its own position as invoke ID, 0 to 5, so a record lost, repeated or
// moved while the array grows shows up at its index.
TEST(NasSs, ComponentArrayGrowsPastFourRecords) {
  std::string msg = "0b 3a 1e";  // six reject components of 5 octets: 30 octets
  for (int i = 0; i < 6; ++i) msg += " a4 03 02 01 0" + std::to_string(i);
  const Decoded d(Hex(msg), kDl);
  ASSERT_EQ(d.result(), kNasDecoded);
  const ST_FACILITY_LV& facility = d.As<FacilityMsg>().FacilityLv;
  ASSERT_EQ(facility.ucLen, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(facility.pComponent[i].RejectComponent.InvokeId.ucComponentId, i) << i;
  }
}

}  // namespace
}  // namespace qn::nas::test
