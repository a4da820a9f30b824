// Internals of the NAS codec shared by its message families: the decoding context (message
// octets, bounded copies, the block chain), the optional-IE walk and the complex IE images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tracelens/capture/nas/nas_block_chain.h"
#include "tracelens/capture/nas/nas_decode.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::nas {

// The octets of one message and the chain its structure is built in. Positions are octet
// offsets from the message start; every read is checked against the message length.
class NasDecoder {
 public:
  // The chain makes room behind the structure for what its blocks usually take: copies of the
  // message's octets (each copied once at most), each block rounded up for alignment.
  NasDecoder(const u8* msg, std::uint32_t length)
      : msg_(msg), len_(length), chain_(2 * std::size_t{length} + kBlockSlack) {}

  std::uint32_t Length() const { return len_; }
  bool Has(std::uint32_t pos, std::uint32_t n) const { return pos <= len_ && n <= len_ - pos; }
  u8 At(std::uint32_t pos) const { return pos < len_ ? msg_[pos] : 0; }
  std::uint32_t Be16(std::uint32_t pos) const { return At(pos) << 8 | At(pos + 1); }

  // The structure: the chain's first block, zero-filled; null when out of memory.
  template <class T>
  T* Root() {
    return static_cast<T*>(Block(sizeof(T)));
  }
  void* Block(std::size_t n);
  bool OutOfMemory() const { return out_of_memory_; }
  // A chain block holding the n octets at pos (bounds checked by the caller); null for n 0.
  u8* CopyToBlock(std::uint32_t pos, std::uint32_t n);
  AirStruct* Release() { return static_cast<AirStruct*>(chain_.Release()); }

  // Copies the n octets at pos into a member of dst_size bytes, as many as fit in both.
  void CopyBounded(void* dst, std::size_t dst_size, std::uint32_t pos, std::uint32_t n) const;
  template <class T>
  void CopyInto(T& member, std::uint32_t pos, std::uint32_t n) const {
    CopyBounded(&member, sizeof(T), pos, n);
  }
  // A mandatory LV: length octet and value into the member (a length of 0xFF counts as 0).
  // Returns the position after the IE.
  template <class T>
  std::uint32_t StoreLv(T& member, std::uint32_t pos) const {
    return StoreLvBytes(&member, sizeof(T), pos);
  }
  // A container at pos: its length (two octets, most significant first, for a u16 length
  // member; one octet for a u8) and the value, into the length member and a chain block. A
  // container running past the message stays empty. Returns the position after it.
  template <class Len>
  std::uint32_t StoreContainer(Len& len, u8*& contents, std::uint32_t pos) {
    constexpr std::uint32_t kLengthOctets = sizeof(Len);
    static_assert(kLengthOctets == 1 || kLengthOctets == 2);
    const std::uint32_t length = kLengthOctets == 2 ? Be16(pos) : At(pos);
    const std::uint32_t next = pos + kLengthOctets + length;
    if (!Has(pos, kLengthOctets + length)) return next;
    len = static_cast<Len>(length);
    contents = CopyToBlock(pos + kLengthOctets, length);
    return next;
  }

 private:
  static constexpr std::size_t kBlockSlack = 64;

  std::uint32_t StoreLvBytes(void* dst, std::size_t dst_size, std::uint32_t pos) const;

  const u8* msg_;
  std::uint32_t len_;
  BlockChain chain_;
  bool out_of_memory_ = false;
};

// How an optional IE is recognised, measured and kept.
enum class IeForm : u8 {
  kHalf,               // type 1: the octet into a 1-byte member
  kTv,                 // fixed length `size` (the member's size)
  kTlv,                // IEI, length, value into a member of `size` bytes
  kSkipHalf,           // known, not kept
  kSkipTv,             // known, not kept, `size` octets
  kSkipTlv,            // known, not kept
  kTaiList,            // ST_TRACKING_AREA_IDENTITY_LIST_IE
  kPco,                // ST_PROT_CFG_OPTIONS_IE
  kEpco,               // ST_EXTENDED_PROT_CFG_OPTIONS_IE
  kTftOptional,        // ST_TRAF_FLOW_TEMPLATE_IE_O
  kEsmContainerIe,     // TLV-E into ST_ESM_MESSAGE_CONTAINER_IE
  kEsmMsgContainerIe,  // TLV-E into ST_ESM_MSG_CONTAINER_IE
  kNasMsgContainerIe,  // TLV into ST_NAS_MSG_CONTAINER_IE (contents behind a pointer)
  kRateControl,        // ST_SERV_PLMN_RATE_CONTROL_IE
  kFacility,           // ST_FACILITY_TLV
};

struct IeRule {
  u8 iei;  // for type-1 forms the high half-octet, low half 0
  IeForm form;
  std::uint16_t offset;
  std::uint16_t size;
};

// What an IEI the message does not know does to the walk.
enum class UnknownIe : u8 {
  kEnd,        // the walk ends
  kSkipTable,  // skipped by its length from the common table; ends when the table has none
  kReject,     // result 22
};

