// The NAS codec: EMM and ESM messages (3GPP TS 24.301), UE test-loop control (TS 36.509) and
// non-call-related supplementary services (TS 24.080), decoded into the ST_ structures of
// nas_structs.h.
#pragma once

#include <cstdint>

namespace qn {

struct AirStruct;  // a decoded NAS structure of the ST_ family, owned by the caller

// NasDecode results.
inline constexpr unsigned char kNasDecoded = 0;
inline constexpr unsigned char kNasSsTypeNotHandled = 1;  // SS type other than the three kept
inline constexpr unsigned char kNasNotHandled = 3;        // discriminator or type not handled
inline constexpr unsigned char kNasIeNotAllowed = 22;     // *out holds the partial structure
inline constexpr unsigned char kNasTooShort = 24;         // shorter than its type's minimum
inline constexpr unsigned char kNasNoMemory = 33;
inline constexpr unsigned char kNasBadArguments = 50;  // no message, length 0 or no index

// Message index: EMM type - 0x41 (0-40), ESM type - 0x98 (41-83), security-protected 84,
// service request 85, test loop type - 42 (86-93), supplementary services 200 + type.
inline constexpr int kNasIndexProtected = 84;
inline constexpr int kNasIndexServiceRequest = 85;
inline constexpr int kNasIndexSsBase = 200;

// The direction rule of NAS messages, one for the codec and the names (CNasNames): the
// direction byte 1 is downlink (network to UE), every other value uplink.
constexpr bool IsNasDownlink(unsigned char direction) { return direction == 1; }

// Decodes one message of `length` octets in the direction of IsNasDownlink(direction).
// With `index_only` set only *msg_index is written, nothing is allocated and `out` may be
// null (without it a null `out` gives kNasBadArguments). On results 0 and 22 *out holds a
// structure to free with NasFree; on the others *out is left as it was. The index is written
// for every handled message type.
unsigned char NasDecode(const unsigned char* msg, AirStruct** out, std::uint32_t length,
                        int* msg_index, unsigned char direction, unsigned char index_only);

// Frees a structure NasDecode handed out and every block behind it; null does nothing.
void NasFree(AirStruct* p);

}  // namespace qn
