// Encodings of the test modules made by an independent encoder (tests/data, see
// make_outside_encodings.sh) decode to the values that were given to it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "sigunpack/per_result_codes.h"
#include "sigunpack/tests/outside_encodings.h"
#include "sigunpack/tests/per_test_support.h"

namespace sigunpack::testing {
namespace {

// Takes the two identities by reference, so the caller picks them out of the record list. A wrong
// count is reported and the identities are still compared, because each check here is an EXPECT.
void CheckRecords(std::uint32_t count, const TmUeIdentity& first, const TmUeIdentity& second) {
  EXPECT_EQ(count, 2u);
  // The alternative's index is checked next to its fields: index 0 goes with sTmsi and index 1
  // with imsi.
  EXPECT_EQ(first.ucChoice, 0);
  EXPECT_EQ(first.u.sTmsi.mmec, 0x12);
  EXPECT_EQ(first.u.sTmsi.mTmsi, 0x89ABCDEFu);
  EXPECT_EQ(second.ucChoice, 1);
  EXPECT_EQ(second.u.imsi.ulCnt, 15u);
  // The IMSI has 15 digits, so index 14 is the last one; a list cut short or shifted by a digit
  // would show here.
  EXPECT_EQ(second.u.imsi.digits[2], 1);
  EXPECT_EQ(second.u.imsi.digits[14], 9);
}

// The name of an encoding ties its bytes to its check. The PDU number comes from the encodings
// file while the struct type is fixed by the cast inside the lambda, so the two must agree or the
// check reads the wrong layout.
TEST(PerOutsideReference, IndependentEncodingsDecodeToTheirValues) {
  const std::map<std::string, std::function<void(const void*)>> expectations = {
      {"mib_guardband",
       [](const void* root) {
         const auto& mib = *static_cast<const TmMib*>(root);
         EXPECT_EQ(mib.sfnMsb, 0);
         EXPECT_EQ(mib.hyperSfnLsb, 3);
         EXPECT_EQ(mib.schedulingInfo, 15);
         EXPECT_EQ(mib.abEnabled, 0);
         EXPECT_EQ(mib.operationMode.ucChoice, 2);
         EXPECT_EQ(mib.operationMode.u.guardband.raster, 3);
         EXPECT_EQ(mib.operationMode.u.guardband.spare, 5);
         // 2047 is eleven one bits.
         EXPECT_EQ(mib.spare, 2047);
       }},
      {"paging_static",
       [](const void* root) {
         const auto& paging = *static_cast<const TmPaging*>(root);
         // 0xB is binary 1011: bits 0, 1 and 3 are set, and the clear bit 2 marks an absent
         // optional field.
         EXPECT_EQ(paging.presence, 0xBu);  // recordList, sim, nonCriticalExtension
         CheckRecords(paging.recordList.ulCnt, paging.recordList.records[0].ueIdentity,
                      paging.recordList.records[1].ueIdentity);
       }},
      {"paging_dynamic",
       [](const void* root) {
         const auto& paging = *static_cast<const TmPagingDyn*>(root);
         EXPECT_EQ(paging.presence, 0xBu);
         // A failed ASSERT returns from this lambda alone, so the loop below still frees the root
         // and goes on to the next name.
         ASSERT_NE(paging.recordList, nullptr);
         const TmRecordDyn* records = paging.recordList->records;
         ASSERT_NE(records, nullptr);
         EXPECT_EQ(records[0].ueIdentity.u.sTmsi->mTmsi, 0x89ABCDEFu);
         EXPECT_EQ(records[1].ueIdentity.u.imsi->ulCnt, 15u);
         EXPECT_EQ(records[1].ueIdentity.u.imsi->digits[14], 9);
       }},
      {"ext_addition",
       [](const void* root) {
         const auto& seq = *static_cast<const TmExtSeq*>(root);
         // Binary 0110 is c and d. In this sequence bit 0 stands for b, bit 1 for c, bit 2 for d
         // and bit 3 for the group.
         EXPECT_EQ(seq.presence, 0x6u);
         EXPECT_EQ(seq.a, 3);
         EXPECT_EQ(seq.c, 2);
         EXPECT_EQ(seq.d, 200);
       }},
      {"ext_group_default",
       [](const void* root) {
         const auto& seq = *static_cast<const TmExtSeq*>(root);
         EXPECT_EQ(seq.presence, 0x9u);  // b and the group; c left to its default
         EXPECT_EQ(seq.a, 7);
         EXPECT_EQ(seq.b, 0);
         // The presence bit of c is clear, yet the field holds 5: the decoder has stored the
         // default.
         EXPECT_EQ(seq.c, 5);
         EXPECT_EQ(seq.group.e, 1);
         EXPECT_EQ(seq.group.f, 2);
       }},
      {"ext_none",
       [](const void* root) {
         const auto& seq = *static_cast<const TmExtSeq*>(root);
         // With its presence bit set, the 0 of c was read from the input and is not the default 5.
         EXPECT_EQ(seq.presence, 0x2u);
         EXPECT_EQ(seq.c, 0);
       }},
      {"choice_root",
       [](const void* root) {
         const auto& choice = *static_cast<const TmChoiceNine*>(root);
         EXPECT_EQ(choice.ucChoice, 4);
         EXPECT_EQ(choice.u.r4, 2);
       }},
      {"choice_x0",
       [](const void* root) {
         const auto& choice = *static_cast<const TmChoiceNine*>(root);
         // Extension alternatives are numbered on from the root ones: x0 is 6, x1 is 7 and x2 is
         // 8.
         EXPECT_EQ(choice.ucChoice, 6);
         EXPECT_EQ(choice.u.x0, 255);
       }},
      {"choice_x1",
       [](const void* root) {
         const auto& choice = *static_cast<const TmChoiceNine*>(root);
         EXPECT_EQ(choice.ucChoice, 7);
         EXPECT_EQ(choice.u.x1.p, 5);
         EXPECT_EQ(choice.u.x1.q, 1);
       }},
      {"choice_x1_dynamic",
       [](const void* root) {
         const auto& choice = *static_cast<const TmChoiceNineDyn*>(root);
         EXPECT_EQ(choice.ucChoice, 7);
         // The dynamic form holds this alternative through a pointer, where the static form has it
         // in place.
         ASSERT_NE(choice.u.x1, nullptr);
         EXPECT_EQ(choice.u.x1->p, 5);
       }},
      {"choice_x2",
       [](const void* root) {
         const auto& choice = *static_cast<const TmChoiceNine*>(root);
         EXPECT_EQ(choice.ucChoice, 8);
         // The length is asserted before the last octet, index 2, is read.
         ASSERT_EQ(choice.u.x2.ulLen, 3u);
         EXPECT_EQ(choice.u.x2.puc[2], 3);
       }},
      {"empty_ext",
       [](const void* root) { EXPECT_EQ(*static_cast<const std::uint8_t*>(root), 0); }},
      {"open_probe",
       [](const void* root) {
         const auto& probe = *static_cast<const TmOpenProbe*>(root);
         EXPECT_EQ(probe.presence, 0x3u);
         // 4097 is 0x1001, a value with bits set in both of its octets, so a lost or swapped octet
         // changes it.
         EXPECT_EQ(probe.wide, 4097);
       }},
  };
  // The path is joined from adjacent string literals, so the macro must expand to a quoted string.
  const std::map<std::string, Encoding> encodings =
      ReadEncodings(SIGUNPACK_TEST_DATA "/outside_encodings.txt");
  // The one extra encoding is mib_different, which is compared as bytes below. Together with the
  // lookup by name in the loop, this equality means that an encoding added without a check fails
  // the test.
  ASSERT_EQ(encodings.size(), expectations.size() + 1);
  // The hand encoding of the MIB-like message, whose decoding the type tests check, is the
  // independent encoder's to the bit.
  ASSERT_EQ(encodings.count("mib_different"), 1u);
  // The comparison covers the padding too: PackBits fills the last byte with zero bits.
  EXPECT_EQ(encodings.at("mib_different").bytes, PackBits(kMibBits));
  for (const auto& [name, check] : expectations) {
    SCOPED_TRACE(name);
    const auto found = encodings.find(name);
    ASSERT_NE(found, encodings.end());
    const Encoding& e = found->second;
    void* root = nullptr;
    ASSERT_EQ(DecodePerPdu(kTestPdus, e.pdu, &root, e.bytes.data(),
                           static_cast<std::uint32_t>(e.bytes.size())),
              ASN_OK);
    // The check must come before the release, since it follows pointers from the root into the
    // decoded blocks.
    check(root);
    FreeDecodeBlocks(root);
  }
}

}  // namespace
}  // namespace sigunpack::testing
