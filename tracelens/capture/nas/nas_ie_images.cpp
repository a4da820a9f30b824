// The complex IE images: tracking area identity list (TS 24.301 9.9.3.33), protocol
// configuration options and their extended form (TS 24.008 10.5.6.3, TS 24.301 9.9.4.26),
// traffic flow template (TS 24.008 10.5.6.12) and the SS facility (TS 24.080 3.6).
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "tracelens/capture/nas/nas_decoder.h"

namespace qn::nas {

std::uint32_t DecodeTaiList(NasDecoder& d, ST_TRACKING_AREA_IDENTITY_LIST_LV& image,
                            std::uint32_t pos) {
  const u8 length = d.At(pos);
  image.ucListTypeNum = length;
  // The remaining length is a signed octet: a list of 128 octets or more keeps no partial list.
  int remaining = static_cast<signed char>(length);
  std::uint32_t p = pos + 1;
  for (auto& slot : image.aPartialTrackingAreaIdentityList) {
    if (remaining <= 0 || !d.Has(p, 1)) break;
    const u8 head = d.At(p);
    const std::uint32_t elements = (head & 0x10) ? 16 : (head & 0x0F) + 1u;
    std::uint32_t octets = 0;
    switch ((head >> 5) & 3) {
      case 0:
        octets = 2 * elements + 4;
        break;
      case 1:
        octets = 6;
        break;
      case 2:
        octets = 5 * elements + 1;
        break;
      default:
        break;
    }
    if (octets == 0 || !d.Has(p, octets)) break;
    d.CopyInto(slot, p, octets);
    p += octets;
    remaining -= static_cast<int>(octets);
  }
  return pos + 1 + length;
}

namespace {

// Protocol or container entries from p up to end; returns where the next list starts, or
// `end` when an entry ran past the IE (the entry stays clear and decoding of the IE ends).
template <class Entry>
std::uint32_t DecodePcoEntries(NasDecoder& d, Entry (&entries)[kPcoEntries], std::uint32_t p,
                               std::uint32_t end, bool protocols, bool* overrun) {
  for (Entry& entry : entries) {
    if (p >= end) break;
    if (protocols && d.At(p) < 0x10) break;  // container identifiers start below 0x10
    if (p + 3 > end || p + 3 + d.At(p + 2) > end) {
      *overrun = true;
      break;
    }
    const u8 length = d.At(p + 2);
    std::uint8_t* id = reinterpret_cast<std::uint8_t*>(&entry);
    id[0] = d.At(p);
    id[1] = d.At(p + 1);
    entry.ucLen = length;
    u8* contents = d.CopyToBlock(p + 3, length);
    if constexpr (std::is_same_v<Entry, ST_PROTOCOL_ID>)
      entry.pProtocolIdContents = contents;
    else
      entry.pContainerIdContents = contents;
    p += 3u + length;
  }
  return p;
}

// The entries of a PCO or ePCO whose configuration octet is at cfg and whose IE ends at end.
template <class Image>
void DecodeOptionEntries(NasDecoder& d, Image& image, std::uint32_t cfg, std::uint32_t end) {
  end = std::min(end, d.Length());
  bool overrun = false;
  const std::uint32_t p = DecodePcoEntries(d, image.pProtocoId, cfg + 1, end, true, &overrun);
  if (!overrun) DecodePcoEntries(d, image.pContainerId, p, end, false, &overrun);
}

}  // namespace

void DecodePco(NasDecoder& d, ST_PROT_CFG_OPTIONS_IE& image, std::uint32_t pos) {
  const u8 length = d.At(pos + 1);
  image.ucIei = d.At(pos);
  image.ucLen = length;
  if (length >= 1) d.CopyBounded(reinterpret_cast<u8*>(&image) + 2, 1, pos + 2, 1);
  if (length < 2) return;
  DecodeOptionEntries(d, image, pos + 2, pos + 2 + length);
}

void DecodeEpco(NasDecoder& d, ST_EXTENDED_PROT_CFG_OPTIONS_IE& image, std::uint32_t pos) {
  const std::uint32_t length = d.Be16(pos + 1);
  image.ucIei = d.At(pos);
  image.usLen = static_cast<u16>(length);
  if (length >= 1) {  // the configuration octet keeps its protocol bits; the extension bit is 1
    image.b3CfgProtocol = d.At(pos + 3) & 0x07;
    image.b1Ext = 1;
  }
  if (length < 2) return;
  DecodeOptionEntries(d, image, pos + 3, pos + 3 + length);
}

std::uint32_t DecodeTft(NasDecoder& d, ST_TRAF_FLOW_TEMPLATE_IE_M& image, std::uint32_t pos) {
  const u8 length = d.At(pos);
  const std::uint32_t next = pos + 1 + length;
  image.ucLen = length;
  if (length >= 1) d.CopyBounded(reinterpret_cast<u8*>(&image) + 1, 1, pos + 1, 1);
  if (length < 2) return next;
  const std::uint32_t end = std::min(next, d.Length());
  const u8 octet3 = d.At(pos + 1);
  const std::uint32_t count = std::min<std::uint32_t>(octet3 & 0x0F, kTftFilters);
  std::uint32_t p = pos + 2;
  if ((octet3 >> 5) == kTftOpDeletePacketFilters) {
    const std::uint32_t n = std::min(count, end - std::min(end, p));
    d.CopyBounded(&image.MsgHeader, sizeof image.MsgHeader.DeletePacketFiltersFromExistingTft, p,
                  n);
    p += n;
  } else {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (p + 3 > end || p + 3 + d.At(p + 2) > end) return next;
      ST_PACKET_FILTER_LIST_STRUCT_TYPE2& filter = image.MsgHeader.CreateNewTft[i];
      d.CopyBounded(&filter, 3, p, 3);
      filter.pucPacketFilterContents = d.CopyToBlock(p + 3, filter.ucLen);
      p += 3u + filter.ucLen;
    }
  }
  if (!(octet3 & 0x10)) return next;
  for (ST_TFT_PARAMETER& parameter : image.aParametersList) {
    if (p + 2 > end || p + 2 + d.At(p + 1) > end) break;
    parameter.ucParameterId = d.At(p);
    parameter.ucLen = d.At(p + 1);
    parameter.pucParameterContents = d.CopyToBlock(p + 2, parameter.ucLen);
    p += 2u + parameter.ucLen;
  }
  return next;
}

