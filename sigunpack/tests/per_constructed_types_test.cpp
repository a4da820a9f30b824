// SEQUENCE, SEQUENCE OF, CHOICE and open types through the PDU driver, on the hand-written
// test modules and hand-encoded unaligned-PER messages (X.691).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sigunpack/per_result_codes.h"
#include "sigunpack/tests/per_test_support.h"

namespace sigunpack::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A decode of one test PDU whose result is released at the end of the test.
class Decoded {
 public:
  Decoded(std::uint16_t pdu, const Bytes& input) {
    static const std::uint8_t kNothing = 0;  // a caller's buffer of 0 bytes is still a buffer
    // An empty vector's data() may be null, and the driver answers a null input with
    // ASN_ERR_NULL_ARGUMENT; the substitute pointer lets the length of 0 be what is tested.
    status = DecodePerPdu(kTestPdus, pdu, &root, input.empty() ? &kNothing : input.data(),
                          static_cast<std::uint32_t>(input.size()));
  }
  ~Decoded() { FreeDecodeBlocks(root); }
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;
  template <typename T>
  const T& As() const {
    // T has to be the structure of the PDU's root. The root is null after a failed decode, so
    // callers assert the status first.
    return *static_cast<const T*>(root);
  }

  // Starts null because the driver leaves the pointer untouched for an unknown PDU or a bad
  // argument, and the destructor hands it on regardless.
  void* root = nullptr;
  std::uint8_t status = 0xAA;
};

TEST(PerConstructedTypes, MibLikeSequenceWithChoice) {
  Decoded d(0, PackBits(kMibBits));
  ASSERT_EQ(d.status, ASN_OK);
  const TmMib& mib = d.As<TmMib>();
  EXPECT_EQ(mib.sfnMsb, 0xA);
  EXPECT_EQ(mib.hyperSfnLsb, 1);
  EXPECT_EQ(mib.schedulingInfo, 5);
  EXPECT_EQ(mib.valueTag, 19);
  EXPECT_EQ(mib.abEnabled, 1);
  EXPECT_EQ(mib.operationMode.ucChoice, 1);
  EXPECT_EQ(mib.operationMode.u.different.ports, 1);
  EXPECT_EQ(mib.operationMode.u.different.raster, 2);
  EXPECT_EQ(mib.operationMode.u.different.spare, 3);
  EXPECT_EQ(mib.spare, 1025);
}

