// The NAS codec's entry points (EMM, ESM and test-loop messages, 3GPP TS 24.301 and TS 36.509;
// supplementary services, TS 24.080). Until the codec is built these report every message as
// one the decoder does not handle, so rows are named "unkonwn nas message".
#pragma once

#include <cstdint>

namespace qn {

struct AirStruct;  // a decoded NAS structure of the ST_ family, owned by the caller

// NasDecode results.
inline constexpr unsigned char kNasDecoded = 0;
inline constexpr unsigned char kNasNotHandled = 3;     // discriminator or type not handled
inline constexpr unsigned char kNasBadArguments = 50;  // no message, length 0 or no index

// Decodes one message; with `index_only` set only *msg_index is written, nothing is
// allocated and `out` may be null.
unsigned char NasDecode(const unsigned char* msg, AirStruct** out, std::uint32_t length,
                        int* msg_index, unsigned char direction, unsigned char index_only);
// Frees a structure NasDecode handed out; null does nothing.
void NasFree(AirStruct* p);

}  // namespace qn
