#include "tracelens/capture/decode/nas_decode.h"

namespace qn {

unsigned char NasDecode(const unsigned char* msg, AirStruct** /*out*/, std::uint32_t length,
                        int* msg_index, unsigned char /*direction*/,
                        unsigned char /*index_only*/) {
  if (!msg || length == 0 || !msg_index) return kNasBadArguments;
  return kNasNotHandled;  // no message type is decoded yet
}

void NasFree(AirStruct* /*p*/) {}  // NasDecode hands out no structure yet

}  // namespace qn
