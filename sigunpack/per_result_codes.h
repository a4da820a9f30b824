// Result codes of the unaligned-PER engine. 0 is success; any other code stops the decode at
// once. The driver reduces a code to its low byte (no code has a zero low byte).
#pragma once

namespace sigunpack {

inline constexpr int ASN_OK = 0;
inline constexpr int ASN_ERR_UNKNOWN_PDU = 16;
inline constexpr int ASN_ERR_NULL_ARGUMENT = 17;
inline constexpr int ASN_ERR_NO_MEMORY = 18;
inline constexpr int ASN_ERR_END_OF_DATA = 64;
inline constexpr int ASN_ERR_BOOLEAN = 65;
inline constexpr int ASN_ERR_INTEGER = 66;
inline constexpr int ASN_ERR_STRING_LENGTH = 67;
inline constexpr int ASN_ERR_BIT_STRING = 69;
inline constexpr int ASN_ERR_ENUMERATED = 70;
inline constexpr int ASN_ERR_CHOICE = 71;
inline constexpr int ASN_ERR_SEQUENCE_OF_COUNT = 72;
inline constexpr int ASN_ERR_EXTENSION = 73;
inline constexpr int ASN_ERR_FRAGMENTED = 80;
inline constexpr int ASN_ERR_CHOICE_INDEX = 96;
inline constexpr int ASN_ERR_EXTENSIBLE_SIZE = 258;
inline constexpr int ASN_ERR_INVALID = 0xFFFFFE;

}  // namespace sigunpack
