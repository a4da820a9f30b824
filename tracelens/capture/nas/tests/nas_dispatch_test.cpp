// Entry of the NAS codec: dispatch on the protocol discriminator, message index, result codes,
// index-only mode, allocation failure and freeing.
#include <gtest/gtest.h>

#include <algorithm>

#include "tracelens/capture/nas/nas_block_chain.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::nas::test {
namespace {

// Attach accept (TS 24.301 8.2.1): header, result 1 + T3412 0x21, TAI list of one TAC, and an
// ESM container of three octets: 16 octets, its type's minimum.
constexpr char kAttachAccept[] = "07 42 01 21 06 00 00 f1 10 00 01 00 03 52 01 c1";
// Attach request: type 1, KSI 7; GUTI; UE network capability; ESM container of 4 octets.
constexpr char kAttachRequest[] =
    "07 41 71 0b f6 00 f1 10 80 01 01 23 45 67 89 02 e0 e0 00 04 02 01 d0 11";

struct DispatchCase {
  const char* name;
  const char* hex;
  unsigned char direction;
  unsigned char result;
  int index;  // -1: not written
};

constexpr DispatchCase kDispatchCases[] = {
    {"attach accept downlink", kAttachAccept, kDl, kNasDecoded, 1},
    {"attach accept type is empty uplink", kAttachAccept, kUl, kNasNotHandled, -1},
    {"attach request", kAttachRequest, kUl, kNasDecoded, 0},
    {"attach request one octet short", "07 41 71 0b f6 00 f1 10 80 01 01 23 45 67 89", kUl,
     kNasTooShort, 0},
    {"last EMM uplink type", "07 69 01 00 00", kUl, kNasTooShort, 40},
    {"EMM type beyond the table", "07 6a 00 00 00 00", kDl, kNasNotHandled, -1},
    {"EMM type below the table", "07 40 00", kDl, kNasNotHandled, -1},
    {"security protected, inner type unknown", "17 11 22 33 44 05 07 ff", kUl, kNasDecoded, 84},
    {"security protected header 5", "57 11 22 33 44 05 07", kDl, kNasDecoded, 84},
    {"security protected of 6 octets", "27 11 22 33 44 05", kDl, kNasTooShort, 84},
    {"EMM security header 6", "67 11 22 33 44 05 07", kDl, kNasNotHandled, -1},
    {"service request", "c7 12 34 56", kUl, kNasDecoded, 85},
    {"service request of 3 octets", "c7 12 34", kUl, kNasTooShort, 85},
    {"default bearer request index", "52 01 c1 01 09 01 00 01 01", kDl, kNasTooShort, 41},
    {"ESM data transport", "52 00 eb 00 00", kUl, kNasDecoded, 83},
    {"ESM type 0xF0", "02 01 f0 00", kDl, kNasNotHandled, -1},
    {"ESM type 0xEC downlink", "02 01 ec 00", kDl, kNasNotHandled, -1},
    {"ESM message of two octets", "02 01", kDl, kNasNotHandled, -1},
    {"close UE test loop", "0f 80 01 05", kUl, kNasDecoded, 86},
    {"deactivate test mode complete", "0f 87", kDl, kNasDecoded, 93},
    {"test loop type 0x88", "0f 88", kDl, kNasNotHandled, -1},
    {"SS release complete", "0b 2a", kUl, kNasDecoded, 242},
    {"SS facility with a flagged type", "8b 7a 00 00", kDl, kNasDecoded, 258},
    {"SS register uplink", "0b 3b 1c 00", kUl, kNasDecoded, 259},
    {"SS type 0x3C", "0b 3c 00 00", kDl, kNasSsTypeNotHandled, -1},
    {"unknown discriminator", "05 41 00 00", kDl, kNasNotHandled, -1},
};

TEST(NasDispatch, ResultAndIndexByDiscriminatorAndType) {
  for (const DispatchCase& c : kDispatchCases) {
    SCOPED_TRACE(c.name);
    const Decoded d(Hex(c.hex), c.direction);
    EXPECT_EQ(d.result(), c.result);
    EXPECT_EQ(d.index(), c.index);
    const bool has_structure = c.result == kNasDecoded || c.result == kNasIeNotAllowed;
    EXPECT_EQ(d.bytes() != nullptr, has_structure);
  }
}

TEST(NasDispatch, MissingArgumentsGive50) {
  const Bytes msg = Hex(kAttachRequest);
  AirStruct* out = nullptr;
  int index = -1;
  const auto length = static_cast<std::uint32_t>(msg.size());
  EXPECT_EQ(NasDecode(nullptr, &out, length, &index, 0, 0), kNasBadArguments);
  EXPECT_EQ(NasDecode(msg.data(), &out, 0, &index, 0, 0), kNasBadArguments);
  EXPECT_EQ(NasDecode(msg.data(), &out, length, nullptr, 0, 0), kNasBadArguments);
  EXPECT_EQ(NasDecode(msg.data(), nullptr, length, &index, 0, 0), kNasBadArguments);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(index, -1);
}

TEST(NasDispatch, IndexOnlyAllocatesNothingForAnyDiscriminator) {
  SetBlockBudgetForTest(0);  // any allocation would fail the decode with 33
  struct Case {
    const char* hex;
    unsigned char direction;
    int index;
  };
  for (const Case& c :
       {Case{kAttachRequest, kUl, 0}, Case{"27 11", kDl, 84}, Case{"02 01 d0", kUl, 56},
        Case{"0f 84", kUl, 90}, Case{"0b 3a", kDl, 258}}) {
    SCOPED_TRACE(c.hex);
    const Bytes msg = Hex(c.hex);
    auto* sentinel = reinterpret_cast<AirStruct*>(0x1);
    AirStruct* out = sentinel;
    int index = -1;
    EXPECT_EQ(
        NasDecode(msg.data(), &out, static_cast<std::uint32_t>(msg.size()), &index, c.direction, 1),
        kNasDecoded);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(NasDecode(msg.data(), nullptr, static_cast<std::uint32_t>(msg.size()), &index,
                        c.direction, 1),
              kNasDecoded);
  }
  SetBlockBudgetForTest(-1);
}

TEST(NasDispatch, FailedAllocationGives33AndLeavesOutAlone) {
  const Bytes msg = Hex(kAttachRequest);
  // The structure is the first block, the ESM container the second: fail each in turn.
  for (long budget : {0L, 1L}) {
    SCOPED_TRACE(budget);
    SetBlockBudgetForTest(budget);
    AirStruct* out = nullptr;
    int index = -1;
    EXPECT_EQ(NasDecode(msg.data(), &out, static_cast<std::uint32_t>(msg.size()), &index, 0, 0),
              kNasNoMemory);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(index, 0);
    SetBlockBudgetForTest(-1);
  }
}

TEST(NasFree, NullDoesNothingAndAChainIsFreedWhole) {
  NasFree(nullptr);
  // Three blocks: the structure and two containers; the leak check of the sanitizer run
  // fails the test if any block outlives NasFree.
  BlockChain chain;
  ASSERT_NE(chain.Add(8), nullptr);
  ASSERT_NE(chain.Add(16), nullptr);
  auto* third = static_cast<unsigned char*>(chain.Add(4));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third[0] | third[1] | third[2] | third[3], 0);  // zero-filled
  NasFree(static_cast<AirStruct*>(chain.Release()));
}

