// The BER engine (X.690, definite lengths, one-octet identifiers) over the element tables of
// ber_tables.h. Every identifier is matched whole against its element: class, tag number, and
// the primitive/constructed form wherever the type fixes it. Every octet comes from the air: each read is bounded by the input and by the
// length of the constructed encoding that holds it, and every value is checked against the
// capacity of its C storage before it is stored. Each decoder takes the context, the address
// of the value's C storage and an element index, and returns 0 or a result code.
#pragma once

#include <cstdint>

#include "sigunpack/ber_tables.h"
#include "sigunpack/decode_blocks.h"
#include "sigunpack/per_result_codes.h"

namespace sigunpack {

// Codes of the BER engine beyond those it shares with the PER engine (per_result_codes.h):
// 17 a null argument, 16 an unknown operation, 18 no memory, 64 an element ends past the input,
// 65 BOOLEAN, 66 INTEGER, 67 OCTET STRING size, 69 BIT STRING, 70 ENUMERATED, 71 CHOICE,
// 72 SEQUENCE OF count, ASN_ERR_INVALID a SEQUENCE record with more than 32 flagged members.
inline constexpr int ASN_ERR_BER_INDEFINITE_LENGTH = 74;  // the length octet 0x80
inline constexpr int ASN_ERR_BER_LONG_LENGTH = 75;        // more than 4 length octets
inline constexpr int ASN_ERR_BER_TAG_NUMBER = 76;         // a multi-octet identifier (tag > 30)
inline constexpr int ASN_ERR_BER_MANDATORY = 77;          // a mandatory member missing or misplaced
inline constexpr int ASN_ERR_BER_OVERRUN = 78;  // an element ends past its enclosing encoding
// An identifier that does not fit its element: the root's, the primitive/constructed form of a
// member, a list element or a string segment.
inline constexpr int ASN_ERR_BER_IDENTIFIER = 79;

struct BerDecodeContext {
  std::uint32_t flags = 0;  // the operation's BER layout field; not consulted
  const std::uint8_t* input = nullptr;
  std::uint32_t input_length = 0;
  std::uint32_t position = 0;  // next octet to read
  std::uint32_t limit = 0;     // end of the innermost constructed encoding being read
  DecodeBlocks chain;
  const AsnBerModuleTables* module = nullptr;
};

// The driver: decodes `length` octets of operation `operation` of `table` into a new block
// chain. Returns 0 with *root set (release it with FreeDecodeBlocks), or a code. A null
// argument or an unknown operation leaves *root untouched; any other failure frees every block
// and sets *root to null.
int DecodeBerPdu(const AsnBerPduEntry* table, std::uint16_t operation, void** root,
                 const std::uint8_t* input, std::uint32_t length);

// Decodes one element of the table into `destination`; a reference decodes its definition.
int DecodeBerElement(BerDecodeContext* ctx, void* destination, std::uint16_t element);
// Moves the position over one element (identifier, length and content), storing nothing.
int SkipBerElement(BerDecodeContext* ctx);
// Reads the length octets at the position into *length and checks that the content lies
// inside the input and the enclosing encoding.
int ReadBerLength(BerDecodeContext* ctx, std::uint32_t* length);

// The identifier octet at the position, which stays where it is; 76 for a multi-octet one.
int PeekBerIdentifier(const BerDecodeContext* ctx, std::uint8_t* identifier);
// Does `identifier` name element `index` (class and tag number)? A tagged element by its tag,
// an untagged one by the universal tag of its type.
bool NamesBerElement(const BerDecodeContext* ctx, std::uint32_t index, std::uint8_t identifier);
// Does the form of `identifier` fit the type of element `index`? Strings take either form,
// SEQUENCE, SEQUENCE OF and the explicitly tagged CHOICE the constructed one, every other type
// the primitive one.
bool BerFormFits(const BerDecodeContext* ctx, std::uint32_t index, std::uint8_t identifier);
// Passes over the identifier and reads the length: the content starts at the position.
int ReadBerHeader(BerDecodeContext* ctx, std::uint32_t* length);
// The universal tag number of a kind (X.680 8.4), 0 for a kind without one.
std::uint8_t UniversalTag(std::uint8_t kind);
// The entry that holds an element's type: its definition for a reference, else itself.
const AsnBerElement& EffectiveElement(const BerDecodeContext* ctx, std::uint16_t element);

int DecodeBerBoolean(BerDecodeContext* ctx, void* destination);
int DecodeBerNull(BerDecodeContext* ctx);
int DecodeBerInteger(BerDecodeContext* ctx, void* destination, const AsnBerElement& type);
int DecodeBerEnumerated(BerDecodeContext* ctx, void* destination, const AsnBerElement& type);
int DecodeBerOctetString(BerDecodeContext* ctx, void* destination, const AsnBerElement& type);
int DecodeBerBitString(BerDecodeContext* ctx, void* destination, const AsnBerElement& type);
int DecodeBerSequence(BerDecodeContext* ctx, void* destination, std::uint16_t definition);
int DecodeBerSequenceOf(BerDecodeContext* ctx, void* destination, std::uint16_t definition);
int DecodeBerChoice(BerDecodeContext* ctx, void* destination, std::uint16_t definition);

}  // namespace sigunpack
