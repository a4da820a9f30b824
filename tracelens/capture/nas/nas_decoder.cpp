/*
 * Copies message octets into decoded structures within the bounds of both, and walks the optional
 * elements behind the mandatory part. For each element the walk finds a rule by its first octet,
 * measures it, checks that it fits the message and only then stores it. Variable-length contents
 * go into chain blocks that the structure points to. A failed allocation sets a lasting flag,
 * which the walk tests after each element.
 */
#include "tracelens/capture/nas/nas_decoder.h"

#include <algorithm>
#include <cstring>

namespace qn::nas {

void* NasDecoder::Block(std::size_t n) {
  void* block = chain_.Add(n);
  // Never cleared, so callers can carry on with a null block and test once at the end.
  if (!block) out_of_memory_ = true;
  return block;
}

u8* NasDecoder::CopyToBlock(std::uint32_t pos, std::uint32_t n) {
  // Null here is not a memory failure and leaves the flag alone.
  if (n == 0 || !Has(pos, n)) return nullptr;
  auto* block = static_cast<u8*>(Block(n));
  if (block) std::memcpy(block, msg_ + pos, n);
  return block;
}

void NasDecoder::CopyBounded(void* dst, std::size_t dst_size, std::uint32_t pos,
                             std::uint32_t n) const {
  // Also keeps len_ - pos below from wrapping around.
  if (pos >= len_) return;
  const std::size_t count = std::min<std::size_t>({dst_size, n, len_ - pos});
  std::memcpy(dst, msg_ + pos, count);
}

std::uint32_t NasDecoder::StoreLvBytes(void* dst, std::size_t dst_size, std::uint32_t pos) const {
  if (pos >= len_) return pos + 1;
  // A length of 0 or 0xFF copies nothing, so the member's length octet stays as it was. Length 5
  // at pos 3 copies up to 6 octets and returns 9, even if the message ends earlier; the next
  // bounds check catches that.
  const u8 length = msg_[pos] == 0xFF ? 0 : msg_[pos];
  if (length != 0) CopyBounded(dst, dst_size, pos, 1u + length);
  return pos + 1 + length;
}

std::uint32_t NasSkipIe(const NasDecoder& d, std::uint32_t pos) {
  const u8 iei = d.At(pos);
  switch (iei) {
    case 0x10:
    case 0x11:
    case 0x20:
    case 0x31:
    case 0x33:
    case 0x40:
    case 0x50:
    case 0x5D:
      // The 2 covers the IEI and length octets, so a length of 11 gives 13.
      return 2u + d.At(pos + 1);
    case 0x13:
      return 6;
    case 0x19:
      return 4;
    case 0x5C:
      return 3;
    default:
      break;
  }
  const u8 high = iei >> 4;
  // 0x90 is a single octet; 0xC1 is unknown and gives 0.
  return high >= 0x8 && high <= 0xB ? 1 : 0;
}

namespace {

bool IsTypeOne(IeForm form) { return form == IeForm::kHalf || form == IeForm::kSkipHalf; }

const IeRule* FindRule(std::span<const IeRule> rules, u8 iei) {
  for (const IeRule& rule : rules) {
    // A half-octet rule 0xD0 matches 0xD0 to 0xDF. The first match wins, so the order of the rules
    // counts.
    if (IsTypeOne(rule.form) ? (iei & 0xF0) == rule.iei : iei == rule.iei) return &rule;
  }
  return nullptr;
}

// Octets the IE at pos takes, by its form; lengths read from the message.
std::uint32_t IeOctets(const NasDecoder& d, const IeRule& rule, std::uint32_t pos) {
  switch (rule.form) {
    case IeForm::kHalf:
    case IeForm::kSkipHalf:
      return 1;
    case IeForm::kTv:
    case IeForm::kSkipTv:
      return rule.size;
    case IeForm::kEpco:
    case IeForm::kEsmContainerIe:
    case IeForm::kEsmMsgContainerIe:
      // IEI plus a two-octet length. A length cut off by the message end reads as 0, and the
      // walk's bounds check then rejects the element.
      return 3 + d.Be16(pos + 1);
    default:
      return 2u + d.At(pos + 1);
  }
}

void StoreIe(NasDecoder& d, u8* base, const IeRule& rule, std::uint32_t pos, std::uint32_t n) {
  // Offsets fit only the structure they were taken from, so base has to point at that type.
  u8* member = base + rule.offset;
  const u8 iei = d.At(pos);
  switch (rule.form) {
    case IeForm::kHalf:
    case IeForm::kTv:
    case IeForm::kTlv:
      // The copy starts at the IEI and is cut to the member's size, while the walk still advances
      // by all n octets.
      d.CopyBounded(member, rule.size, pos, n);
      break;
    case IeForm::kTaiList: {
      auto& ie = *reinterpret_cast<ST_TRACKING_AREA_IDENTITY_LIST_IE*>(member);
      ie.ucIei = iei;
      DecodeTaiList(d, ie.TaiListLV, pos + 1);
      break;
    }
    case IeForm::kPco:
      DecodePco(d, *reinterpret_cast<ST_PROT_CFG_OPTIONS_IE*>(member), pos);
      break;
    case IeForm::kEpco:
      DecodeEpco(d, *reinterpret_cast<ST_EXTENDED_PROT_CFG_OPTIONS_IE*>(member), pos);
      break;
    case IeForm::kTftOptional: {
      auto& ie = *reinterpret_cast<ST_TRAF_FLOW_TEMPLATE_IE_O*>(member);
      ie.ucIei = iei;
      DecodeTft(d, ie.TrafFlowAggregate, pos + 1);
      break;
    }
    case IeForm::kEsmContainerIe: {
      auto& ie = *reinterpret_cast<ST_ESM_MESSAGE_CONTAINER_IE*>(member);
      ie.ucIei = iei;
      d.StoreContainer(ie.EsmMsgContainer.usLen, ie.EsmMsgContainer.pucEsmMessageContainerContents,
                       pos + 1);
      break;
    }
    case IeForm::kEsmMsgContainerIe: {
      auto& ie = *reinterpret_cast<ST_ESM_MSG_CONTAINER_IE*>(member);
      ie.ucIei = iei;
      d.StoreContainer(ie.usLen, ie.pucEsmMsgContainerContents, pos + 1);
      break;
    }
    case IeForm::kNasMsgContainerIe: {
      auto& ie = *reinterpret_cast<ST_NAS_MSG_CONTAINER_IE*>(member);
      ie.ucIei = iei;
      d.StoreContainer(ie.ucLen, ie.pucNasMsgContainerContents, pos + 1);
      break;
    }
    case IeForm::kRateControl: {
      auto& ie = *reinterpret_cast<ST_SERV_PLMN_RATE_CONTROL_IE*>(member);
      ie.ucIei = iei;
      ie.ucLen = d.At(pos + 1);
      // A shorter value leaves the indication at its zero fill.
      if (ie.ucLen >= 2) ie.usNotificationIndValue = static_cast<u16>(d.Be16(pos + 2));
      break;
    }
    case IeForm::kFacility: {
      auto& ie = *reinterpret_cast<ST_FACILITY_TLV*>(member);
      ie.ucIei = iei;
      DecodeFacility(d, ie.FacilityLv, pos + 1);
      break;
    }
    case IeForm::kSkipHalf:
    case IeForm::kSkipTv:
    case IeForm::kSkipTlv:
      break;
  }
}

}  // namespace

unsigned char WalkOptionalIes(NasDecoder& d, void* base, std::uint32_t pos, const WalkSpec& spec) {
  for (unsigned round = 0; spec.max_rounds == 0 || round < spec.max_rounds; ++round) {
    // The second test matters when min_left is 0, because Has accepts an empty range at the very
    // end.
    if (!d.Has(pos, spec.min_left) || pos >= d.Length()) break;
    const IeRule* rule = FindRule(spec.rules, d.At(pos));
    std::uint32_t n = 0;
    if (rule) {
      n = IeOctets(d, *rule, pos);
    } else if (spec.unknown == UnknownIe::kReject) {
      // Elements stored so far remain, and Build still hands out the structure.
      return kNasIeNotAllowed;
    } else if (spec.unknown == UnknownIe::kSkipTable) {
      n = NasSkipIe(d, pos);
    }
    // n is 0 for an unknown element under kEnd or one the skip table lacks. An element running
    // past the message is not stored, and the walk ends with kNasDecoded. Going on with n = 0
    // would never advance.
    if (n == 0 || !d.Has(pos, n)) break;
    if (rule) StoreIe(d, static_cast<u8*>(base), *rule, pos, n);
    if (d.OutOfMemory()) return kNasNoMemory;
    pos += n;
  }
  return kNasDecoded;
}

}  // namespace qn::nas

namespace qn::nas {

const CatalogueEntry* FindInCatalogue(std::span<const CatalogueEntry> catalogue, u8 type,
                                      bool downlink) {
  const u8 direction = downlink ? kDownlink : kUplink;
  for (const CatalogueEntry& entry : catalogue) {
    // Directions are bits, so one type can have separate uplink and downlink entries, or one entry
    // with both bits set.
    if (entry.type == type && (entry.directions & direction)) return &entry;
  }
  return nullptr;
}

}  // namespace qn::nas
