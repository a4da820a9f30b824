// The tracking area identity list image (TS 24.301 9.9.3.33), seen through the tracking area
// update accept that carries it as IEI 0x54.
#include <gtest/gtest.h>

#include <string>

#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::nas::test {
namespace {

// A tracking area update accept (result 0) whose only IE is the list with these octets.
Bytes TauAcceptWithList(const std::string& list_octets) {
  const Bytes list = Hex(list_octets);
  Bytes msg = Hex("07 49 00 54");
  msg.push_back(static_cast<unsigned char>(list.size()));
  msg.insert(msg.end(), list.begin(), list.end());
  return msg;
}

std::string Slot(const Decoded& d, int k, std::size_t n) {
  const auto& list = d.As<ST_LTE_TRACKING_AREA_UPDATE_ACCEPT>().TaiList.TaiListLV;
  return ToHex(reinterpret_cast<const unsigned char*>(&list.aPartialTrackingAreaIdentityList[k]),
               n);
}

TEST(NasTaiList, ThreePartialListsOfTwoTacsFillThreeSlots) {
  const Decoded d(TauAcceptWithList("01 00 f1 10 00 01 00 02"
                                    " 01 00 f1 10 00 03 00 04"
                                    " 01 00 f1 10 00 05 00 06"),
                  kDl);
  ASSERT_EQ(d.result(), kNasDecoded);
  EXPECT_EQ(d.As<ST_LTE_TRACKING_AREA_UPDATE_ACCEPT>().TaiList.TaiListLV.ucListTypeNum, 24);
  EXPECT_EQ(Slot(d, 0, 9), "01 00 f1 10 00 01 00 02 00");
  EXPECT_EQ(Slot(d, 1, 9), "01 00 f1 10 00 03 00 04 00");
  EXPECT_EQ(Slot(d, 2, 9), "01 00 f1 10 00 05 00 06 00");
  EXPECT_EQ(Slot(d, 3, 1), "00");
}

TEST(NasTaiList, ListTypesOneAndTwoAndTheEndType) {
  // Type 1: one PLMN, consecutive TACs (6 octets); type 2: two TAIs (11 octets); type 3 ends.
  const Decoded d(TauAcceptWithList("20 00 f1 10 00 07"
                                    " 41 00 f1 10 00 01 00 f1 20 00 02"
                                    " 60 00 f1 10 00 09"),
                  kDl);
  ASSERT_EQ(d.result(), kNasDecoded);
  EXPECT_EQ(Slot(d, 0, 7), "20 00 f1 10 00 07 00");
  EXPECT_EQ(Slot(d, 1, 12), "41 00 f1 10 00 01 00 f1 20 00 02 00");
  EXPECT_EQ(Slot(d, 2, 6), "00 00 00 00 00 00");
}

TEST(NasTaiList, SixteenSlotsAtMost) {
  std::string list;
  for (int i = 0; i < 17; ++i) list += " 20 00 f1 10 00 " + std::to_string(10 + i);
  const Decoded d(TauAcceptWithList(list), kDl);
  ASSERT_EQ(d.result(), kNasDecoded);
  EXPECT_EQ(Slot(d, 15, 6), "20 00 f1 10 00 25");
}

TEST(NasTaiList, PartialListOfSixteenElements) {
  // Bit 4 of the head octet set: 16 elements, type 2 takes 81 octets, the slot's size.
  std::string list = "50";
  for (int i = 0; i < 16; ++i) list += " 00 f1 10 00 01";
  const Decoded d(TauAcceptWithList(list), kDl);
  ASSERT_EQ(d.result(), kNasDecoded);
  EXPECT_EQ(Slot(d, 0, 6), "50 00 f1 10 00 01");
  EXPECT_EQ(Slot(d, 1, 1), "00");
}

// The remaining length is read as a signed octet, so a list of 128 octets or more keeps its
// length octet but no partial list (a layout the NAS trees expect).
TEST(NasTaiList, ListOf128OctetsOrMoreKeepsNoPartialList) {
  std::string list;
  for (int i = 0; i < 22; ++i) list += " 20 00 f1 10 00 07";  // 132 octets
  const Decoded d(TauAcceptWithList(list), kDl);
  ASSERT_EQ(d.result(), kNasDecoded);
  EXPECT_EQ(d.As<ST_LTE_TRACKING_AREA_UPDATE_ACCEPT>().TaiList.TaiListLV.ucListTypeNum, 132);
  EXPECT_EQ(Slot(d, 0, 6), "00 00 00 00 00 00");
}

TEST(NasTaiList, PartialListRunningPastTheMessageIsNotCopied) {
  // The message ends after 7 octets of the list; a partial list of two TACs needs 8.
  const Decoded d(Hex("07 49 00 54 07 01 00 f1 10 00 01 00"), kDl);
  ASSERT_EQ(d.result(), kNasDecoded);
  EXPECT_EQ(Slot(d, 0, 1), "00");
}

}  // namespace
}  // namespace qn::nas::test