struct WalkSpec {
  std::span<const IeRule> rules;
  u8 max_rounds;  // 0: no limit
  u8 min_left;    // octets a round needs
  UnknownIe unknown;
};

// The optional-IE walk from pos over the structure at `base`: kNasDecoded, kNasIeNotAllowed or
// kNasNoMemory.
unsigned char WalkOptionalIes(NasDecoder& d, void* base, std::uint32_t pos, const WalkSpec& spec);

// Octets of an IE the common table knows (TS 24.301 IEs seen after the known ones); 0 unknown.
std::uint32_t NasSkipIe(const NasDecoder& d, std::uint32_t pos);

// Complex IE images. Each takes the position of the IE's length octet (the IEI for the PCO
// and ePCO) and returns the position after the IE.
std::uint32_t DecodeTaiList(NasDecoder& d, ST_TRACKING_AREA_IDENTITY_LIST_LV& image,
                            std::uint32_t pos);
void DecodePco(NasDecoder& d, ST_PROT_CFG_OPTIONS_IE& image, std::uint32_t pos);
void DecodeEpco(NasDecoder& d, ST_EXTENDED_PROT_CFG_OPTIONS_IE& image, std::uint32_t pos);
std::uint32_t DecodeTft(NasDecoder& d, ST_TRAF_FLOW_TEMPLATE_IE_M& image, std::uint32_t pos);
void DecodeFacility(NasDecoder& d, ST_FACILITY_LV& image, std::uint32_t pos);

// One message decoder: fills the structure and returns the result.
using MessageDecoder = unsigned char (*)(NasDecoder&, AirStruct**);

// The structure built by `decode`, handed to *out on results 0 and 22.
template <class T, class Fill>
unsigned char Build(NasDecoder& d, AirStruct** out, Fill fill) {
  T* s = d.Root<T>();
  if (!s) return kNasNoMemory;
  const unsigned char result = fill(*s);
  if (d.OutOfMemory()) return kNasNoMemory;
  if (result == kNasDecoded || result == kNasIeNotAllowed) *out = d.Release();
  return result;
}

// A message that is its first `octets` octets as they stand.
template <class T, std::uint32_t octets = sizeof(T)>
unsigned char Octets(NasDecoder& d, AirStruct** out) {
  return Build<T>(d, out, [&](T& s) {
    d.CopyBounded(&s, octets, 0, octets);
    return kNasDecoded;
  });
}

// Leading octets, then the optional-IE walk.
template <class T, std::uint32_t octets, const auto& rules, u8 rounds, u8 left, UnknownIe unknown>
unsigned char WithOptionals(NasDecoder& d, AirStruct** out) {
  return Build<T>(d, out, [&](T& s) {
    d.CopyBounded(&s, octets, 0, octets);
    return WalkOptionalIes(d, &s, octets, {rules, rounds, left, unknown});
  });
}

// Leading octets and one mandatory LV at octet `lv` into `member`.
template <class T, std::uint32_t lv, auto member>
unsigned char WithLv(NasDecoder& d, AirStruct** out) {
  return Build<T>(d, out, [&](T& s) {
    d.CopyBounded(&s, lv, 0, lv);
    d.StoreLv(s.*member, lv);
    return kNasDecoded;
  });
}

template <class T, std::uint32_t lv, auto member, const auto& rules, u8 rounds, u8 left,
          UnknownIe unknown>
unsigned char WithLvAndOptionals(NasDecoder& d, AirStruct** out) {
  return Build<T>(d, out, [&](T& s) {
    d.CopyBounded(&s, lv, 0, lv);
    const std::uint32_t pos = d.StoreLv(s.*member, lv);
    return WalkOptionalIes(d, &s, pos, {rules, rounds, left, unknown});
  });
}

// One message type of a family's catalogue.
inline constexpr u8 kUplink = 1;
inline constexpr u8 kDownlink = 2;
struct CatalogueEntry {
  u8 type;
  u8 directions;  // kUplink, kDownlink or both
  u8 min_length;  // octets; shorter messages give kNasTooShort
  MessageDecoder decode;
};
// The entry of `type` in `direction`; null when the catalogue has none.
const CatalogueEntry* FindInCatalogue(std::span<const CatalogueEntry> catalogue, u8 type,
                                      bool downlink);

// Family decoders, by message type and direction. They return null for a type the family
// does not handle.
const CatalogueEntry* FindEmmDecoder(u8 type, bool downlink);
const CatalogueEntry* FindEsmDecoder(u8 type, bool downlink);
const CatalogueEntry* FindTestLoopDecoder(u8 type);
const CatalogueEntry* FindSsDecoder(u8 type, bool downlink);
unsigned char DecodeProtected(NasDecoder& d, AirStruct** out);
unsigned char DecodeServiceRequest(NasDecoder& d, AirStruct** out);

}  // namespace qn::nas

// A rule for member `m` of structure `S`.
#define NAS_IE(iei, form, S, m) \
  ::qn::nas::IeRule { iei, ::qn::nas::IeForm::form, offsetof(S, m), sizeof(S::m) }
#define NAS_SKIP(iei, form, octets) \
  ::qn::nas::IeRule { iei, ::qn::nas::IeForm::form, 0, octets }