// A decode carves its blocks from one allocation sized for the message; blocks beyond that
// room go on in another allocation of the same chain.
TEST(NasFree, ADecodesBlocksShareOneAllocationAndAreFreedWithIt) {
  // Default bearer request whose PCO has three entries with contents: four blocks.
  const Bytes msg =
      Hex("52 01 c1 01 09 04 03 61 62 63 05 01 0a 00 00 01 "
          "27 0e 80 80 21 02 aa bb c0 23 01 cc 00 0d 01 dd");
  AirStruct* out = nullptr;
  int index = -1;
  ASSERT_EQ(NasDecode(msg.data(), &out, static_cast<std::uint32_t>(msg.size()), &index, kDl, 0),
            kNasDecoded);
  EXPECT_EQ(BlockChain::AllocationsOf(out), 1u);
  NasFree(out);

  BlockChain chain(16);
  ASSERT_NE(chain.Add(8), nullptr);
  auto* beyond = static_cast<unsigned char*>(chain.Add(40));
  ASSERT_NE(beyond, nullptr);
  EXPECT_EQ(std::count(beyond, beyond + 40, 0), 40);  // zero-filled
  void* first = chain.Release();
  EXPECT_EQ(BlockChain::AllocationsOf(first), 2u);
  NasFree(static_cast<AirStruct*>(first));
}

}  // namespace
}  // namespace qn::nas::test
