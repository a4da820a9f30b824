// NasDecode and NasFree: dispatch on the protocol discriminator (TS 24.007 11.2.3.1.1), the
// message index and the result codes.
#include "tracelens/capture/nas/nas_decode.h"

#include "tracelens/capture/nas/nas_decoder.h"

namespace qn {
namespace {

using nas::CatalogueEntry;
using nas::NasDecoder;

constexpr unsigned char kPdEsm = 2;
constexpr unsigned char kPdEmm = 7;
constexpr unsigned char kPdSs = 11;
constexpr unsigned char kPdTestLoop = 15;
constexpr unsigned char kEmmPlain = 0x07;
constexpr unsigned char kServiceRequest = 0xC7;

constexpr std::uint32_t kProtectedMinLength = 7;
constexpr std::uint32_t kServiceRequestMinLength = 4;

// The message's decoder, its minimum length and its index; decoder null when not handled.
struct Dispatch {
  nas::MessageDecoder decode = nullptr;
  std::uint32_t min_length = 0;
  int index = -1;
  // The result when decode is null.
  unsigned char unhandled = kNasNotHandled;
};

Dispatch FromEntry(const CatalogueEntry* entry, int index) {
  // The index is dropped here, so callers may compute it before knowing whether the type exists.
  if (!entry) return {};
  return {entry->decode, entry->min_length, index};
}

bool IsProtectedHeader(unsigned char first) {
  // Accepts 0x17 to 0x57; 0x07 and 0xC7 fail the range and are matched by their whole octet in
  // Find.
  return (first & 0x0F) == kPdEmm && (first >> 4) >= 1 && (first >> 4) <= 5;
}

Dispatch Find(const unsigned char* msg, std::uint32_t length, bool downlink) {
  const unsigned char first = msg[0];
  // Octets past the end read as 0, so a one-octet message looks up type 0 instead of reading
  // beyond the buffer.
  const auto octet = [&](std::uint32_t i) -> unsigned char { return i < length ? msg[i] : 0; };
  switch (first & 0x0F) {
    case kPdEmm:
      if (first == kEmmPlain) {
        const unsigned char type = octet(1);
        // Type 0x61 gives index 32.
        return FromEntry(nas::FindEmmDecoder(type, downlink), type - 0x41);
      }
      if (IsProtectedHeader(first)) {
        return {nas::DecodeProtected, kProtectedMinLength, kNasIndexProtected};
      }
      if (first == kServiceRequest) {
        return {nas::DecodeServiceRequest, kServiceRequestMinLength, kNasIndexServiceRequest};
      }
      return {};
    case kPdEsm: {
      // The type is the third octet here, not the second; 02 01 D0 has type 0xD0 and index 56.
      const unsigned char type = octet(2);
      return FromEntry(nas::FindEsmDecoder(type, downlink), type - 0x98);
    }
    case kPdTestLoop: {
      const unsigned char type = octet(1);
      return FromEntry(nas::FindTestLoopDecoder(type), type - 42);
    }
    case kPdSs: {
      // The top two bits are not part of the type: 0x2A and 0x6A both give 0x2A, index 242.
      const unsigned char type = octet(1) & 0x3F;
      Dispatch found = FromEntry(nas::FindSsDecoder(type, downlink), kNasIndexSsBase + type);
      // Set after FromEntry, which returns the default result for a missing entry.
      found.unhandled = kNasSsTypeNotHandled;
      return found;
    }
    default:
      return {};
  }
}

}  // namespace

unsigned char NasDecode(const unsigned char* msg, AirStruct** out, std::uint32_t length,
                        int* msg_index, unsigned char direction, unsigned char index_only) {
  if (!msg || length == 0 || !msg_index || (!out && !index_only)) return kNasBadArguments;
  const Dispatch found = Find(msg, length, IsNasDownlink(direction));
  if (!found.decode) return found.unhandled;
  *msg_index = found.index;
  if (index_only) return kNasDecoded;
  if (length < found.min_length) return kNasTooShort;
  // The decoder owns the chain until Build releases it, so a failed decode frees its blocks on
  // return.
  NasDecoder decoder(msg, length);
  return found.decode(decoder, out);
}

// p has to be the pointer NasDecode stored in *out, since Free steps back from it to the link.
void NasFree(AirStruct* p) { nas::BlockChain::Free(p); }

}  // namespace qn
