// The BER engine over the LCS tables: hand-made encodings decoded to their structures, and a
// table of malformed inputs each refused with its own code and nothing left allocated.
#include <gtest/gtest.h>

#include <string>

#include "sigunpack/lcs_structures.h"
#include "sigunpack/lcs_tables.h"
#include "sigunpack/tests/ber_test_support.h"

namespace sigunpack::testing {
namespace {

// Operation numbers that select an entry of LcsPduTable(). The first number beyond the known ones
// is 7, which ArgumentsCheckedBeforeAnything expects to be refused.
constexpr std::uint16_t kMolrArg = 0;
constexpr std::uint16_t kNotificationArg = 2;
constexpr std::uint16_t kNotificationRes = 3;
constexpr std::uint16_t kCancellationArg = 4;
constexpr std::uint16_t kInvokeArg = 5;
constexpr std::uint16_t kInvokeRes = 6;

Bytes Repeat(const Bytes& part, int times) {
  Bytes all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// LCS-MOLRArg with molr-Type locationEstimate and the given further members.
Bytes MolrArg(const Bytes& members) { return Tlv(0x30, Cat({Tlv(0x80, {0x00}), members})); }

// LCS-PeriodicTriggeredInvokeArg carrying `areas` areas of event reporting.
Bytes InvokeWithAreas(int areas) {
  // Each area encodes to 12 octets: a 2-octet header, 3 for the type and 7 for the identity. At
  // 250 areas the list content is 3000 octets, so the lengths around it must use the long form.
  const Bytes area = Tlv(0x30, Cat({Tlv(0x80, {0x01}), Tlv(0x81, {1, 2, 3, 4, 5})}));
  // The first octet of a BIT STRING counts the unused bits at its end: 0x07 leaves a single bit of
  // 0x80, which is why the decoded length is 1.
  const Bytes reporting = Tlv(0xA5, Cat({Tlv(0x80, {0x07, 0x80}), Tlv(0xA1, Repeat(area, areas))}));
  return Tlv(0x30, Cat({Tlv(0x80, {0x2A}), Tlv(0x81, {0x04, 1, 2, 3, 4}), reporting}));
}

// A length is accepted only if its octets are complete and the content they announce is there too.
// Leading zeros are fine within four length octets, but five are refused by their number alone,
// although the value in that row is just 256. The 0xFFFFFFFF row guards the bound check against
// wrapping: position 5 plus that length is 4 in 32 bits, which would seem to fit.
TEST(BerLength, ShortLongAndRefusedForms) {
  const struct {
    Bytes octets;  // length octets, then the content
    int code;
    // Compared only for accepted rows; the zeros in the refused rows are fillers.
    std::uint32_t length;
  } cases[] = {
      {Cat({{0x05}, Bytes(5)}), ASN_OK, 5},
      {Cat({{0x81, 0x05}, Bytes(5)}), ASN_OK, 5},
      {Cat({{0x82, 0x01, 0x00}, Bytes(256)}), ASN_OK, 256},
      {Cat({{0x84, 0x00, 0x00, 0x00, 0x02}, Bytes(2)}), ASN_OK, 2},
      {{0x80, 0x00, 0x00}, ASN_ERR_BER_INDEFINITE_LENGTH, 0},
      {{0x85, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}, ASN_ERR_BER_LONG_LENGTH, 0},
      {{0x82, 0x01}, ASN_ERR_END_OF_DATA, 0},        // cut inside the length octets
      {{0x03, 0x00, 0x00}, ASN_ERR_END_OF_DATA, 0},  // content cut short
      {{0x84, 0xFF, 0xFF, 0xFF, 0xFF}, ASN_ERR_END_OF_DATA, 0},
      {{}, ASN_ERR_END_OF_DATA, 0},
  };
  for (const auto& c : cases) {
    BerDecodeContext ctx;
    ctx.input = c.octets.data();
    // The limit is the end of the innermost enclosing value; with nothing around the length it
    // equals the whole input.
    ctx.input_length = ctx.limit = static_cast<std::uint32_t>(c.octets.size());
    std::uint32_t length = 0;
    EXPECT_EQ(ReadBerLength(&ctx, &length), c.code) << ::testing::PrintToString(c.octets);
    if (c.code == ASN_OK) {
      EXPECT_EQ(length, c.length);
    }
  }
}

// An empty SEQUENCE is a complete value when no member is mandatory.
TEST(BerDecoder, SmallestOperations) {
  {
    BerDecode d(LcsPduTable(), kInvokeRes, {0x30, 0x00});
    ASSERT_EQ(d.code(), ASN_OK);
    EXPECT_EQ(d.As<STB_LCS_PERIOD_TRIGGERED_INVOKE_RES>().ucPlaceholder, 0);
  }
  {
    BerDecode d(LcsPduTable(), kNotificationRes, {0x30, 0x00});
    ASSERT_EQ(d.code(), ASN_OK);
    // An absent enumerated reads as 0, just like a transmitted 0, so the presence word is the only
    // way to tell them apart.
    EXPECT_EQ(PresenceWord(d.root()), 0u);
    EXPECT_EQ(d.As<STB_LOCAT_NOTIFICATION_RES>().enVerificationRsp, 0u);
  }
  // Three encodings of one value. BER does not demand the shortest length form, so 03, 81 03 and,
  // with an inner 81 01 that adds an octet, 82 00 04 must all decode alike.
  for (const Bytes& bytes : {Bytes{0x30, 0x03, 0x80, 0x01, 0x02},
                             Bytes{0x30, 0x81, 0x03, 0x80, 0x01, 0x02},  // long-form lengths
                             Bytes{0x30, 0x82, 0x00, 0x04, 0x80, 0x81, 0x01, 0x02}}) {
    BerDecode d(LcsPduTable(), kNotificationRes, bytes);
    ASSERT_EQ(d.code(), ASN_OK) << ::testing::PrintToString(bytes);
    EXPECT_EQ(PresenceWord(d.root()), 1u);
    EXPECT_EQ(d.As<STB_LOCAT_NOTIFICATION_RES>().enVerificationRsp, 2u);
  }
}

TEST(BerDecoder, ValuesOfEveryPrimitiveForm) {
  // Members stand in ascending tag order, which the decoder needs, and those left out are
  // optional. The 00 in front of C8 and of 83 D5 FF keeps the sign bit clear; without it the
  // integers would be negative.
  const Bytes bytes = MolrArg(Cat({
      Tlv(0x81, {0x02}),                                             // locationMethod assistedGPS
      Tlv(0x84, {0x91, 0x21, 0x43}),                                 // mlc-Number, 3 octets of 9
      Tlv(0x86, {0x01, 0xFE}),                                       // supportedGADShapes: 7 bits
      Tlv(0x87, {0x7F}),                                             // lcsServiceTypeID 127
      Tlv(0x88, {0x00, 0xC8}),                                       // ageOfLocationInfo 200
      Tlv(0xA9, Cat({Tlv(0x80, {0x03}), Tlv(0x81, {0x03, 0xB0})})),  // 5 bits 10110
      Tlv(0x8A, {}),                                                 // pseudonymIndicator
      Tlv(0x8E, {0x5A}),                                             // referenceNumber
      Tlv(0xAF, Cat({Tlv(0x02, {0x05}), Tlv(0x02, {0x00, 0x83, 0xD5, 0xFF})})),  // periodic
      Tlv(0x91, {0x00, 0x83, 0xD5, 0xFF}),  // sequenceNumber 8639999
      Tlv(0xB5, Cat({Tlv(0x04, {0xAA, 0xBB}), Tlv(0x04, {}), Tlv(0x04, {0xCC})})),
      Tlv(0x96, {0x00, 0x80, 0x00, 0x00, 0x01}),  // locationInfo: 32 bits
  }));
  BerDecode d(LcsPduTable(), kMolrArg, bytes);
  ASSERT_EQ(d.code(), ASN_OK);
  // A reference into the structure held by `d`, so it is valid only while `d` lives.
  const auto& arg = d.As<STB_LCS_MOLR_ARG>();
  // bits: 0 locationMethod, 3 mlc-Number, 5 GAD shapes, 6 service type, 7 age, 8 location
  // type, 9 pseudonym, 13 reference, 14 periodic, 16 sequence, 20 PDUs, 21 location info
  EXPECT_EQ(PresenceWord(&arg), 0x3163E9u);
  // The mandatory molr-Type has no presence bit. That is why the bit numbers above run one behind
  // the tags, with tag [4] at bit 3 and tag [22] at bit 21.
  EXPECT_EQ(arg.enMolrType, 0u);
  EXPECT_EQ(arg.enLocationMethod, 2u);
  EXPECT_EQ(arg.MlcNum.ulLen, 3u);
  EXPECT_EQ(arg.MlcNum.aucValue[0], 0x91);
  EXPECT_EQ(arg.MlcNum.aucValue[2], 0x43);
  // The array has room for 9 octets and 3 arrived; the rest must read as zero, not as leftover
  // memory.
  EXPECT_EQ(arg.MlcNum.aucValue[3], 0);
  EXPECT_EQ(arg.SupptGadShapes.ulLen, 7u);
  // Bits are moved down to the low end: FE with 1 unused bit becomes 0x7F.
  EXPECT_EQ(arg.SupptGadShapes.value, 0x7F);
  EXPECT_EQ(arg.ucLcsServTypeId, 127);
  EXPECT_EQ(arg.usAgeOfLocatInfo, 200);
  EXPECT_EQ(arg.LocationType.enLocationEstimatType, 3u);
  EXPECT_EQ(PresenceWord(&arg.LocationType), 1u);
  EXPECT_EQ(arg.LocationType.DeferredLocatEvtType.ulLen, 5u);
  // B0 is 10110000; dropping 3 unused bits leaves 10110, which is 22.
  EXPECT_EQ(arg.LocationType.DeferredLocatEvtType.value, 22);
  EXPECT_EQ(arg.RefNum[0], 0x5A);
  EXPECT_EQ(arg.PeriodLdrInfo.ulRptngAmount, 5u);
  EXPECT_EQ(arg.PeriodLdrInfo.ulRptngInterval, 8639999u);
  EXPECT_EQ(arg.ulSequenceNum, 8639999u);
  ASSERT_EQ(arg.MultiplePosProtPdUs.ulCnt, 3u);
  EXPECT_EQ(arg.MultiplePosProtPdUs.astPdu[0].ulLen, 2u);
  EXPECT_EQ(arg.MultiplePosProtPdUs.astPdu[0].pucValue[1], 0xBB);
  EXPECT_EQ(arg.MultiplePosProtPdUs.astPdu[1].ulLen, 0u);
  // A string of no octets still counts as a list element, but gets no storage, so readers must
  // look at the length before the pointer.
  EXPECT_EQ(arg.MultiplePosProtPdUs.astPdu[1].pucValue, nullptr);
  EXPECT_EQ(arg.MultiplePosProtPdUs.astPdu[2].pucValue[0], 0xCC);
  EXPECT_EQ(arg.LocationInfo.ulLen, 32u);
  EXPECT_EQ(arg.LocationInfo.value, 0x80000001u);
}

TEST(BerDecoder, ListWithoutItsElementTagIsEmpty) {
  // The list content is a NULL, not an OCTET STRING. The element search stops there without an
  // error, and the rest of the list is passed over.
  BerDecode d(LcsPduTable(), kMolrArg, MolrArg(Tlv(0xB5, Tlv(0x05, {}))));
  ASSERT_EQ(d.code(), ASN_OK);
  // The list itself was sent, so its bit is set although the count is 0; presence and emptiness
  // are separate facts.
  EXPECT_EQ(PresenceWord(d.root()), 1u << 20);
  EXPECT_EQ(d.As<STB_LCS_MOLR_ARG>().MultiplePosProtPdUs.ulCnt, 0u);
}

// A client name as every sender encodes it: with the dataCodingScheme [0] that the tables
// leave out, which is passed over.
TEST(BerDecoder, ClientNameWithItsDataCodingScheme) {
  // The [0] member in front is not in the tables, so the decoder has to pass over it to reach the
  // string at [2]. Stopping at the first unknown tag would lose the name.
  const Bytes name =
      Tlv(0xA3, Cat({Tlv(0x80, {0x0F}), Tlv(0x82, {'h', 'e', 'l', 'l', 'o'}), Tlv(0x83, {0x02})}));
  const Bytes requestor = Tlv(0xA4, Cat({Tlv(0x80, {0x0F}), Tlv(0x81, {'r', 'q'})}));
  const Bytes codeword = Tlv(0xA5, Cat({Tlv(0x80, {0x0F}), Tlv(0x81, {'c', 'w'})}));
  // The location type [1] is sent as well but adds no bit to the expected word 0x1E, which covers
  // bits 1 to 4 only.
  const Bytes bytes = Tlv(0x30, Cat({Tlv(0x80, {0x01}), Tlv(0xA1, Tlv(0x80, {0x00})), name,
                                     requestor, codeword, Tlv(0x86, {0x05})}));
  BerDecode d(LcsPduTable(), kNotificationArg, bytes);
  ASSERT_EQ(d.code(), ASN_OK);
  const auto& arg = d.As<STB_LOCAT_NOTIFICATION_ARG>();
  EXPECT_EQ(PresenceWord(&arg), 0x1Eu);  // client name, requestor, codeword, service type
  EXPECT_EQ(arg.enNotificationType, 1u);
  // The text is taken by its length; no terminator is relied on.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(arg.LcsClientName.NameString.aucValue),
                        arg.LcsClientName.NameString.ulLen),
            "hello");
  // Each nested structure keeps its own presence word, so this bit 0 is the format indicator of
  // the name and has nothing to do with bit 0 of the argument.
  EXPECT_EQ(PresenceWord(&arg.LcsClientName), 1u);
  EXPECT_EQ(arg.LcsClientName.enLcsFormatInd, 2u);
  EXPECT_EQ(arg.LcsRequestorId.RequestorIdString.ulLen, 2u);
  EXPECT_EQ(arg.LcsRequestorId.RequestorIdString.aucValue[1], 'q');
  EXPECT_EQ(arg.LcsCodeword.LcsCodewordString.aucValue[0], 'c');
  EXPECT_EQ(arg.ucLcsServTypeId, 5);
}

// A member of a later version at the end of a child SEQUENCE: the parent goes on after the
// child's whole content.
TEST(BerDecoder, ChildSequenceWithUnknownTrailingMembers) {
  // The member [5] at the end is unknown to the tables. The parent has to continue from the end
  // given by the child's length; if it resumed where the child's known members stop, it would meet
  // 85 instead of the service type at 86.
  const Bytes location_type =
      Tlv(0xA1, Cat({Tlv(0x80, {0x01}), Tlv(0x81, {0x07, 0x80}), Tlv(0x85, {0x83, 0x01})}));
  const Bytes bytes = Tlv(0x30, Cat({Tlv(0x80, {0x00}), location_type, Tlv(0x86, {0x09})}));
  BerDecode d(LcsPduTable(), kNotificationArg, bytes);
  ASSERT_EQ(d.code(), ASN_OK);
  const auto& arg = d.As<STB_LOCAT_NOTIFICATION_ARG>();
  EXPECT_EQ(arg.LocationType.enLocationEstimatType, 1u);
  EXPECT_EQ(PresenceWord(&arg.LocationType), 1u);
  EXPECT_EQ(arg.LocationType.DeferredLocatEvtType.ulLen, 1u);
  EXPECT_EQ(arg.LocationType.DeferredLocatEvtType.value, 1);
  EXPECT_EQ(PresenceWord(&arg), 1u << 4);  // the service type after the child, not inside it
  EXPECT_EQ(arg.ucLcsServTypeId, 9);
}

TEST(BerDecoder, AreaListAtItsCapacity) {
  // 250 is the most the list holds; MalformedInputsFailWithTheirCode sends 251 and expects a
  // refusal, so the two tests pin the limit from both sides.
  BerDecode d(LcsPduTable(), kInvokeArg, InvokeWithAreas(250));
  ASSERT_EQ(d.code(), ASN_OK);
  const auto& arg = d.As<STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG>();
  EXPECT_EQ(arg.RefNum[0], 0x2A);
  EXPECT_EQ(arg.HGmlcAddress.ulLen, 5u);
  EXPECT_EQ(PresenceWord(&arg), 1u << 3);
  ASSERT_EQ(arg.AreaEvtRptng.AreaList.ulCnt, 250u);
  // The last element is checked because a wrong element stride or an early stop would show there
  // first.
  EXPECT_EQ(arg.AreaEvtRptng.AreaList.astArea[249].enAreaType, 1u);
  EXPECT_EQ(arg.AreaEvtRptng.AreaList.astArea[249].AreaId.aucValue[4], 5);
  EXPECT_EQ(arg.AreaEvtRptng.DeferredLocatEvtType.ulLen, 1u);
}

// X.690 8.6.4 and 8.7.3: a string may come in segments; the value is their octets joined.
TEST(BerDecoder, ConstructedStringsAreJoined) {
  // The constructed bit of the tag announces segments: 84 becomes A4, and 04 becomes 24 inside the
  // list. An empty segment adds nothing, and a string with no segments is valid with length 0.
  const Bytes bytes = MolrArg(Cat({
      Tlv(0xA4, Cat({Tlv(0x04, {0x91, 0x21}), Tlv(0x04, {0x43, 0x65})})),  // mlc-Number
      Tlv(0xA6, Cat({Tlv(0x03, {0x00, 0xAA}), Tlv(0x03, {0x06, 0x80})})),  // 10 bits
      Tlv(0xB5, Cat({Tlv(0x24, Cat({Tlv(0x04, {0xAA}), Tlv(0x04, {}), Tlv(0x04, {0xBB, 0xCC})})),
                     Tlv(0x24, {})})),  // and one of no segments
  }));
  BerDecode d(LcsPduTable(), kMolrArg, bytes);
  ASSERT_EQ(d.code(), ASN_OK);
  const auto& arg = d.As<STB_LCS_MOLR_ARG>();
  ASSERT_EQ(arg.MlcNum.ulLen, 4u);
  EXPECT_EQ(Bytes(arg.MlcNum.aucValue, arg.MlcNum.aucValue + 4), (Bytes{0x91, 0x21, 0x43, 0x65}));
  EXPECT_EQ(arg.SupptGadShapes.ulLen, 10u);
  // AA gives 10101010 and the second segment adds the top two bits of 80, so the joined value is
  // 1010101010, or 0x2AA. Only the last segment may have unused bits, since otherwise the join
  // would leave a gap.
  EXPECT_EQ(arg.SupptGadShapes.value, 0x2AAu);
  ASSERT_EQ(arg.MultiplePosProtPdUs.ulCnt, 2u);
  const auto& pdu = arg.MultiplePosProtPdUs.astPdu[0];
  ASSERT_EQ(pdu.ulLen, 3u);
  EXPECT_EQ(Bytes(pdu.pucValue, pdu.pucValue + 3), (Bytes{0xAA, 0xBB, 0xCC}));
  EXPECT_EQ(arg.MultiplePosProtPdUs.astPdu[1].ulLen, 0u);
}

// The codes separate where a value breaks off. In "truncated" the input itself ends, which is
// END_OF_DATA. In "member past its SEQUENCE" the octets exist, but the child claims 2 and its
// member needs 3, so the child's limit is crossed and the code is OVERRUN.
TEST(BerDecoder, MalformedInputsFailWithTheirCode) {
  const struct {
    const char* what;
    std::uint16_t operation;
    // The values sit just past a limit. 00 80 is 128 where 127 is the most, and FF is -1. Five
    // content octets less 7 unused bits are 33 bits, one above the 32 allowed. Two segments of 5
    // octets are each short enough, but together exceed 9.
    Bytes bytes;
    // A mandatory member whose class or number does not match counts as missing, hence MANDATORY.
    // Where class and number match but the primitive or constructed form does not, the code is
    // IDENTIFIER, also for an optional member: it must not be passed over as absent.
    int code;
  } cases[] = {
      {"truncated", kNotificationRes, {0x30, 0x03, 0x80, 0x01}, ASN_ERR_END_OF_DATA},
      {"no octet", kNotificationRes, {}, ASN_ERR_END_OF_DATA},
      {"indefinite length",
       kNotificationRes,
       {0x30, 0x80, 0x80, 0x01, 0x02, 0x00, 0x00},
       ASN_ERR_BER_INDEFINITE_LENGTH},
      {"5-octet length",
       kNotificationRes,
       {0x30, 0x85, 0, 0, 0, 0, 0x03, 0x80, 0x01, 0x02},
       ASN_ERR_BER_LONG_LENGTH},
      {"tag above 30",
       kNotificationRes,
       {0x30, 0x04, 0x9F, 0x1F, 0x01, 0x02},
       ASN_ERR_BER_TAG_NUMBER},
      {"mandatory member missing", kMolrArg, {0x30, 0x00}, ASN_ERR_BER_MANDATORY},
      {"wrong mandatory tag", kCancellationArg, Tlv(0x30, Tlv(0x81, {1, 2, 3, 4, 5})),
       ASN_ERR_BER_MANDATORY},
      {"members out of order", kMolrArg, Tlv(0x30, Cat({Tlv(0x81, {0x00}), Tlv(0x80, {0x00})})),
       ASN_ERR_BER_MANDATORY},
      {"member past its SEQUENCE",
       kNotificationArg,
       {0x30, 0x08, 0x80, 0x01, 0x00, 0xA1, 0x02, 0x80, 0x01, 0x00},
       ASN_ERR_BER_OVERRUN},
      {"overlong string", kMolrArg, MolrArg(Tlv(0x84, Bytes(10, 0x11))), ASN_ERR_STRING_LENGTH},
      {"string below its size", kCancellationArg,
       Tlv(0x30, Cat({Tlv(0x80, {1}), Tlv(0x81, {1, 2, 3, 4})})), ASN_ERR_STRING_LENGTH},
      {"fixed string of 2", kCancellationArg, Tlv(0x30, Tlv(0x80, {1, 2})), ASN_ERR_STRING_LENGTH},
      {"251 areas", kInvokeArg, InvokeWithAreas(251), ASN_ERR_SEQUENCE_OF_COUNT},
      {"4 PDUs", kMolrArg, MolrArg(Tlv(0xB5, Repeat(Tlv(0x04, {1}), 4))),
       ASN_ERR_SEQUENCE_OF_COUNT},
      {"integer above range", kMolrArg, MolrArg(Tlv(0x87, {0x00, 0x80})), ASN_ERR_INTEGER},
      {"negative integer", kMolrArg, MolrArg(Tlv(0x87, {0xFF})), ASN_ERR_INTEGER},
      {"integer below range", kMolrArg, MolrArg(Tlv(0x91, {0x00})), ASN_ERR_INTEGER},
      {"6-octet integer", kMolrArg, MolrArg(Tlv(0x91, {0, 0, 0, 0, 0, 1})), ASN_ERR_INTEGER},
      {"empty integer", kMolrArg, MolrArg(Tlv(0x88, {})), ASN_ERR_INTEGER},
      {"negative enumerated", kMolrArg, Tlv(0x30, Tlv(0x80, {0xFF})), ASN_ERR_ENUMERATED},
      {"unused bits above 7", kMolrArg, MolrArg(Tlv(0x96, {0x08, 0x00})), ASN_ERR_BIT_STRING},
      {"unused bits without bits", kMolrArg, MolrArg(Tlv(0x96, {0x03})), ASN_ERR_BIT_STRING},
      {"33 bits", kMolrArg, MolrArg(Tlv(0x96, {0x07, 1, 2, 3, 4, 0x80})), ASN_ERR_BIT_STRING},
      {"6 bits of 7..16", kMolrArg, MolrArg(Tlv(0x86, {0x02, 0xFC})), ASN_ERR_BIT_STRING},
      {"empty bit string", kMolrArg, MolrArg(Tlv(0x86, {})), ASN_ERR_BIT_STRING},
      // identifiers matched whole: class, number and form
      {"root SET", kMolrArg, {0x31, 0x03, 0x80, 0x01, 0x00}, ASN_ERR_BER_IDENTIFIER},
      {"root OCTET STRING", kMolrArg, {0x04, 0x03, 0x80, 0x01, 0x00}, ASN_ERR_BER_IDENTIFIER},
      {"root context [5]", kMolrArg, {0xA5, 0x03, 0x80, 0x01, 0x00}, ASN_ERR_BER_IDENTIFIER},
      {"root primitive", kMolrArg, {0x10, 0x03, 0x80, 0x01, 0x00}, ASN_ERR_BER_IDENTIFIER},
      {"universal class for [0]", kMolrArg, Tlv(0x30, Tlv(0x00, {0x07})), ASN_ERR_BER_MANDATORY},
      {"application class for [0]", kMolrArg, Tlv(0x30, Tlv(0x40, {0x07})), ASN_ERR_BER_MANDATORY},
      {"private class for [0]", kMolrArg, Tlv(0x30, Tlv(0xC0, {0x07})), ASN_ERR_BER_MANDATORY},
      {"constructed enumerated", kMolrArg, Tlv(0x30, Tlv(0xA0, Tlv(0x0A, {0x07}))),
       ASN_ERR_BER_IDENTIFIER},
      {"constructed optional integer", kMolrArg, MolrArg(Tlv(0xA7, Tlv(0x02, {0x05}))),
       ASN_ERR_BER_IDENTIFIER},
      {"primitive child SEQUENCE", kMolrArg, MolrArg(Tlv(0x89, {0x80, 0x01, 0x00})),
       ASN_ERR_BER_IDENTIFIER},
      {"primitive area", kInvokeArg,
       Tlv(0x30, Cat({Tlv(0x80, {0x2A}), Tlv(0x81, {0x04, 1, 2, 3, 4}),
                      Tlv(0xA5, Cat({Tlv(0x80, {0x07, 0x80}),
                                     Tlv(0xA1, Tlv(0x10, Tlv(0x80, {0x01})))}))})),
       ASN_ERR_BER_IDENTIFIER},
      {"segment of another type", kMolrArg, MolrArg(Tlv(0xA4, Tlv(0x03, {0x00, 0x91}))),
       ASN_ERR_BER_IDENTIFIER},
      {"context-tagged segment", kMolrArg, MolrArg(Tlv(0xA4, Tlv(0x84, {0x91}))),
       ASN_ERR_BER_IDENTIFIER},
      {"nested segments", kMolrArg, MolrArg(Tlv(0xA4, Tlv(0x24, Tlv(0x04, {0x91})))),
       ASN_ERR_BER_IDENTIFIER},
      {"joined string too long", kMolrArg,
       MolrArg(Tlv(0xA4, Cat({Tlv(0x04, Bytes(5, 0x11)), Tlv(0x04, Bytes(5, 0x11))}))),
       ASN_ERR_STRING_LENGTH},
      {"unused bits before the last segment", kMolrArg,
       MolrArg(Tlv(0xA6, Cat({Tlv(0x03, {0x01, 0xAA}), Tlv(0x03, {0x00, 0x80})}))),
       ASN_ERR_BIT_STRING},
      {"segment past its string", kMolrArg, MolrArg(Bytes{0xA4, 0x03, 0x04, 0x02, 0x91, 0x21}),
       ASN_ERR_BER_OVERRUN},
  };
  for (const auto& c : cases) {
    // Each row gets its own decoder object, so no result carries over from the row before.
    BerDecode d(LcsPduTable(), c.operation, c.bytes);
    EXPECT_EQ(d.code(), c.code) << c.what;
    // No structure may be handed out, even when the failure comes late: the 251st area is refused
    // after 250 areas that are valid by themselves.
    EXPECT_EQ(d.root(), nullptr) << c.what;
  }
}

TEST(BerDecoder, ArgumentsCheckedBeforeAnything) {
  const std::uint8_t bytes[] = {0x30, 0x00};
  // A marker that is never dereferenced. It shows that a call refused for its arguments leaves the
  // caller's pointer as it was, without even setting it to null.
  void* root = reinterpret_cast<void*>(0x1);
  // The input is a valid empty SEQUENCE, so the operation number alone causes the refusal.
  EXPECT_EQ(DecodeBerPdu(LcsPduTable(), 7, &root, bytes, 2), ASN_ERR_UNKNOWN_PDU);
  EXPECT_EQ(DecodeBerPdu(LcsPduTable(), 0xFFFF, &root, bytes, 2), ASN_ERR_UNKNOWN_PDU);
  EXPECT_EQ(DecodeBerPdu(LcsPduTable(), 6, &root, nullptr, 2), ASN_ERR_NULL_ARGUMENT);
  EXPECT_EQ(root, reinterpret_cast<void*>(0x1));
  EXPECT_EQ(DecodeBerPdu(LcsPduTable(), 6, nullptr, bytes, 2), ASN_ERR_NULL_ARGUMENT);
}

// A hand-made module for what the LCS tables do not hold: a SEQUENCE with too many flagged
// members, and CHOICE types whose alternative search stops at the record's count.
struct ChoiceHolder {
  // The ordinal of the alternative found, counted from 0 in table order. The union follows at
  // offset 1, as both alternatives align to 1.
  std::uint8_t ucChoice;
  std::uint8_t value;  // the union: INTEGER (0..255) or NULL
};
// Has to match the SEQUENCE rows of kHandElements: the choice at offset 4 after the presence word,
// and 6 bytes rounded up to 8.
struct ChoiceParent {
  std::uint32_t presence;
  ChoiceHolder choice;
};

// Fills the fields that are the same in all hand-made rows, so a row states only what differs. The
// field before the tag depends on whether there is a tag: 0 for an untagged row and 2 for the
// others.
constexpr AsnBerElement E(std::uint8_t kind, std::uint8_t self, std::uint8_t role,
                          std::uint16_t sub, std::uint8_t tag, std::uint32_t size,
                          std::uint32_t offset) {
  return {
      kind, 0,    self,  role, sub, kNoIndex, static_cast<std::uint8_t>(tag == kUntagged ? 0 : 2),
      tag,  size, offset};
}
// `sub` changes meaning with the row: in a type row it picks a sequence or choice record, in an
// integer the range, and in a CHOICE member the row where that type starts. The numbers 2 and 8
// here and 5 and 11 in kHandPdus are therefore row positions, and inserting a row means
// renumbering them. SEQUENCE types close with an end row; the CHOICE types have none, so only
// their record bounds the search.
constexpr AsnBerElement kHandElements[] = {
    /* 0 */ E(kAsnSequence, 0, kRoleType, 0, kUntagged, 8, 0),
    E(kAsnSequence, 0, kRoleEnd, kNoIndex, kUntagged, 0, 0),
    /* 2 */ E(kAsnChoice, 0, kRoleType, 0, kUntagged, 2, 0),
    E(kAsnUnsignedInteger, 1, kRoleMandatory, 0, 0, 1, 1),
    E(kAsnNull, 1, kRoleMandatory, kNoIndex, 1, 1, 1),
    /* 5 */ E(kAsnSequence, 0, kRoleType, 1, kUntagged, 8, 0),
    E(kAsnChoice, 0, kRoleMandatory, 2, 0, 2, 4),
    E(kAsnSequence, 0, kRoleEnd, kNoIndex, kUntagged, 0, 0),
    /* 8 */ E(kAsnChoice, 0, kRoleType, 1, kUntagged, 2, 0),
    E(kAsnUnsignedInteger, 1, kRoleMandatory, 0, 0, 1, 1),
    E(kAsnNull, 1, kRoleMandatory, kNoIndex, 1, 1, 1),
    /* 11 */ E(kAsnSequence, 0, kRoleType, 1, kUntagged, 8, 0),
    E(kAsnChoice, 0, kRoleMandatory, 8, 0, 2, 4),
    E(kAsnSequence, 0, kRoleEnd, kNoIndex, kUntagged, 0, 0),
};
constexpr AsnIntRange kHandRanges[] = {{kRangeUsual, 0, 255, 1}};
// Record 0 serves only the type at row 0, the one that is refused; both parents of a CHOICE share
// record 1.
constexpr AsnSequenceInfo kHandSequences[] = {{1, 1, 1, 32}, {0, 0, 0, 0}};
// Both records describe the same two alternatives, but the second counts just 1. Its NULL row is
// in the table and must still not be found.
constexpr AsnChoiceInfo kHandChoices[] = {{0, 1, 0, 2, 2, 2}, {0, 1, 0, 1, 1, 1}};
// The element count follows the array by itself, unlike the row positions written inside it.
constexpr AsnBerModuleTables kHandModule = {kHandElements,  std::size(kHandElements),
                                            kHandRanges,    kHandRanges,
                                            kHandSequences, nullptr,
                                            kHandChoices,   nullptr,
                                            nullptr,        nullptr};
// The second field is the row of the root type. The table is passed without a count, so the last
// entry has to stay in place to end the lookup.
constexpr AsnBerPduEntry kHandPdus[] = {
    {0, 0, 0, kLayoutStatic, &kHandModule},
    {1, 5, 0, kLayoutStatic, &kHandModule},
    {2, 11, 0, kLayoutStatic, &kHandModule},
    {kPduTableEnd, 0, 0, kPduTableEnd, nullptr},
};

TEST(BerDecoder, SequenceWithMoreThanOnePresenceWordIsRefused) {
  // 30 00 is a well-formed empty SEQUENCE, so the refusal comes from the table's description of
  // the type and not from the input.
  BerDecode d(kHandPdus, 0, {0x30, 0x00});
  EXPECT_EQ(d.code(), ASN_ERR_INVALID);
  EXPECT_EQ(d.root(), nullptr);
}

// The tag A0 wraps the CHOICE and the tag inside it selects the alternative. In 30 05 A0 03 80 01
// 07 the inner 80 selects ordinal 0 with value 7. An unknown inner tag is a CHOICE error, but a
// wrapper without content fails earlier, as END_OF_DATA, because there is no tag to read.
TEST(BerDecoder, ChoiceAlternativesWithinTheRecordCount) {
  const struct {
    std::uint16_t operation;
    Bytes bytes;
    int code;
    std::uint8_t ordinal;
    // For the NULL alternative this is 0: it carries no content, and its byte in the union stays
    // zero.
    std::uint8_t value;
  } cases[] = {
      {1, Tlv(0x30, Tlv(0xA0, Tlv(0x80, {0x07}))), ASN_OK, 0, 7},
      {1, Tlv(0x30, Tlv(0xA0, Tlv(0x81, {}))), ASN_OK, 1, 0},
      {1, Tlv(0x30, Tlv(0xA0, Tlv(0x82, {0x07}))), ASN_ERR_CHOICE, 0, 0},
      {2, Tlv(0x30, Tlv(0xA0, Tlv(0x80, {0x07}))), ASN_OK, 0, 7},
      {2, Tlv(0x30, Tlv(0xA0, Tlv(0x81, {}))), ASN_ERR_CHOICE, 0, 0},  // beyond its 1
      {1, Tlv(0x30, Tlv(0xA0, {})), ASN_ERR_END_OF_DATA, 0, 0},
  };
  for (const auto& c : cases) {
    BerDecode d(kHandPdus, c.operation, c.bytes);
    // A fatal check, since the lines below read the structure and a failed decode has none.
    ASSERT_EQ(d.code(), c.code) << ::testing::PrintToString(c.bytes);
    // The ordinal and value of a refused row are fillers and must not be compared.
    if (c.code != ASN_OK) continue;
    EXPECT_EQ(d.As<ChoiceParent>().choice.ucChoice, c.ordinal);
    EXPECT_EQ(d.As<ChoiceParent>().choice.value, c.value);
  }
}

}  // namespace
}  // namespace sigunpack::testing
