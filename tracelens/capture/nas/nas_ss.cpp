// Non-call-related supplementary-service messages (TS 24.080 clause 2): REGISTER, FACILITY
// and RELEASE COMPLETE with their facility components.
#include "tracelens/capture/nas/nas_decoder.h"

namespace qn::nas {
namespace {

using enum UnknownIe;

constexpr u8 kFacilityIei = 0x1C;
constexpr u8 kSsVersionIei = 0x7F;

using ReleaseComplete = ST_LTE_MSG_RELEASE_COMPLETE;
// ReleaseComplete names its optional elements here by identifier, so Cause and Facility are found
// by tag rather than at a fixed octet as in the other messages below.
constexpr IeRule kReleaseCompleteIes[] = {
    NAS_IE(0x08, kTlv, ReleaseComplete, Cause),
    NAS_IE(kFacilityIei, kFacility, ReleaseComplete, Facility),
};

// The facility is mandatory here and has no identifier, so its length octet is octet 2, directly
// after the two-octet header.
unsigned char Facility(NasDecoder& d, AirStruct** out) {
  return Build<ST_LTE_MSG_FACILITY>(d, out, [&](ST_LTE_MSG_FACILITY& s) {
    d.CopyInto(s.MsgHeader, 0, 2);
    DecodeFacility(d, s.FacilityLv, 2);
    return kNasDecoded;
  });
}

// A template because the two REGISTER structures are separate types that merely share the member
// names MsgHeader and Facility. An identifier precedes the facility here, so its length is at
// octet 3.
template <class T>
void DecodeRegister(NasDecoder& d, T& s) {
  d.CopyInto(s.MsgHeader, 0, 2);
  s.Facility.ucIei = d.At(2);
  DecodeFacility(d, s.Facility.FacilityLv, 3);
}

unsigned char RegisterNetworkToMs(NasDecoder& d, AirStruct** out) {
  return Build<ST_LTE_MSG_REGISTER_NETWORK_TO_MS>(d, out,
                                                  [&](ST_LTE_MSG_REGISTER_NETWORK_TO_MS& s) {
                                                    DecodeRegister(d, s);
                                                    return kNasDecoded;
                                                  });
}

unsigned char RegisterMsToNetwork(NasDecoder& d, AirStruct** out) {
  return Build<ST_LTE_MSG_REGISTER_MS_TO_NETWORK>(
      d, out, [&](ST_LTE_MSG_REGISTER_MS_TO_NETWORK& s) {
        DecodeRegister(d, s);
        // Taken from the message, since FacilityLv.ucLen becomes a component count after decoding.
        // A facility length of 10 puts the version's identifier at octet 14.
        const std::uint32_t version = 4u + d.At(3);  // after the facility
        // The version needs three octets: identifier, length and one of value.
        if (d.Length() >= version + 3 && d.At(version) == kSsVersionIei) {
          d.CopyInto(s.SSVersionIndicator, version, 2u + d.At(version + 1));
        }
        return kNasDecoded;
      });
}

// Type 0x3B is listed twice because the direction picks the structure.
constexpr CatalogueEntry kSsCatalogue[] = {
    {0x2A, kDownlink | kUplink, 2,
     WithOptionals<ReleaseComplete, 2, kReleaseCompleteIes, 2, 2, kEnd>},
    {0x3A, kDownlink | kUplink, 4, Facility},
    {0x3B, kDownlink, 4, RegisterNetworkToMs},
    {0x3B, kUplink, 4, RegisterMsToNetwork},
};

}  // namespace

const CatalogueEntry* FindSsDecoder(u8 type, bool downlink) {
  return FindInCatalogue(kSsCatalogue, type, downlink);
}

}  // namespace qn::nas
