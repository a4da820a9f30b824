// Hand-written descriptor tables of small modules for the engine's tests and benchmark, with
// the C structures they decode into. The descriptors take their sizes and offsets from these
// structures, so a decoded value is read through its member.
//
//   MibLike ::= SEQUENCE {                       -- the shape of MasterInformationBlock-NB
//     sfnMsb BIT STRING (SIZE (4)), hyperSfnLsb BIT STRING (SIZE (2)),
//     schedulingInfo INTEGER (0..15), valueTag INTEGER (0..31), abEnabled BOOLEAN,
//     operationMode CHOICE { inband INTEGER (0..31),
//       different SEQUENCE { ports ENUMERATED {same, four}, raster ENUMERATED {a, b, c, d},
//                            spare BIT STRING (SIZE (2)) },
//       guardband SEQUENCE { raster ENUMERATED {a, b, c, d}, spare BIT STRING (SIZE (3)) },
//       standalone SEQUENCE { spare BIT STRING (SIZE (5)) } },
//     spare BIT STRING (SIZE (11)) }
//   PagingLike ::= SEQUENCE {                    -- the shape of Paging-NB
//     recordList SEQUENCE (SIZE (1..16)) OF Record OPTIONAL,
//     sim ENUMERATED {true} OPTIONAL, simEdrx ENUMERATED {true} OPTIONAL,
//     nonCriticalExtension SEQUENCE {} OPTIONAL }
//   Record ::= SEQUENCE { ueIdentity UeIdentity, ... }
//   UeIdentity ::= CHOICE { sTmsi STmsi, imsi Imsi, ... }
//   STmsi ::= SEQUENCE { mmec BIT STRING (SIZE (8)), mTmsi BIT STRING (SIZE (32)) }
//   Imsi ::= SEQUENCE (SIZE (6..21)) OF INTEGER (0..9)
//   ExtSeq ::= SEQUENCE { a INTEGER (0..7), b BOOLEAN OPTIONAL,
//     c ENUMERATED {e0, e1, e2, e3, e4, e5, e6, e7} DEFAULT e5, ...,
//     d INTEGER (0..255), [[ e BOOLEAN, f INTEGER (0..3) ]] }
//   ChoiceNine ::= CHOICE { r0 INTEGER (0..15), r1 BOOLEAN, r2 NULL, r3 INTEGER (0..255),
//     r4 ENUMERATED {a, b, c, d}, r5 INTEGER (0..31), ...,
//     x0 INTEGER (0..255), x1 Pair, x2 OCTET STRING }
//   Pair ::= SEQUENCE { p INTEGER (0..7), q BOOLEAN }
//   EmptyExt ::= SEQUENCE { ... }
//   OpenProbe ::= SEQUENCE { ..., wide INTEGER (0..8191), nothing NULL }
//   LoneNull ::= CHOICE { only NULL }
// PDUs: 0 MibLike, 1 PagingLike, 3 ExtSeq, 4 ChoiceNine, 6 EmptyExt, 7 OpenProbe in the static
// form; 2 PagingLike and 5 ChoiceNine in the dynamic form.
#pragma once

#include <cstdint>

#include "sigunpack/asn_tables.h"

