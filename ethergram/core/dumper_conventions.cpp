/*
 * Turns raw structure bytes into leaf nodes appended to the caller's list, so the order of calls
 * is the order shown. The text helpers only build strings, and their Add counterparts wrap those
 * in a leaf. No state is kept between calls, and offsets and counts are taken as given, so the
 * caller must pass ones that fit the structure.
 */
#include "ethergram/core/dumper_conventions.h"

namespace qn::ethergram {
namespace {

template <typename T>
void AddScalar(Nodes& out, const std::uint8_t* base, const ScalarMember& member) {
  AddDecimal(out, member.type, member.name, ReadMember<T>(base, member.offset));
}

// Storage alone picks the width and sign of the read, whatever the type text says: the byte 0xFF
// shows 255 as kU8 and -1 as kS8.
void AddScalarMember(Nodes& out, const std::uint8_t* base, const ScalarMember& m) {
  switch (m.storage) {
    case Storage::kU8:
      return AddScalar<std::uint8_t>(out, base, m);
    case Storage::kU16:
      return AddScalar<std::uint16_t>(out, base, m);
    case Storage::kU32:
      return AddScalar<std::uint32_t>(out, base, m);
    case Storage::kS8:
      return AddScalar<std::int8_t>(out, base, m);
    case Storage::kS16:
      return AddScalar<std::int16_t>(out, base, m);
    case Storage::kS32:
      return AddScalar<std::int32_t>(out, base, m);
    case Storage::kBits:
      // For example, byte 0xB4 with first_bit 2 and width 3 shows 5.
      return AddDecimal(out, m.type, m.name, BitField(base[m.offset], m.first_bit, m.width));
  }
}

}  // namespace

std::string HexText(const std::uint8_t* bytes, std::size_t count, HexDigits digits) {
  static constexpr char kLower[] = "0123456789abcdef";
  static constexpr char kUpper[] = "0123456789ABCDEF";
  const char* alphabet = digits == HexDigits::kUpper ? kUpper : kLower;
  std::string text;
  if (!bytes) return text;
  text.reserve(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    text.push_back(alphabet[bytes[i] >> 4]);
    text.push_back(alphabet[bytes[i] & 0x0F]);
    text.push_back(' ');
  }
  return text;
}

void AddHex(Nodes& out, std::string_view type, std::string_view name, const std::uint8_t* bytes,
            std::size_t count, HexDigits digits) {
  out.emplace_back(type, name, HexText(bytes, count, digits), kLeaf);
}

std::string Latin1Text(const std::uint8_t* bytes, std::size_t count) {
  std::string text;
  if (!bytes) return text;
  // The count is tested before the byte is read, so a text that fills its array needs no
  // terminator.
  for (std::size_t i = 0; i < count && bytes[i] != 0; ++i) {
    const std::uint8_t c = bytes[i];
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
    } else {  // U+0080 .. U+00FF in two UTF-8 bytes
      // 0xE9 becomes 0xC3 0xA9: the top two bits go in the first byte, the low six in the second.
      text.push_back(static_cast<char>(0xC0 | (c >> 6)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return text;
}

void AddLatin1Text(Nodes& out, std::string_view type, std::string_view name,
                   const std::uint8_t* bytes, std::size_t count) {
  out.emplace_back(type, name, Latin1Text(bytes, count), kLeaf);
}

// Mask 0x5 with three members gives 1, 0, 1. At most 32 members fit, since shifting the mask by 32
// or more is undefined.
void AddPresenceLeaves(Nodes& out, std::uint32_t mask, std::span<const std::string_view> members) {
  for (std::size_t bit = 0; bit < members.size(); ++bit) {
    const std::uint32_t present = IsPresent(mask, static_cast<unsigned>(bit)) ? 1 : 0;
    out.emplace_back("UINT32", "OP_" + std::string(members[bit]), &present, kLeaf);
  }
}

std::string ElementName(std::size_t index, std::string_view prefix) {
  return std::string(prefix) + "[" + std::to_string(index) + "]";
}

// The leaf is added even when the result is false, so an unknown ordinal stays visible.
bool AddChoiceOrdinal(Nodes& out, std::uint8_t ordinal, std::size_t alternatives) {
  AddDecimal(out, "UINT8", "ucChoice", ordinal);
  return ordinal < alternatives;
}

void AddNullSeq(Nodes& out, std::string_view name, std::uint8_t stored) {
  AddDecimal(out, "NULL_SEQ", name, stored);
}

void AddNullType(Nodes& out, std::string_view name, std::uint8_t stored) {
  AddDecimal(out, "NULL_TYPE", name, stored);
}

void AddScalarMembers(Nodes& out, const std::uint8_t* base, std::span<const ScalarMember> members) {
  for (const ScalarMember& m : members) AddScalarMember(out, base, m);
}

}  // namespace qn::ethergram
