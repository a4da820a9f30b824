// UE test-loop control messages (TS 36.509 clause 6).
#include <algorithm>

#include "tracelens/capture/nas/nas_decoder.h"

namespace qn::nas {
namespace {

constexpr u8 kModeA = 0;
constexpr u8 kModeB = 1;
constexpr u8 kModeG = 6;
constexpr u8 kModeH = 7;
constexpr u8 kLbSetupEntries = 8;

unsigned char CloseTestLoop(NasDecoder& d, AirStruct** out) {
  return Build<ST_LTC_CLOSE_UE_TEST_LOOP>(d, out, [&](ST_LTC_CLOSE_UE_TEST_LOOP& s) {
    d.CopyBounded(&s, 3, 0, 3);
    switch (s.ucUeTestLoopMode) {
      case kModeA: {
        // The list length counts octets, three per entry. The count is kept within the
        // entries the structure holds, so that a reader trusting it stays inside the list.
        const u8 octets = d.At(3);
        s.UeTestLoopALBSetup.ucALBSetupListNumber = std::min<u8>(octets / 3, kLbSetupEntries);
        d.CopyInto(s.UeTestLoopALBSetup.LoopALBSetupList, 4, octets);
        break;
      }
      case kModeB:
        s.UeTestLoopBLBSetup.ucIpPduDelay = d.At(3);
        break;
      case kModeG:
      case kModeH:
        s.UeTestLoopGHLBSetup.ucOperMode = d.At(3) > 7 ? 1 : 0;
        s.UeTestLoopGHLBSetup.ucReptNum = d.At(3) & 0x7F;
        s.UeTestLoopGHLBSetup.ucUplinkDataDelay = d.At(4);
        break;
      default:
        break;
    }
    return kNasDecoded;
  });
}

constexpr u8 kBoth = kDownlink | kUplink;
constexpr CatalogueEntry kTestLoopCatalogue[] = {
    {0x80, kBoth, 3, CloseTestLoop},
    {0x81, kBoth, 2, Octets<ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE>},
    {0x82, kBoth, 2, Octets<ST_LTC_OPEN_UE_TEST_LOOP>},
    {0x83, kBoth, 2, Octets<ST_LTC_OPEN_UE_TEST_LOOP_COMPLETE>},
    {0x84, kBoth, 3, Octets<ST_LTC_ACTIVATE_TEST_MODE>},
    {0x85, kBoth, 2, Octets<ST_LTC_ACTIVATE_TEST_MODE_COMPLETE>},
    {0x86, kBoth, 2, Octets<ST_LTC_DEACTIVATE_TEST_MODE>},
    {0x87, kBoth, 2, Octets<ST_LTC_DEACTIVATE_TEST_MODE_COMPLETE>},
};

}  // namespace

const CatalogueEntry* FindTestLoopDecoder(u8 type) {
  return FindInCatalogue(kTestLoopCatalogue, type, true);
}

}  // namespace qn::nas