namespace {

constexpr u8 kInvoke = 0xA1;
constexpr u8 kReturnResult = 0xA2;
constexpr u8 kReturnError = 0xA3;
constexpr u8 kReject = 0xA4;
constexpr u8 kLinkedIdTag = 0x80;
constexpr u8 kSequenceTag = 0x30;
constexpr u8 kOperationCodeTag = 0x02;
constexpr std::size_t kRejectOctetsKept = 20;  // a record's size in the 32-bit layout
static_assert(sizeof(ST_COMPONENT_IE_CHO) >= kRejectOctetsKept);

// The octets [p, end) of one component into its record. The parameters run to the
// component's own end. Returns false when the component is too short for its fixed part.
bool DecodeComponent(NasDecoder& d, ST_COMPONENT_IE_CHO& record, std::uint32_t p,
                     std::uint32_t end) {
  const u8 tag = d.At(p);
  if (tag == kReject) {
    d.CopyBounded(&record, kRejectOctetsKept, p, end - p);
    return true;
  }
  if (p + 5 > end) return false;
  d.CopyBounded(&record, 5, p, 5);  // tag, length, invoke ID tag, length and value
  std::uint32_t q = p + 5;
  u8* code_length = nullptr;
  u8* parameters_length = nullptr;
  u8** code = nullptr;
  u8** parameters = nullptr;
  if (tag == kInvoke) {
    auto& invoke = record.InvokeComponent;
    if (q + 3 <= end && d.At(q) == kLinkedIdTag) {
      d.CopyInto(invoke.LinkedId, q, 3);
      q += 3;
    }
    if (q + 2 > end) return true;
    invoke.ucOperationCodeTag = d.At(q);
    code_length = &invoke.ucOperationCodeLen;
    parameters_length = &invoke.ucParametersLen;
    code = &invoke.pucOperationCode;
    parameters = &invoke.pucParameters;
  } else if (tag == kReturnResult) {
    auto& result = record.ReturnRltComponent;
    if (q + 2 <= end && d.At(q) == kSequenceTag) {
      d.CopyInto(result.Sequence, q, 2);
      q += 2;
    }
    if (q + 2 > end || d.At(q) != kOperationCodeTag) return true;
    result.ucOperationCodeTag = kOperationCodeTag;
    code_length = &result.ucOperationCodeLen;
    parameters_length = &result.ucParametersLen;
    code = &result.pucOperationCode;
    parameters = &result.pucParameters;
  } else {
    auto& error = record.ReturnErrorComponent;
    if (q + 2 > end) return true;
    error.ucErrorCodeTag = d.At(q);
    code_length = &error.ucOperationCodeLen;
    parameters_length = &error.ucParametersLen;
    code = &error.pucErrorCode;
    parameters = &error.pucParameters;
  }
  const std::uint32_t code_octets = std::min<std::uint32_t>(d.At(q + 1), end - (q + 2));
  *code_length = static_cast<u8>(code_octets);
  *code = d.CopyToBlock(q + 2, code_octets);
  const std::uint32_t params = q + 2 + code_octets;
  *parameters_length = static_cast<u8>(end - params);
  *parameters = d.CopyToBlock(params, end - params);
  return true;
}

}  // namespace

void DecodeFacility(NasDecoder& d, ST_FACILITY_LV& image, std::uint32_t pos) {
  const std::uint32_t end = std::min(pos + 1 + d.At(pos), d.Length());
  ST_COMPONENT_IE_CHO* records = nullptr;
  std::uint32_t count = 0;
  std::uint32_t capacity = 0;
  for (std::uint32_t p = pos + 1; p + 2 <= end;) {
    const u8 tag = d.At(p);
    if (tag < kInvoke || tag > kReject) break;
    const std::uint32_t component_end = p + 2 + d.At(p + 1);
    if (component_end > end) break;
    if (count == capacity) {  // grows four records at a time, in the structure's chain
      auto* grown =
          static_cast<ST_COMPONENT_IE_CHO*>(d.Block((capacity + 4) * sizeof(ST_COMPONENT_IE_CHO)));
      if (!grown) return;
      if (count) std::memcpy(grown, records, count * sizeof(ST_COMPONENT_IE_CHO));
      records = grown;
      capacity += 4;
    }
    if (!DecodeComponent(d, records[count], p, component_end)) break;
    ++count;
    p = component_end;
  }
  image.ucLen = static_cast<u8>(count);
  image.pComponent = count ? records : nullptr;
}

}  // namespace qn::nas