TEST(PerConstructedTypes, PagingLikeStaticForm) {
  Decoded d(1, PackBits(kPagingBits));
  ASSERT_EQ(d.status, ASN_OK);
  const TmPaging& paging = d.As<TmPaging>();
  EXPECT_EQ(paging.presence, 0x3u);
  ASSERT_EQ(paging.recordList.ulCnt, 3u);
  const TmRecord* records = paging.recordList.records;
  EXPECT_EQ(records[0].ueIdentity.ucChoice, 0);
  EXPECT_EQ(records[0].ueIdentity.u.sTmsi.mmec, 0x12);
  EXPECT_EQ(records[0].ueIdentity.u.sTmsi.mTmsi, 0x89ABCDEFu);
  EXPECT_EQ(records[1].ueIdentity.ucChoice, 1);
  ASSERT_EQ(records[1].ueIdentity.u.imsi.ulCnt, 15u);
  const Bytes digits(records[1].ueIdentity.u.imsi.digits, records[1].ueIdentity.u.imsi.digits + 15);
  EXPECT_EQ(digits, (Bytes{0, 0, 1, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(records[2].ueIdentity.u.sTmsi.mmec, 0xFF);
  EXPECT_EQ(records[2].ueIdentity.u.sTmsi.mTmsi, 1u);
  // Three records are decoded, and the 13 slots after them have to read as zero. Whole elements
  // are compared as bytes, so padding counts too.
  const auto* rest = reinterpret_cast<const std::uint8_t*>(&records[3]);
  EXPECT_EQ(Bytes(rest, rest + 13 * sizeof(TmRecord)), Bytes(13 * sizeof(TmRecord), 0));
  EXPECT_EQ(paging.sim, 0);
  EXPECT_EQ(paging.nonCriticalExtension, 0);
}

// The same bits as in the static test, decoded into separate blocks: the list, its record array,
// the chosen alternatives and the IMSI digits sit behind pointers. An ASSERT on a pointer ends the
// test before a null one is followed.
TEST(PerConstructedTypes, PagingLikeDynamicFormUsesBlocks) {
  Decoded d(2, PackBits(kPagingBits));
  ASSERT_EQ(d.status, ASN_OK);
  const TmPagingDyn& paging = d.As<TmPagingDyn>();
  EXPECT_EQ(paging.presence, 0x3u);
  ASSERT_NE(paging.recordList, nullptr);
  ASSERT_EQ(paging.recordList->ulCnt, 3u);
  const TmRecordDyn* records = paging.recordList->records;
  ASSERT_NE(records, nullptr);
  ASSERT_NE(records[0].ueIdentity.u.sTmsi, nullptr);
  EXPECT_EQ(records[0].ueIdentity.u.sTmsi->mTmsi, 0x89ABCDEFu);
  ASSERT_EQ(records[1].ueIdentity.ucChoice, 1);
  const TmImsiDyn* imsi = records[1].ueIdentity.u.imsi;
  ASSERT_NE(imsi, nullptr);
  ASSERT_EQ(imsi->ulCnt, 15u);
  ASSERT_NE(imsi->digits, nullptr);
  EXPECT_EQ(imsi->digits[14], 9);
  EXPECT_EQ(records[2].ueIdentity.u.sTmsi->mmec, 0xFF);
}

// Every cut of a message fails, nothing of it stays allocated (LeakSanitizer), and the result
// pointer comes back null.
TEST(PerConstructedTypes, EveryTruncationFailsAndFreesAll) {
  for (const auto& [pdu, bits] :
       {std::pair{0, kMibBits}, std::pair{1, kPagingBits}, std::pair{2, kPagingBits}}) {
    const Bytes whole = PackBits(bits);
    // Length 0 is included and the full length is not. The last byte of each message has to hold
    // at least one bit the decoder needs, or its longest cut would succeed.
    for (std::size_t length = 0; length < whole.size(); ++length) {
      SCOPED_TRACE(::testing::Message() << "pdu " << pdu << " length " << length);
      const Bytes cut(whole.begin(), whole.begin() + length);
      Decoded d(static_cast<std::uint16_t>(pdu), cut);
      EXPECT_NE(d.status, ASN_OK);  // 64, or the code of the type whose length was cut
      EXPECT_EQ(d.root, nullptr);
    }
  }
}

// By the time the third record runs out of input the first two have their blocks, so this covers
// the release of a partly built list. The cut falls in a fixed-size number, which is why one exact
// code can be expected.
TEST(PerConstructedTypes, FailureInTheThirdListElementFreesAll) {
  Bytes input = PackBits(kPagingBits);
  input.resize(input.size() - 3);  // the third record's m-TMSI is cut
  Decoded d(2, input);
  EXPECT_EQ(d.status, ASN_ERR_END_OF_DATA);
  EXPECT_EQ(d.root, nullptr);
}

TEST(PerConstructedTypes, OptionalAndDefaultMembers) {
  // No extension, b present, c absent: c takes its default ordinal and no presence flag.
  Decoded d(3, PackBits("0 10 101 1"));
  ASSERT_EQ(d.status, ASN_OK);
  const TmExtSeq& seq = d.As<TmExtSeq>();
  // The bits are extension 0, presence 10 for b and c, 101 for a and 1 for b. The first optional
  // member's presence bit is sent first but maps to bit 0 of the word.
  EXPECT_EQ(seq.presence, 0x1u);
  EXPECT_EQ(seq.a, 5);
  EXPECT_EQ(seq.b, 1);
  EXPECT_EQ(seq.c, 5);
  EXPECT_EQ(seq.d, 0);
  EXPECT_EQ(seq.group.e, 0);
}

struct ExtensionCase {
  const char* name;
  const char* bits;
  std::uint32_t presence;
  std::uint8_t d;
  TmGroup group;
};

// Presence bits follow member order: b 0x1, c 0x2, d 0x4, group 0x8. In the first case 01 marks c,
// a is 011 and c is 010. The count 0000010 means 2 + 1 = 3 bitmap bits, 101. d follows as one
// octet, 11001000 or 200, and the unknown addition's 2 octets are passed over, leaving 0x2 + 0x4 =
// 0x6. In the last case the group's octet holds e as 1, f as 10 and five padding bits.
TEST(PerConstructedTypes, ExtensionBitmapsWithKnownAndUnknownAdditions) {
  const ExtensionCase cases[] = {
      {"bitmap 101: d, no group, one unknown addition skipped by its length",
       "1 01 011 010 0000010 101 00000001 11001000 00000010 1010101010101010",
       0x6,
       200,
       {}},
      {"bitmap 1 of the two known", "1 01 011 010 0000000 1 00000001 11001000", 0x6, 200, {}},
      {"bitmap 01: the group in its open type",
       "1 00 011 0000001 01 00000001 1 10 00000",
       0x8,
       0,
       {1, 2}},
  };
  for (const ExtensionCase& t : cases) {
    SCOPED_TRACE(t.name);
    const Bytes input = PackBits(t.bits);
    Decoded d(3, input);
    ASSERT_EQ(d.status, ASN_OK);
    const TmExtSeq& seq = d.As<TmExtSeq>();
    EXPECT_EQ(seq.presence, t.presence);
    EXPECT_EQ(seq.a, 3);
    EXPECT_EQ(seq.d, t.d);
    EXPECT_EQ(seq.group.e, t.group.e);
    EXPECT_EQ(seq.group.f, t.group.f);
  }
}

// In the first case 1 is the extension bit, 0000001 announces two additions and 11 marks both
// present; the 2 octets then hold 13 bits, 4097, and 3 padding bits. A length of 1 gives those 13
// bits just 8, and a length of 4 with one octet left exceeds the input; both end in
// ASN_ERR_EXTENSION, not ASN_ERR_END_OF_DATA.
TEST(PerConstructedTypes, OpenTypesHonourTheirLength) {
  const struct {
    const char* name;
    const char* bits;
    int status;
    std::uint16_t wide;
  } cases[] = {
      // 13 bits of contents padded to 2 octets; NULL is one octet of its own.
      {"13 bits in 16, NULL in 8", "1 0000001 11 00000010 1000000000001 000 00000001 00000000",
       ASN_OK, 4097},
      // A newer sender's longer contents: the extra octet is passed over.
      {"13 bits in 24", "1 0000001 11 00000011 1000000000001 000 11111111 00000001 00000000",
       ASN_OK, 4097},
      {"13 bits in 8 overrun", "1 0000001 10 00000001 1000000000001 000", ASN_ERR_EXTENSION, 0},
      {"length past the input", "1 0000001 10 00000100 10000000", ASN_ERR_EXTENSION, 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const Bytes input = PackBits(t.bits);
    Decoded d(7, input);
    ASSERT_EQ(d.status, t.status);
    if (t.status != ASN_OK) continue;
    const TmOpenProbe& probe = d.As<TmOpenProbe>();
    EXPECT_EQ(probe.wide, t.wide);
    EXPECT_EQ(probe.presence, 0x3u);
  }
  // The cursor lands exactly after each open type's length.
  const Bytes input = PackBits("1 0000001 11 00000010 1000000000001 000 00000001 00000000");
  TypeDecoder decoder(input, true);
  TmOpenProbe probe{};
  ASSERT_EQ(decoder.Decode(kOpenProbe, &probe), ASN_OK);
  // In order: extension bit, addition count, bitmap, then length and contents of each addition, 50
  // bits in total.
  EXPECT_EQ(decoder.BitsConsumed(), 1u + 7 + 2 + 8 + 16 + 8 + 8);
}

// With no members of its own the structure is a single byte, written as 0 whether or not additions
// were skipped.
TEST(PerConstructedTypes, EmptyExtensibleSequence) {
  Decoded plain(6, PackBits("0"));
  ASSERT_EQ(plain.status, ASN_OK);
  EXPECT_EQ(plain.As<std::uint8_t>(), 0);
  // Extension bit 1, two additions present: both skipped by their lengths.
  const Bytes input = PackBits("1 0000001 11 00000001 10101010 00000010 11111111 11111111");
  TypeDecoder decoder(input, true);
  std::uint8_t placeholder = 0xEE;
  ASSERT_EQ(decoder.Decode(kEmptyExt, &placeholder), ASN_OK);
  EXPECT_EQ(placeholder, 0);
  EXPECT_EQ(decoder.BitsConsumed(), 1u + 7 + 2 + 16 + 24);
}

// Extension alternatives number on from the six root ones: 0000001 is small number 1 and gives
// choice 6 + 1 = 7, and 0000010 gives 8. An unknown one is skipped by its length and reported as
// 255 with ASN_OK, so a reader of the result has to expect that value. The 3-bit root index can
// hold 6, one past the last alternative, which gives ASN_ERR_CHOICE.
TEST(PerConstructedTypes, ChoiceRootAndExtensionAlternatives) {
  const struct {
    const char* name;
    std::uint16_t pdu;
    const char* bits;
    int status;
    std::uint8_t choice;
  } cases[] = {
      {"root r4", 4, "0 100 11", ASN_OK, 4},
      {"extension x1 as open type", 4, "1 0000001 00000001 101 1 0000", ASN_OK, 7},
      {"extension x1 dynamic", 5, "1 0000001 00000001 101 1 0000", ASN_OK, 7},
      {"extension x2 octets", 4, "1 0000010 00000100 00000011 00000001 00000010 00000011", ASN_OK,
       8},
      {"unknown extension 5 skipped", 4, "1 0000101 00000010 11111111 11111111", ASN_OK, 255},
      {"unknown extension past the input", 4, "1 0000101 00000011 11111111 11111111",
       ASN_ERR_END_OF_DATA, 0},
      {"fragmented open type", 4, "1 0000101 11000001", ASN_ERR_FRAGMENTED, 0},
      {"root index 6 of 6", 4, "0 110", ASN_ERR_CHOICE, 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    Decoded d(t.pdu, PackBits(t.bits));
    ASSERT_EQ(d.status, t.status);
    if (t.status != ASN_OK) continue;
    // ucChoice is the first byte of the static and the dynamic structure alike, so it can be read
    // without knowing which one root holds.
    EXPECT_EQ(d.As<std::uint8_t>(), t.choice);
    if (t.choice == 4) {
      EXPECT_EQ(d.As<TmChoiceNine>().u.r4, 3);
    }
    if (t.choice == 7 && t.pdu == 4) {
      EXPECT_EQ(d.As<TmChoiceNine>().u.x1.p, 5);
      EXPECT_EQ(d.As<TmChoiceNine>().u.x1.q, 1);
    }
    if (t.choice == 7 && t.pdu == 5) {
      ASSERT_NE(d.As<TmChoiceNineDyn>().u.x1, nullptr);
      EXPECT_EQ(d.As<TmChoiceNineDyn>().u.x1->p, 5);
    }
    if (t.choice == 8) {
      const TmOctets& octets = d.As<TmChoiceNine>().u.x2;
      ASSERT_EQ(octets.ulLen, 3u);
      EXPECT_EQ(Bytes(octets.puc, octets.puc + 3), (Bytes{1, 2, 3}));
    }
  }
}

// A single root alternative needs no index and NULL has no bits, so the input stays unread while
// both bytes of storage are still written.
TEST(PerConstructedTypes, LoneRootAlternativeReadsNothing) {
  const Bytes input = {0xFF};
  TypeDecoder decoder(input, true);
  std::uint8_t storage[2] = {0xEE, 0xEE};
  ASSERT_EQ(decoder.Decode(kLoneNull, storage), ASN_OK);
  EXPECT_EQ(storage[0], 0);  // ucChoice
  EXPECT_EQ(storage[1], 0);  // the NULL
  EXPECT_EQ(decoder.BitsConsumed(), 0u);
}

// The 33rd optional member owns bit 0 of the second presence word.
TEST(PerConstructedTypes, ThirtyThreeOptionalsUseTwoPresenceWords) {
  constexpr unsigned kMembers = 33;
  // Layout: two 32-bit presence words, then one byte per member, so member i lies at offset 8 + i
  // and the structure takes 41 bytes.
  std::vector<AsnTypeDescriptor> types = {
      {kAsnSequence, 1, 0, kRoleType, 0, kNoIndex, 8 + kMembers, 0}};
  for (unsigned i = 0; i < kMembers; ++i) {
    types.push_back({kAsnBoolean, 0, 1, kRoleOptional, kNoIndex, kNoIndex, 1, 8 + i});
  }
  const AsnSequenceInfo sequence = {0, 0, kMembers, 0};
  // The copy shares the other tables of kTestModule. types and sequence have to stay alive and
  // unmoved until decoding is done, since the module holds plain pointers to them.
  AsnModuleTables module = kTestModule;
  module.types = types.data();
  module.type_count = static_cast<std::uint32_t>(types.size());
  module.sequences = &sequence;
  // Presence: the first and the last two members; their values 1, 0, 1.
  const Bytes input = PackBits("1000000000000000000000000000000 11 101");
  TypeDecoder decoder(input, true);
  decoder.Context().module = &module;
  std::uint8_t storage[8 + kMembers] = {};
  ASSERT_EQ(decoder.Decode(0, storage), ASN_OK);
  std::uint32_t words[2];
  std::memcpy(words, storage, sizeof words);
  // Member 0 sets bit 0 and member 31 sets bit 31, although member 31's value is 0: presence and
  // value are separate.
  EXPECT_EQ(words[0], 0x80000001u);
  EXPECT_EQ(words[1], 0x1u);
  EXPECT_EQ(storage[8], 1);
  EXPECT_EQ(storage[8 + 31], 0);
  EXPECT_EQ(storage[8 + 32], 1);
  // 33 presence bits and 3 value bits; the 30 absent members take no value bits.
  EXPECT_EQ(decoder.BitsConsumed(), 36u);
}

TEST(PerConstructedTypes, DriverArgumentsAndUnknownPdus) {
  const Bytes input = PackBits(kMibBits);
  // A marker address that is compared but not followed: it shows that an unknown PDU or a null
  // input leaves the caller's pointer alone.
  void* untouched = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(DecodePerPdu(kTestPdus, 99, &untouched, input.data(), 5), ASN_ERR_UNKNOWN_PDU);
  EXPECT_EQ(untouched, reinterpret_cast<void*>(0x1));
  EXPECT_EQ(DecodePerPdu(kTestPdus, 0, &untouched, nullptr, 5), ASN_ERR_NULL_ARGUMENT);
  EXPECT_EQ(untouched, reinterpret_cast<void*>(0x1));
  EXPECT_EQ(DecodePerPdu(kTestPdus, 0, nullptr, input.data(), 5), ASN_ERR_NULL_ARGUMENT);
  Decoded empty(0, {});
  EXPECT_EQ(empty.status, ASN_ERR_END_OF_DATA);
  EXPECT_EQ(empty.root, nullptr);
  // Input after the end of the root encoding is ignored.
  Bytes longer = input;
  longer.push_back(0xFF);
  Decoded more(0, longer);
  EXPECT_EQ(more.status, ASN_OK);
}

}  // namespace
}  // namespace sigunpack::testing
