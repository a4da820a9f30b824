/*
 * Builds at compile time the constant descriptor tables from which a decoding engine unpacks small
 * ASN.1 modules into the Tm structures. A PDU entry gives a type index and a layout; the index
 * leads to a row of kTypes, and that row's record number leads on to a constraint table chosen by
 * its kind or, for a member that refers to another type, back into kTypes. These links are plain
 * positions, so the enumerators here, the constraint rows, the rows of kTypes and TestType in the
 * header must keep the same order. Most sizes and offsets come from sizeof and offsetof, so they
 * follow a changed structure by themselves.
 */
#include "sigunpack/tests/test_modules.h"

#include <cstddef>
#include <iterator>

namespace sigunpack::testing {
namespace {

// Constraint record indexes.
enum UnsignedRange : std::uint16_t {
  // An enumerator is the position of its row in kUnsignedRanges, so a new range goes at the same
  // place in both lists. kU0To8191 is 10, for instance, and picks the eleventh row.
  kU0To15,
  kU0To31,
  kU1To16383,
  kU0To0,
  kU0To100,
  kU0To7Ext,
  kU0To9,
  kU0To255,
  kU0To3,
  kU0To7,
  kU0To8191,
  kUUnconstrained
};
// Numbering starts again at 0 for kSignedRanges, so a record number means something only together
// with the kind beside it: 3 is kSUnconstrained for kAsnInteger but kU0To0 for
// kAsnUnsignedInteger.
enum SignedRange : std::uint16_t { kSNeg8ToNeg1, kSNeg127To128, kSNeg5To5Ext, kSUnconstrained };
enum BitRecord : std::uint16_t {
  kB11,
  kB40,
  kB39,
  kB1To8,
  kBUnconstrained,
  kB1To160,
  kB4,
  kB2,
  kB3,
  kB5,
  kB8,
  kB32
};
// Octet strings and visible strings share the one table kStrings, so both families are numbered in
// a single run.
enum StringRecord : std::uint16_t {
  kOctUnconstrained,
  kOct3,
  kVis32Static,
  kVis32Dynamic,
  kOctExt,
  kVis4
};
enum EnumRecord : std::uint16_t { kEnTrue, kEnExt6, kEn2, kEn4, kEn3, kEn8 };
// A record describes the shape of a SEQUENCE, not one type. MibLike, STmsi, Pair and others all
// use kSeqPlain, because their members are listed in kTypes and the record has nothing of its own
// to say about them.
enum SequenceRecord : std::uint16_t { kSeqPlain, kSeqPaging, kSeqExtPlain, kSeqExt, kSeqOpenProbe };
enum ChoiceRecord : std::uint16_t { kChMode, kChUeIdentity, kChNine, kChLoneNull };
// The two paging forms need separate list records because the element type differs, kRecord or
// kRecordDyn. The digit lists of both forms have kDigit elements and can share kSoImsi.
enum SizeRecord : std::uint16_t { kSoRecords, kSoRecordsDyn, kSoImsi };

// A row holds flags, lower bound, upper bound and the bytes of storage, which must equal the size
// in the descriptors that use the row. 1 to 16383 needs 2 bytes. The extensible 0 to 7 has 4
// bytes, leaving room for values beyond the root range that kRangeOutsideDecodable admits.
constexpr AsnIntRange kUnsignedRanges[] = {
    {kRangeUsual, 0, 15, 1},    {kRangeUsual, 0, 31, 1},
    {kRangeUsual, 1, 16383, 2}, {kRangeUsual, 0, 0, 1},
    {kRangeUsual, 0, 100, 1},   {kRangeUsual | kRangeExtensible | kRangeOutsideDecodable, 0, 7, 4},
    {kRangeUsual, 0, 9, 1},     {kRangeUsual, 0, 255, 1},
    {kRangeUsual, 0, 3, 1},     {kRangeUsual, 0, 7, 1},
    {kRangeUsual, 0, 8191, 2},  {0, 0, 0, 4}};
// -127 to 128 takes 2 bytes because 128 does not fit a signed byte. The extensible -5 to 5 lacks
// kRangeOutsideDecodable, unlike its unsigned counterpart, and keeps storage of a single byte.
constexpr AsnIntRange kSignedRanges[] = {{kRangeUsual, -8, -1, 1},
                                         {kRangeUsual, -127, 128, 2},
                                         {kRangeUsual | kRangeExtensible, -5, 5, 1},
                                         {0, 0, 0, 4}};
constexpr AsnInt64Range kUnsignedRanges64[] = {{kRangeUsual, 0, (1ull << 40) - 1, 8}};
// The bounds are unsigned 64-bit fields, so the negative lower bound is stored as its two's
// complement, 0xFFFFFF0000000000 for -2^40. The cast is required: a negative constant in a braced
// initializer would be a narrowing error.
constexpr AsnInt64Range kSignedRanges64[] = {
    {kRangeUsual, static_cast<std::uint64_t>(-(std::int64_t{1} << 40)), 1ull << 40, 8}};
constexpr AsnDefaultValue kIntegerDefaults[] = {{0, 0}};
// Member c of ExtSeq reaches this row through default index 0; the 5 is the position of e5,
// counting from e0.
constexpr AsnDefaultValue kEnumDefaults[] = {{5, 1}};

// Moves a storage form number into its place in the flag word, so that it can be combined with
// kSizeUsual.
constexpr std::uint32_t Form(unsigned form) { return form << kBitFormShift; }
// Offset of the data pointer behind the length, shared by the strings held as TmOctets. It depends
// on pointer alignment: 8 where pointers take 8 bytes, 4 where they take 4.
constexpr std::int32_t kPointerData = offsetof(TmOctets, puc);

// The form decides how the last two fields read. Form 0 keeps a short fixed string as an integer,
// and the last field is its width, 2 bytes for 11 bits. Form 1 is a fixed string of bytes without
// a count, 5 bytes for 39 or 40 bits. Forms 2 and 3 have a 4-byte count, with the bits at the
// given offset: one byte for form 2, an array or a pointer for form 3.
constexpr AsnBitStringInfo kBitStrings[] = {
    {kSizeUsual | Form(0), 11, 11, 0, 2},
    {kSizeUsual | Form(1), 40, 40, 0, 0},
    {kSizeUsual | Form(1), 39, 39, 0, 0},
    {kSizeUsual | Form(2), 1, 8, offsetof(TmBits1To8, bits), 4},
    {Form(3), 0, kNoUpperBound, kPointerData, 4},
    {kSizeUsual | Form(3), 1, 160, offsetof(TmBitsInPlace, bits), 4},
    {kSizeUsual | Form(0), 4, 4, 0, 1},
    {kSizeUsual | Form(0), 2, 2, 0, 1},
    {kSizeUsual | Form(0), 3, 3, 0, 1},
    {kSizeUsual | Form(0), 5, 5, 0, 1},
    {kSizeUsual | Form(0), 8, 8, 0, 1},
    {kSizeUsual | Form(0), 32, 32, 0, 4}};
// Strings of fixed size, 3 or 4 characters, carry no length, hence offset 0 and count width 0. The
// others have a 4-byte length first. The extensible row puts its data at offset 4, which with up
// to 4 octets makes the size of 8 given in kTypes.
constexpr AsnStringInfo kStrings[] = {{0, 0, kNoUpperBound, kPointerData, 4},
                                      {kSizeUsual, 3, 3, 0, 0},
                                      {kSizeUsual, 1, 32, offsetof(TmVisibleStatic, chars), 4},
                                      {kSizeUsual, 1, 32, kPointerData, 4},
                                      {kSizeUsual | kSizeExtensible, 1, 4, 4, 4},
                                      {kSizeUsual, 4, 4, 0, 0}};
// The first field marks an extensible type, the second is the storage width and the third the
// number of root values. The width must match the size in kTypes, so the extensible six-value type
// has 4 in both places.
constexpr AsnEnumInfo kEnums[] = {{0, 1, 1, 0}, {1, 4, 6, 0}, {0, 1, 2, 0},
                                  {0, 1, 4, 0}, {0, 1, 3, 0}, {0, 1, 8, 0}};
// The first field marks an extensible type, the third counts OPTIONAL and DEFAULT root members and
// the last counts additions. ExtSeq has 2 for b and c, then 2 for d and the group: a group counts
// once, however many members it has. PagingLike has 4, which gives the four preamble bits "1 1 0
// 0" in kPagingBits.
constexpr AsnSequenceInfo kSequences[] = {
    {0, 0, 0, 0}, {0, 0, 4, 0}, {1, 0, 0, 0}, {1, 1, 2, 2}, {1, 1, 0, 2}};
// The first field marks an extensible type. The last counts all alternatives, while the two before
// it count the root only: ChoiceNine has 6 in the root and 9 with x0, x1 and x2.
constexpr AsnChoiceInfo kChoices[] = {
    {0, 1, 0, 4, 4, 4}, {1, 1, 0, 2, 2, 2}, {1, 1, 0, 6, 6, 9}, {0, 1, 0, 1, 1, 1}};
// After the size bounds come the kTypes index of the element and the width of the count. The lower
// bound is subtracted on the wire: in kPagingBits the list count 0010 means 2 + 1 = 3 records, and
// 1001 means 9 + 6 = 15 digits.
constexpr AsnSizeInfo kSequenceOfs[] = {{kSizeUsual, 1, 16, kRecord, 4},
                                        {kSizeUsual, 1, 16, kRecordDyn, 4},
                                        {kSizeUsual, 6, 21, kDigit, 4}};

// A type definition: self-contained for the primitive kinds.
constexpr AsnTypeDescriptor Def(AsnKind kind, std::uint16_t record, std::size_t size,
                                std::uint8_t by_pointer = 0, std::size_t offset = 0) {
  // For the three constructed kinds this is 0, and their record number selects a row of
  // kSequences, kChoices or kSequenceOfs.
  const bool primitive = kind != kAsnSequence && kind != kAsnChoice && kind != kAsnSequenceOf;
  // The offset stays 0 except for a SEQUENCE OF, where it locates the element array, or the
  // pointer to it, inside the list structure.
  return {
      kind,   by_pointer, static_cast<std::uint8_t>(primitive), kRoleType,
      record, kNoIndex,   static_cast<std::uint32_t>(size),     static_cast<std::uint32_t>(offset)};
}
// A member of a primitive type described in place.
constexpr AsnTypeDescriptor Prim(AsnRole role, AsnKind kind, std::uint16_t record, std::size_t size,
                                 std::size_t offset, std::uint8_t by_pointer = 0,
                                 std::uint16_t default_index = kNoIndex) {
  // The record number indexes the constraint table of the kind directly, so a simple member needs
  // no definition of its own. The default index stays kNoIndex unless the member has the DEFAULT
  // role.
  return {kind,
          by_pointer,
          1,
          role,
          record,
          default_index,
          static_cast<std::uint32_t>(size),
          static_cast<std::uint32_t>(offset)};
}
// A member whose type is the definition `type`.
constexpr AsnTypeDescriptor Ref(AsnRole role, AsnKind kind, std::uint16_t type, std::size_t size,
                                std::size_t offset, std::uint8_t by_pointer) {
  // The record number here is a kTypes index, not a constraint record; the 0 in the third field
  // together with a role other than kRoleType tells the two apart. The size is that of the
  // structure itself even where the member is a pointer to it, as recordList is in TmPagingDyn. In
  // the static layout the same by_pointer flag goes with members stored in place, as in TmMib.
  return {kind,
          by_pointer,
          0,
          role,
          type,
          kNoIndex,
          static_cast<std::uint32_t>(size),
          static_cast<std::uint32_t>(offset)};
}
constexpr AsnTypeDescriptor Marker(bool in_choice) {
  // A marker occupies no storage; its position matters, as it separates the root members from the
  // additions that follow. It is present even when no addition follows, as in EmptyExt.
  return {kAsnExtensionMarker,
          0,
          0,
          kRoleMarker,
          in_choice ? kNoIndex : std::uint16_t{0},
          kNoIndex,
          0,
          0};
}

// One-letter roles keep the rows of kTypes short. A is for members behind the marker of a
// SEQUENCE, X for alternatives behind the marker of a CHOICE.
constexpr auto M = kRoleMandatory;
constexpr auto O = kRoleOptional;
constexpr auto A = kRoleExtensionAddition;
constexpr auto X = kRoleExtensionAlternative;
constexpr std::uint16_t kNone = kNoIndex;
// Alternatives of a CHOICE overlap in a union, so they all take the union's offset rather than one
// each.
constexpr std::size_t kModeUnion = offsetof(TmOperationMode, u);
constexpr std::size_t kUeUnion = offsetof(TmUeIdentity, u);
constexpr std::size_t kUeDynUnion = offsetof(TmUeIdentityDyn, u);
constexpr std::size_t kNineUnion = offsetof(TmChoiceNine, u);
// PDUs 4 and 5 decode ChoiceNine through the same descriptors in the static and the dynamic
// layout, which works only while the union starts at the same offset in both structures.
static_assert(offsetof(TmChoiceNineDyn, u) == kNineUnion);

// A definition is followed directly by its members in encoding order, up to the next definition.
// An added row therefore shifts every later index, and TestType must be renumbered: kMib is 28 and
// has 7 members, so kOperationMode is 28 + 1 + 7 = 36. Optional, default and addition members must
// also keep the order of the presence bits noted in the header. LoneNull has no structure; its
// size 2 is a selector byte and the value at offset 1.
constexpr AsnTypeDescriptor kTypes[] = {
    // The simple types, each on its own.
    Def(kAsnBoolean, kNone, 1),                                        // kBoolean
    Def(kAsnNull, kNone, 1),                                           // kNull
    Def(kAsnInteger, kSNeg8ToNeg1, 1),                                 // kIntNeg8ToNeg1
    Def(kAsnUnsignedInteger, kU1To16383, 2),                           // kInt1To16383
    Def(kAsnUnsignedInteger, kU0To0, 1),                               // kInt0To0
    Def(kAsnEnumerated, kEnTrue, 1),                                   // kEnumTrue
    Def(kAsnEnumerated, kEnExt6, 4),                                   // kEnumExt6
    Def(kAsnBitString, kB11, 2),                                       // kBits11
    Def(kAsnBitString, kB40, 5, 1),                                    // kBits40
    Def(kAsnBitString, kB39, 5, 1),                                    // kBits39
    Def(kAsnBitString, kB1To8, sizeof(TmBits1To8), 1),                 // kBits1To8
    Def(kAsnBitString, kBUnconstrained, sizeof(TmOctets), 1),          // kBitsUnconstrained
    Def(kAsnOctetString, kOctUnconstrained, sizeof(TmOctets), 1),      // kOctets
    Def(kAsnOctetString, kOct3, 3, 1),                                 // kOctets3
    Def(kAsnVisibleString, kVis32Static, sizeof(TmVisibleStatic), 1),  // kVisible1To32Static
    Def(kAsnVisibleString, kVis32Dynamic, sizeof(TmOctets), 1),        // kVisible1To32Dynamic
    Def(kAsnInteger, kSNeg127To128, 2),                                // kInt127To128
    Def(kAsnUnsignedInteger, kU0To100, 1),                             // kInt0To100
    Def(kAsnUnsignedInteger, kU0To7Ext, 4),                            // kInt0To7Ext
    Def(kAsnUnsignedInteger64, 0, 8),                                  // kUInt40Bits
    Def(kAsnInteger64, 0, 8),                                          // kSInt41Bits
    Def(kAsnInteger, kSNeg5To5Ext, 1),                                 // kIntExtNotDecodable
    Def(kAsnBitString, kB1To160, sizeof(TmBitsInPlace), 1),            // kBits1To160
    Def(kAsnInteger, kSUnconstrained, 4),                              // kIntUnconstrained
    Def(kAsnEnumerated, kEn3, 1),                                      // kEnum3
    Def(kAsnOctetString, kOctExt, 8, 1),                               // kOctetsExtensible
    Def(kAsnVisibleString, kVis4, 4, 1),                               // kVisible4
    Def(kAsnUnsignedInteger, kUUnconstrained, 4),                      // kUIntUnconstrained
    // MibLike
    Def(kAsnSequence, kSeqPlain, sizeof(TmMib), 1),  // kMib = 28
    Prim(M, kAsnBitString, kB4, 1, offsetof(TmMib, sfnMsb)),
    Prim(M, kAsnBitString, kB2, 1, offsetof(TmMib, hyperSfnLsb)),
    Prim(M, kAsnUnsignedInteger, kU0To15, 1, offsetof(TmMib, schedulingInfo)),
    Prim(M, kAsnUnsignedInteger, kU0To31, 1, offsetof(TmMib, valueTag)),
    Prim(M, kAsnBoolean, kNone, 1, offsetof(TmMib, abEnabled)),
    Ref(M, kAsnChoice, kOperationMode, sizeof(TmOperationMode), offsetof(TmMib, operationMode), 1),
    Prim(M, kAsnBitString, kB11, 2, offsetof(TmMib, spare)),
    Def(kAsnChoice, kChMode, sizeof(TmOperationMode), 1),  // kOperationMode = 36
    Prim(M, kAsnUnsignedInteger, kU0To31, 1, kModeUnion),
    Ref(M, kAsnSequence, kDifferent, sizeof(TmDifferent), kModeUnion, 1),
    Ref(M, kAsnSequence, kGuardband, sizeof(TmGuardband), kModeUnion, 1),
    Ref(M, kAsnSequence, kStandalone, sizeof(TmStandalone), kModeUnion, 1),
    Def(kAsnSequence, kSeqPlain, sizeof(TmDifferent), 1),  // kDifferent = 41
    Prim(M, kAsnEnumerated, kEn2, 1, offsetof(TmDifferent, ports)),
    Prim(M, kAsnEnumerated, kEn4, 1, offsetof(TmDifferent, raster)),
    Prim(M, kAsnBitString, kB2, 1, offsetof(TmDifferent, spare)),
    Def(kAsnSequence, kSeqPlain, sizeof(TmGuardband), 1),  // kGuardband = 45
    Prim(M, kAsnEnumerated, kEn4, 1, offsetof(TmGuardband, raster)),
    Prim(M, kAsnBitString, kB3, 1, offsetof(TmGuardband, spare)),
    Def(kAsnSequence, kSeqPlain, sizeof(TmStandalone), 1),  // kStandalone = 48
    Prim(M, kAsnBitString, kB5, 1, offsetof(TmStandalone, spare)),
    // PagingLike, static form
    Def(kAsnSequence, kSeqPaging, sizeof(TmPaging), 1),  // kPaging = 50
    Ref(O, kAsnSequenceOf, kRecordList, sizeof(TmRecordList), offsetof(TmPaging, recordList), 1),
    Prim(O, kAsnEnumerated, kEnTrue, 1, offsetof(TmPaging, sim)),
    Prim(O, kAsnEnumerated, kEnTrue, 1, offsetof(TmPaging, simEdrx)),
    Ref(O, kAsnSequence, kEmptySeq, 1, offsetof(TmPaging, nonCriticalExtension), 0),
    Def(kAsnSequenceOf, kSoRecords, sizeof(TmRecordList), 1,
        offsetof(TmRecordList, records)),                  // kRecordList = 55
    Def(kAsnSequence, kSeqExtPlain, sizeof(TmRecord), 1),  // kRecord = 56
    Ref(M, kAsnChoice, kUeIdentity, sizeof(TmUeIdentity), offsetof(TmRecord, ueIdentity), 1),
    Marker(false),
    Def(kAsnChoice, kChUeIdentity, sizeof(TmUeIdentity), 1),  // kUeIdentity = 59
    Ref(M, kAsnSequence, kSTmsi, sizeof(TmSTmsi), kUeUnion, 1),
    Ref(M, kAsnSequenceOf, kImsi, sizeof(TmImsi), kUeUnion, 1),
    Marker(true),
    Def(kAsnSequence, kSeqPlain, sizeof(TmSTmsi), 1),  // kSTmsi = 63
    Prim(M, kAsnBitString, kB8, 1, offsetof(TmSTmsi, mmec)),
    Prim(M, kAsnBitString, kB32, 4, offsetof(TmSTmsi, mTmsi)),
    Def(kAsnSequenceOf, kSoImsi, sizeof(TmImsi), 1, offsetof(TmImsi, digits)),  // kImsi = 66
    Def(kAsnUnsignedInteger, kU0To9, 1),                                        // kDigit = 67
    Def(kAsnSequence, kSeqPlain, 1),                                            // kEmptySeq = 68
    // PagingLike, dynamic form
    Def(kAsnSequence, kSeqPaging, sizeof(TmPagingDyn), 1),  // kPagingDyn = 69
    Ref(O, kAsnSequenceOf, kRecordListDyn, sizeof(TmRecordListDyn),
        offsetof(TmPagingDyn, recordList), 1),
    Prim(O, kAsnEnumerated, kEnTrue, 1, offsetof(TmPagingDyn, sim)),
    Prim(O, kAsnEnumerated, kEnTrue, 1, offsetof(TmPagingDyn, simEdrx)),
    Ref(O, kAsnSequence, kEmptySeq, 1, offsetof(TmPagingDyn, nonCriticalExtension), 0),
    Def(kAsnSequenceOf, kSoRecordsDyn, sizeof(TmRecordListDyn), 1,
        offsetof(TmRecordListDyn, records)),                  // kRecordListDyn = 74
    Def(kAsnSequence, kSeqExtPlain, sizeof(TmRecordDyn), 1),  // kRecordDyn = 75
    Ref(M, kAsnChoice, kUeIdentityDyn, sizeof(TmUeIdentityDyn), offsetof(TmRecordDyn, ueIdentity),
        1),
    Marker(false),
    Def(kAsnChoice, kChUeIdentity, sizeof(TmUeIdentityDyn), 1),  // kUeIdentityDyn = 78
    Ref(M, kAsnSequence, kSTmsi, sizeof(TmSTmsi), kUeDynUnion, 1),
    Ref(M, kAsnSequenceOf, kImsiDyn, sizeof(TmImsiDyn), kUeDynUnion, 1),
    Marker(true),
    Def(kAsnSequenceOf, kSoImsi, sizeof(TmImsiDyn), 1, offsetof(TmImsiDyn, digits)),  // kImsiDyn
    // ExtSeq
    Def(kAsnSequence, kSeqExt, sizeof(TmExtSeq), 1),  // kExtSeq = 83
    Prim(M, kAsnUnsignedInteger, kU0To7, 1, offsetof(TmExtSeq, a)),
    Prim(O, kAsnBoolean, kNone, 1, offsetof(TmExtSeq, b)),
    Prim(kRoleDefault, kAsnEnumerated, kEn8, 1, offsetof(TmExtSeq, c), 0, 0),
    Marker(false),
    Prim(A, kAsnUnsignedInteger, kU0To255, 1, offsetof(TmExtSeq, d)),
    Ref(A, kAsnSequence, kGroup, sizeof(TmGroup), offsetof(TmExtSeq, group), 1),
    Def(kAsnSequence, kSeqPlain, sizeof(TmGroup), 1),  // kGroup = 90
    Prim(M, kAsnBoolean, kNone, 1, offsetof(TmGroup, e)),
    Prim(M, kAsnUnsignedInteger, kU0To3, 1, offsetof(TmGroup, f)),
    // ChoiceNine
    Def(kAsnChoice, kChNine, sizeof(TmChoiceNine), 1),  // kChoiceNine = 93
    Prim(M, kAsnUnsignedInteger, kU0To15, 1, kNineUnion),
    Prim(M, kAsnBoolean, kNone, 1, kNineUnion),
    Prim(M, kAsnNull, kNone, 1, kNineUnion),
    Prim(M, kAsnUnsignedInteger, kU0To255, 1, kNineUnion),
    Prim(M, kAsnEnumerated, kEn4, 1, kNineUnion),
    Prim(M, kAsnUnsignedInteger, kU0To31, 1, kNineUnion),
    Marker(true),
    Prim(X, kAsnUnsignedInteger, kU0To255, 1, kNineUnion),
    Ref(X, kAsnSequence, kPair, sizeof(TmPair), kNineUnion, 1),
    Prim(X, kAsnOctetString, kOctUnconstrained, sizeof(TmOctets), kNineUnion, 1),
    Def(kAsnSequence, kSeqPlain, sizeof(TmPair), 1),  // kPair = 104
    Prim(M, kAsnUnsignedInteger, kU0To7, 1, offsetof(TmPair, p)),
    Prim(M, kAsnBoolean, kNone, 1, offsetof(TmPair, q)),
    // EmptyExt
    Def(kAsnSequence, kSeqExtPlain, 1),  // kEmptyExt = 107
    Marker(false),
    // OpenProbe
    Def(kAsnSequence, kSeqOpenProbe, sizeof(TmOpenProbe), 1),  // kOpenProbe = 109
    Marker(false),
    Prim(A, kAsnUnsignedInteger, kU0To8191, 2, offsetof(TmOpenProbe, wide)),
    Prim(A, kAsnNull, kNone, 1, offsetof(TmOpenProbe, nothing)),
    // LoneNull
    Def(kAsnChoice, kChLoneNull, 2, 1),  // kLoneNull = 113
    Prim(M, kAsnNull, kNone, 1, 1),
};
// Catches a row added or removed without renumbering, but not two rows swapped, since only the
// total is compared.
static_assert(std::size(kTypes) == kTestTypeCount);
// Five single bytes and the 4-byte operationMode end at 9, so one byte of padding puts the 16-bit
// spare at 10 and the size at 12.
static_assert(sizeof(TmMib) == 12 && offsetof(TmMib, spare) == 10);
// A record is a selector padded to 4 bytes plus a 28-byte union, TmImsi being the larger
// alternative. TmPaging is then 4 for presence, 4 + 16 * 32 for the list and 3 flags, 523 in all,
// padded to 524.
static_assert(sizeof(TmRecord) == 32 && sizeof(TmPaging) == 524);

}  // namespace

// The initializers are positional, and neighbours such as the unsigned and signed ranges have the
// same type, so swapping them would still compile. The extern declaration in the header gives this
// constant external linkage, which a namespace-scope const otherwise lacks.
const AsnModuleTables kTestModule = {
    kTypes,          kTestTypeCount,   kUnsignedRanges, kSignedRanges, kUnsignedRanges64,
    kSignedRanges64, kIntegerDefaults, kSequences,      kSequenceOfs,  kChoices,
    kBitStrings,     kStrings,         kEnums,          kEnumDefaults};

// Columns are PDU number, kTypes index, layout flags and module; 0 in the flags selects the
// dynamic form. PagingLike needs a second set of descriptors for that form because its nested
// structures have other offsets and sizes. The header declares the array without a length, so the
// kPduTableEnd row must stay last to mark where it stops.
const AsnPduEntry kTestPdus[] = {{0, kMib, kLayoutStatic, &kTestModule},
                                 {1, kPaging, kLayoutStatic, &kTestModule},
                                 {2, kPagingDyn, 0, &kTestModule},
                                 {3, kExtSeq, kLayoutStatic, &kTestModule},
                                 {4, kChoiceNine, kLayoutStatic, &kTestModule},
                                 {5, kChoiceNine, 0, &kTestModule},
                                 {6, kEmptyExt, kLayoutStatic, &kTestModule},
                                 {7, kOpenProbe, kLayoutStatic, &kTestModule},
                                 {kPduTableEnd, 0, 0, nullptr}};

}  // namespace sigunpack::testing
