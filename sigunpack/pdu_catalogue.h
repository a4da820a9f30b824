// The fixed texts of the decoder's two families: the PER PDUs (NB-IoT RRC, the UE-capability
// container, LPP) numbered 0 to 10 and the LCS operations (BER) numbered 0 to 6.
#pragma once

#include <cstdint>

namespace sigunpack {

// Null for a number the table does not name.
const char* PduName(std::uint16_t pdu);                    // 0 to 9
const char* PduDirection(std::uint16_t pdu);               // 0 to 7
const char* PduStructName(std::uint16_t pdu);              // 0 to 10
const char* OperationStaticName(std::uint16_t operation);  // 0 to 6
const char* OperationStructName(std::uint16_t operation);  // 0 to 6

}  // namespace sigunpack
