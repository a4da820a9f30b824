// The generated NB-IoT RRC and LPP tables decode hand-encoded messages to their values, read
// through the generated structures; cut messages fail and free everything (LeakSanitizer).
#include <gtest/gtest.h>

#include "sigunpack/decode_blocks.h"
#include "sigunpack/generated/per_structs.h"
#include "sigunpack/per_decoder.h"
#include "sigunpack/per_module.h"
#include "sigunpack/tests/per_test_support.h"

namespace sigunpack::testing {
namespace {

// A decoded root that frees its chain when it goes.
class Decoded {
 public:
  Decoded(std::uint16_t pdu, const std::vector<std::uint8_t>& bytes)
      : status_(DecodePerPdu(PerPduTable(), pdu, &root_, bytes.data(),
                             static_cast<std::uint32_t>(bytes.size()))) {}
  ~Decoded() { FreeDecodeBlocks(root_); }
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;
  std::uint8_t status() const { return status_; }
  template <typename T>
  const T& As() const {
    return *static_cast<const T*>(root_);
  }
  void* root() const { return root_; }

 private:
  void* root_ = nullptr;
  std::uint8_t status_;
};

TEST(LibraryPdus, MasterInformationBlock) {
  struct Case {
    const char* bits;
    std::uint8_t sfn, hyper, schedule, tag, ab, mode;
    std::uint16_t spare;
  } const kCases[] = {
      // sfn hyper sched tag ab | in-band different PCI: ports four, raster 2, spare 3 | spare
      {"1010 01 0101 10011 1 01 1 10 11 10000000001", 10, 1, 5, 19, 1, 1, 1025},
      // standalone: spare 5 bits
      {"0000 11 1111 00000 0 11 10101 11111111111", 0, 3, 15, 0, 0, 3, 2047},
      // in-band same PCI: eutra-CRS-SequenceInfo 31
      {"1111 00 0000 11111 1 00 11111 00000000000", 15, 0, 0, 31, 1, 0, 0},
  };
  for (const Case& c : kCases) {
    Decoded d(0, PackBits(c.bits));
    ASSERT_EQ(d.status(), 0) << c.bits;
    const ST_MASTERINFORMATIONBLOCK_NB& mib = d.As<ST_BCCH_BCH_MSG_NB>().message;
    EXPECT_EQ(mib.systemFrameNumber_MSB_r13, c.sfn);
    EXPECT_EQ(mib.hyperSFN_LSB_r13, c.hyper);
    EXPECT_EQ(mib.schedulingInfoSIB1_r13, c.schedule);
    EXPECT_EQ(mib.systemInfoValueTag_r13, c.tag);
    EXPECT_EQ(mib.ab_Enabled_r13, c.ab);
    EXPECT_EQ(mib.operationModeInfo_r13.ucChoice, c.mode);
    EXPECT_EQ(mib.spare, c.spare) << c.bits;
  }
  Decoded different(0, PackBits(kCases[0].bits));
  const auto& pci = different.As<ST_BCCH_BCH_MSG_NB>().message.operationModeInfo_r13.u;
  EXPECT_EQ(pci.inband_DifferentPCI_r13.eutra_NumCRS_Ports_r13, 1);
  EXPECT_EQ(pci.inband_DifferentPCI_r13.rasterOffset_r13, 2);
  EXPECT_EQ(pci.inband_DifferentPCI_r13.spare, 3);
  Decoded standalone(0, PackBits(kCases[1].bits));
  EXPECT_EQ(
      standalone.As<ST_BCCH_BCH_MSG_NB>().message.operationModeInfo_r13.u.standalone_r13.spare,
      0x15);
}

// Paging with an S-TMSI and an IMSI record, systemInfoModification and an empty
// nonCriticalExtension: 119 bits.
constexpr const char* kPagingBits =
    "0"                                                   // PCCH-MessageType-NB: c1 (paging)
    "1101"                                                // list, sysInfoMod, -, nonCriticalExt
    "0001"                                                // 2 records
    "0 0 0 00010010 10001001101010111100110111101111"     // S-TMSI 0x12 / 0x89ABCDEF
    "0 0 1 1001 0000 0000 0001 0000 0001 0000 0001 0010"  // IMSI, 15 digits
    "0011 0100 0101 0110 0111 1000 1001";

TEST(LibraryPdus, PagingWithBothIdentities) {
  const std::vector<std::uint8_t> bytes = PackBits(kPagingBits);
  ASSERT_EQ(bytes.size(), 15u);
  Decoded d(2, bytes);
  ASSERT_EQ(d.status(), 0);
  const ST_PCCH_MSG_NB& pcch = d.As<ST_PCCH_MSG_NB>();
  ASSERT_EQ(pcch.message.ucChoice, 0);
  ASSERT_EQ(pcch.message.u.c1.ucChoice, 0);
  const ST_PAGING_NB& paging = pcch.message.u.c1.u.paging_r13;
  EXPECT_EQ(paging.OP_pagingRecordList_r13, 1u);
  EXPECT_EQ(paging.OP_systemInfoModification_r13, 1u);
  EXPECT_EQ(paging.OP_systemInfoModification_eDRX_r13, 0u);
  EXPECT_EQ(paging.OP_nonCriticalExtension, 1u);
  ASSERT_EQ(paging.pagingRecordList_r13.ulCnt, 2u);
  const ST_PAGINGUE_IDENTITY& first = paging.pagingRecordList_r13.aElem[0].ue_Identity_r13;
  EXPECT_EQ(first.ucChoice, 0);
  EXPECT_EQ(first.u.s_TMSI.mmec, 0x12);
  EXPECT_EQ(first.u.s_TMSI.m_TMSI, 0x89ABCDEFu);
  const ST_PAGINGUE_IDENTITY& second = paging.pagingRecordList_r13.aElem[1].ue_Identity_r13;
  EXPECT_EQ(second.ucChoice, 1);
  ASSERT_EQ(second.u.imsi.ulCnt, 15u);
  const std::uint8_t kDigits[] = {0, 0, 1, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(second.u.imsi.aElem[i], kDigits[i]) << i;
}

// timeInfoUTC-r11 INTEGER (0..549755813887): the range holds 2^39 values, so unaligned PER
// (X.691 10.5.7, the minimum number of bits that represents the range) gives it 39 bits, not
// 40. Its value 0x4012345679 (top bit set) is stored as the fixed 39-bit BIT STRING: the first
// 32 bits as 0x80 0x24 0x68 0xAC, the last 7 (0x79) in the low-order bits of the fifth byte.
// leapSeconds-r11 18 (INTEGER (-127..128), 8 bits of 18 + 127) follows directly; a 40-bit
// read would shift it.
TEST(LibraryPdus, TimeInfoUtcIsAThirtyNineBitNumber) {
  const std::vector<std::uint8_t> bytes = PackBits(
      "0 0 0"                                    // c1, systemInformation-r13, r13 IEs
      "00"                                       // no late or non-critical extension
      "00000"                                    // one SIB
      "0 101"                                    // root alternative 5: sib16-r13
      "0 10"                                     // no extension; timeInfo-r11 present
      "010"                                      // leapSeconds-r11 only
      "100000000010010001101000101011001111001"  // timeInfoUTC-r11 0x4012345679
      "10010001");                               // leapSeconds-r11 18
  ASSERT_EQ(bytes.size(), 9u);
  Decoded d(1, bytes);
  ASSERT_EQ(d.status(), 0);
  const auto& si = *d.As<ST_BCCH_DL_SCH_MSG_NB>().message.u.c1->u.systemInformation_r13;
  const auto& list = si.criticalExtensions.u.systemInformation_r13->sib_TypeAndInfo_r13;
  ASSERT_EQ(list.ulCnt, 1u);
  ASSERT_EQ(list.pElem[0].ucChoice, 5);
  const auto& sib16 = *list.pElem[0].u.sib16_r13;
  ASSERT_EQ(sib16.OP_timeInfo_r11, 1u);
  EXPECT_EQ(sib16.OP_lateNonCriticalExtension, 0u);
  const auto& time = *sib16.timeInfo_r11;
  const std::uint8_t kUtc[5] = {0x80, 0x24, 0x68, 0xAC, 0x79};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(time.timeInfoUTC_r11[i], kUtc[i]) << i;
  EXPECT_EQ(time.OP_dayLightSavingTime_r11, 0u);
  ASSERT_EQ(time.OP_leapSeconds_r11, 1u);
  EXPECT_EQ(time.leapSeconds_r11, 18);
  EXPECT_EQ(time.OP_localTimeOffset_r11, 0u);
}

TEST(LibraryPdus, CutMessagesFailWithoutARoot) {
  const std::vector<std::uint8_t> bytes = PackBits(kPagingBits);
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + length);
    Decoded d(2, cut);
    EXPECT_NE(d.status(), 0) << length;
    EXPECT_EQ(d.root(), nullptr) << length;
  }
}

}  // namespace
}  // namespace sigunpack::testing
