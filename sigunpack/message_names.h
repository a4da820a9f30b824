// Names of messages for the viewer's lists, without decoding: the RRC message types from the
// CHOICE indexes at the top of a PDU (TS 36.331), and the LCS operations by number.
#pragma once

#include <cstdint>

namespace sigunpack {

// Reads at most the first octet of `data`, and none when `length` is below 1 or `data` is null
// (the PDUs that need it then give "UnknownMessage"). Never null.
const char* PeekRrcMessageName(std::uint16_t pdu, const std::uint8_t* data, int length);

// The operation's name; the empty text for a number outside 0 to 6.
const char* LcsOperationName(std::uint16_t operation);

}  // namespace sigunpack
