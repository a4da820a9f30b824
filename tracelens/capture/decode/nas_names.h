// CNasNames: names of NAS messages by the NAS codec's message index: the display name of the
// log row and air-message window, and the ST_ structure name the structure-tree library
// knows. Also names NAS directions, and forwards decoding to the codec.
//
// Message index: EMM type - 0x41 (0-40), ESM type - 0x98 (41-83), security-protected 84,
// service request 85, test loop type - 0x2A (86-93), supplementary services 200 + type
// (242 RELEASE COMPLETE, 258 FACILITY, 259 REGISTER; TS 24.080 table 3.1).
// The texts are the ones users and the structure-tree library know, misspellings included.
#pragma once

#include <string>

#include "tracelens/capture/nas/nas_decode.h"

namespace qn {

class CNasNames {
 public:
  static CNasNames* GetInstance();
  static void ReleaseInstance();

  // `flag` is the message's direction byte, read by the codec's rule (IsNasDownlink): 1
  // downlink, anything else uplink, so that a message is named after the structure Decode
  // made of it.
  std::string NasMsgName(int msg_index, int flag) const;
  // "NULL" when no structure can be shown.
  std::string NasMsgStName(int msg_index, int flag) const;
  std::string NasPduKindName(unsigned short dir) const;
  std::string NasDirName(unsigned short dir) const;

  // Forwards to NasDecode; *msg_index is preset to -1, so a message the codec gives no index
  // is never named after an index left from an earlier call.
  unsigned char Decode(const unsigned char* msg, AirStruct** out, int len, int* msg_index,
                       unsigned char dir, unsigned char index_only) const;
  void Free(AirStruct* p) const;
};

}  // namespace qn
