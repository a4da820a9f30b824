// The unaligned-PER engine: one decode context per call, the kind dispatch, the decoders of
// every kind and the PDU driver. Each decoder takes the context, the address of the value's C
// storage and the index of the descriptor that defines the type, and returns 0 or a code of
// per_result_codes.h.
#pragma once

#include <cstdint>

#include "sigunpack/asn_tables.h"
#include "sigunpack/decode_blocks.h"
#include "sigunpack/per_bit_reader.h"

namespace sigunpack {

struct DecodeContext {
  bool static_form = false;
  unsigned discard_depth = 0;  // pruned members being decoded into scratch storage
  PerCursor cursor;
  DecodeBlocks chain;
  const AsnModuleTables* module = nullptr;
};

// The driver: decodes `length` bytes of PDU `pdu` of `table` into a new block chain. Returns
// the 8-bit status (the low byte of the code); on success *result holds the root (release it
// with FreeDecodeBlocks). An unknown PDU or a null argument leaves *result untouched; any other
// failure frees every block and sets *result to null.
std::uint8_t DecodePerPdu(const AsnPduEntry* table, std::uint16_t pdu, void** result,
                          const std::uint8_t* input, std::uint32_t length);

int DecodePerType(DecodeContext* ctx, void* storage, std::uint16_t type);
int DecodePerOpenType(DecodeContext* ctx, void* storage, std::uint16_t type);

int DecodePerBoolean(DecodeContext* ctx, void* storage, std::uint16_t type);
int DecodePerNull(DecodeContext* ctx, void* storage, std::uint16_t type);
int DecodePerInteger(DecodeContext* ctx, void* storage, std::uint16_t type);
int DecodePerUnsignedInteger(DecodeContext* ctx, void* storage, std::uint16_t type);
int DecodePerInteger64(DecodeContext* ctx, void* storage, std::uint16_t type);
int DecodePerUnsignedInteger64(DecodeContext* ctx, void* storage, std::uint16_t type);
int DecodePerEnumerated(DecodeContext* ctx, void* storage, std::uint16_t type);
int DecodePerBitString(DecodeContext* ctx, void* storage, std::uint16_t type);
int DecodePerOctetString(DecodeContext* ctx, void* storage, std::uint16_t type);
int DecodePerCharString(DecodeContext* ctx, void* storage, std::uint16_t type);

int DecodePerSequence(DecodeContext* ctx, void* storage, std::uint16_t type);
int DecodePerSequenceOf(DecodeContext* ctx, void* storage, std::uint16_t type);
int DecodePerChoice(DecodeContext* ctx, void* storage, std::uint16_t type);

// Sets presence flag j of the presence words at `words` (bit j mod 32 of word j / 32, in the
// host's bit-field order).
void SetPresenceFlag(std::uint8_t* words, unsigned j);

// Stores a pointer into a structure slot.
void StorePointer(void* slot, const void* pointer);

// Where `bytes` of data go: the slot itself when `in_place`; otherwise a new block of the chain
// whose address is stored in the slot, or a null pointer stored and *data null for 0 bytes.
int PlaceData(DecodeContext* ctx, void* slot, bool in_place, std::uint64_t bytes, int align,
              std::uint8_t** data);

}  // namespace sigunpack