namespace sigunpack::testing {

struct TmDifferent {
  std::uint8_t ports, raster, spare;
};
struct TmGuardband {
  std::uint8_t raster, spare;
};
struct TmStandalone {
  std::uint8_t spare;
};
struct TmOperationMode {
  std::uint8_t ucChoice;
  union {
    std::uint8_t inband;
    TmDifferent different;
    TmGuardband guardband;
    TmStandalone standalone;
  } u;
};
struct TmMib {
  std::uint8_t sfnMsb, hyperSfnLsb, schedulingInfo, valueTag, abEnabled;
  TmOperationMode operationMode;
  std::uint16_t spare;
};

struct TmSTmsi {
  std::uint8_t mmec;
  std::uint32_t mTmsi;
};
struct TmImsi {
  std::uint32_t ulCnt;
  std::uint8_t digits[21];
};
struct TmUeIdentity {
  std::uint8_t ucChoice;
  union {
    TmSTmsi sTmsi;
    TmImsi imsi;
  } u;
};
struct TmRecord {
  TmUeIdentity ueIdentity;
};
struct TmRecordList {
  std::uint32_t ulCnt;
  TmRecord records[16];
};
struct TmPaging {
  std::uint32_t presence;  // bit 0 recordList, 1 sim, 2 simEdrx, 3 nonCriticalExtension
  TmRecordList recordList;
  std::uint8_t sim, simEdrx, nonCriticalExtension;
};

struct TmImsiDyn {
  std::uint32_t ulCnt;
  std::uint8_t* digits;
};
struct TmUeIdentityDyn {
  std::uint8_t ucChoice;
  union {
    TmSTmsi* sTmsi;
    TmImsiDyn* imsi;
  } u;
};
struct TmRecordDyn {
  TmUeIdentityDyn ueIdentity;
};
struct TmRecordListDyn {
  std::uint32_t ulCnt;
  TmRecordDyn* records;
};
struct TmPagingDyn {
  std::uint32_t presence;
  TmRecordListDyn* recordList;
  std::uint8_t sim, simEdrx, nonCriticalExtension;
};

struct TmGroup {
  std::uint8_t e, f;
};
struct TmExtSeq {
  std::uint32_t presence;  // bit 0 b, 1 c, 2 d, 3 the group
  std::uint8_t a, b, c, d;
  TmGroup group;
};

struct TmPair {
  std::uint8_t p, q;
};
struct TmOctets {
  std::uint32_t ulLen;
  std::uint8_t* puc;
};
struct TmChoiceNine {
  std::uint8_t ucChoice;
  union {
    std::uint8_t r0, r1, r2, r3, r4, r5, x0;
    TmPair x1;
    TmOctets x2;
  } u;
};
struct TmChoiceNineDyn {
  std::uint8_t ucChoice;
  union {
    std::uint8_t r0, r1, r2, r3, r4, r5, x0;
    TmPair* x1;
    TmOctets* x2;
  } u;
};

struct TmOpenProbe {
  std::uint32_t presence;  // bit 0 wide, bit 1 nothing
  std::uint16_t wide;
  std::uint8_t nothing;
};

// Storage of the simple types that the type tests decode on their own.
struct TmBits1To8 {
  std::uint32_t ulCnt;
  std::uint8_t bits;
};
struct TmBitsInPlace {
  std::uint32_t ulCnt;
  std::uint8_t bits[20];
};
struct TmVisibleStatic {
  std::uint32_t ulLen;
  std::uint8_t chars[32];
};

// Descriptor indexes, in table order.
enum TestType : std::uint16_t {
  kBoolean,
  kNull,
  kIntNeg8ToNeg1,
  kInt1To16383,
  kInt0To0,
  kEnumTrue,
  kEnumExt6,
  kBits11,
  kBits40,
  kBits39,
  kBits1To8,
  kBitsUnconstrained,
  kOctets,
  kOctets3,
  kVisible1To32Static,
  kVisible1To32Dynamic,
  kInt127To128,
  kInt0To100,
  kInt0To7Ext,
  kUInt40Bits,
  kSInt41Bits,
  kIntExtNotDecodable,
  kBits1To160,
  kIntUnconstrained,
  kEnum3,
  kOctetsExtensible,
  kVisible4,
  kUIntUnconstrained,
  kMib = 28,
  kOperationMode = 36,
  kDifferent = 41,
  kGuardband = 45,
  kStandalone = 48,
  kPaging = 50,
  kRecordList = 55,
  kRecord = 56,
  kUeIdentity = 59,
  kSTmsi = 63,
  kImsi = 66,
  kDigit = 67,
  kEmptySeq = 68,
  kPagingDyn = 69,
  kRecordListDyn = 74,
  kRecordDyn = 75,
  kUeIdentityDyn = 78,
  kImsiDyn = 82,
  kExtSeq = 83,
  kGroup = 90,
  kChoiceNine = 93,
  kPair = 104,
  kEmptyExt = 107,
  kOpenProbe = 109,
  kLoneNull = 113,
  kTestTypeCount = 115,
};

// Hand-encoded messages of the test modules, as bit texts for PackBits.
// The shape of MasterInformationBlock-NB: 34 bits.
inline constexpr const char* kMibBits =
    "1010 01 0101 10011 1"  // sfnMsb 0xA, hyperSfnLsb 1, schedulingInfo 5, valueTag 19, ab 1
    " 01 1 10 11"           // operationMode: different, ports four, raster 2, spare 3
    " 10000000001";         // spare 1025

// Three paging records: an S-TMSI, an IMSI of 15 digits, an S-TMSI; sim present.
inline constexpr const char* kPagingBits =
    "1 1 0 0"                                           // preamble: recordList, sim
    " 0010"                                             // 3 records
    " 0 0 0 00010010 10001001101010111100110111101111"  // S-TMSI 0x12, 0x89ABCDEF
    " 0 0 1 1001"                                       // IMSI of 6 + 9 digits
    " 0000 0000 0001 0000 0001 0000 0001 0010 0011 0100 0101 0110 0111 1000 1001"
    " 0 0 0 11111111 00000000000000000000000000000001";  // S-TMSI 0xFF, 1

extern const AsnModuleTables kTestModule;
extern const AsnPduEntry kTestPdus[];

}  // namespace sigunpack::testing
