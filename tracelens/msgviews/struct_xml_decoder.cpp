/*
 * Decodes a byte span into a tree of rows, guided by the XML definitions. The constructor indexes
 * structures, redefinitions and enumerations by name; DecodeStruct looks up the definition and
 * starts a Request, which holds the state of that one call. DecodeFields, DecodeField and
 * DecodeMember then walk the members in document order and come back to themselves for nested
 * structures, unions and arrays. The order matters, because a choice or count member steers a
 * union or pointer decoded after it. Member sizes and offsets are in bits; `base` is the enclosing
 * item's byte position in the data, while rows store offsets relative to their parent.
 */
#include "tracelens/msgviews/struct_xml_decoder.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "tracelens/capture/decode/enum_xml_parser.h"

namespace qn {
namespace {

// Kind codes of the "baseType" attribute.
enum MemberKind : int {
  kBase = 0,
  kStruct = 1,
  kArray = 2,
  kUnion = 3,
  kBitfield = 4,
  kPointer = 5,
  kEnum = 6,
};

enum class NumberForm { kUnsigned, kSigned, kDouble, kFloat };

struct BaseType {
  std::string_view name;
  int bytes;
  NumberForm form;
};

// The device's base types as the Windows compilers lay them out: long is 4 bytes (LLP64).
constexpr std::array<BaseType, 12> kBaseTypes{{
    {"unsigned char", 1, NumberForm::kUnsigned},
    {"signed char", 1, NumberForm::kSigned},
    {"char", 1, NumberForm::kSigned},
    {"short", 2, NumberForm::kSigned},
    {"unsigned short", 2, NumberForm::kUnsigned},
    {"int", 4, NumberForm::kSigned},
    {"unsigned int", 4, NumberForm::kUnsigned},
    {"long", 4, NumberForm::kSigned},
    {"unsigned long", 4, NumberForm::kUnsigned},
    {"unsigned long long", 8, NumberForm::kUnsigned},
    {"double", 8, NumberForm::kDouble},
    {"float", 4, NumberForm::kFloat},
}};

// The match is exact, so redefined names must go through ResolveRedefine first. Null means the
// type has no number form, and its row gets no value.
const BaseType* FindBaseType(std::string_view name) {
  for (const BaseType& type : kBaseTypes) {
    if (type.name == name) return &type;
  }
  return nullptr;
}

// Little-endian unsigned value of `bytes.size()` (at most 8) bytes.
std::uint64_t ReadLittleEndian(std::span<const std::uint8_t> bytes) {
  // Going from the last byte down, 34 12 (hex) gives 0x12 and then 0x1234. An empty span gives 0.
  std::uint64_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

// `bytes` must hold at least `type.bytes` bytes, since span::first does not check; DecodeBase
// tests this beforehand. Longer spans are fine, as the rest is ignored.
std::string FormatNumber(const BaseType& type, std::span<const std::uint8_t> bytes) {
  const std::uint64_t raw = ReadLittleEndian(bytes.first(type.bytes));
  char text[64];
  switch (type.form) {
    case NumberForm::kUnsigned:
      return std::to_string(raw);
    case NumberForm::kSigned: {
      // Moving the value's top bit to bit 63 and back extends the sign: for one byte FF the shift
      // is 56 and the result is -1.
      const int shift = 64 - 8 * type.bytes;
      return std::to_string(static_cast<std::int64_t>(raw << shift) >> shift);
    }
    case NumberForm::kDouble: {
      double value;
      std::memcpy(&value, &raw, sizeof value);
      std::snprintf(text, sizeof text, "%g", value);
      return text;
    }
    case NumberForm::kFloat: {
      const auto bits = static_cast<std::uint32_t>(raw);
      float value;
      std::memcpy(&value, &bits, sizeof value);
      // The largest float needs 39 digits before the point and 6 after it, which fits `text`. A
      // double in this form could need over 300 digits, hence "%g" above.
      std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
      return text;
    }
  }
  return {};
}

int IntAttribute(const pugi::xml_node& node, const char* name) {
  return LeadingDecimal(node.attribute(name).value());
}

// Skips comments and text between elements. The null node returned when there is none has an empty
// name, so callers can compare names without a separate test.
pugi::xml_node FirstElement(const pugi::xml_node& node) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element) return child;
  }
  return {};
}

// Item data of a row: (offset << 16) | length, both cut to 16 bits.
std::uint32_t ItemData(std::int64_t offset, std::int64_t length) {
  // Offset 4 with length 2 gives 0x00040002.
  return static_cast<std::uint32_t>(offset & 0xFFFF) << 16 |
         static_cast<std::uint32_t>(length & 0xFFFF);
}

// Members with these names set how many bytes the next live pointer shows.
bool IsPointerCountName(std::string_view name) {
  return name == "n" || name == "ulCnt" || name == "usLen" || name == "ucLen";
}

// Walks the subtree below `list` in document order without recursion. A matching element is
// indexed but not entered, so matches nested inside it are left out. Equal names gather in one
// vector, which lets lookups notice duplicates.
template <typename Index>
void IndexElements(const pugi::xml_node& list, std::string_view element_name, const char* key,
                   Index& index) {
  for (pugi::xml_node node = list.first_child(); node;) {
    if (node.type() == pugi::node_element && element_name == node.name()) {
      index[node.attribute(key).value()].push_back(node);
    } else if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling() && node != list) node = node.parent();
    // The climb ended at `list`, so its subtree is done; going on would enter the siblings of
    // `list`.
    if (!node || node == list) break;
    node = node.next_sibling();
  }
}

}  // namespace

std::string_view StripTypePrefix(std::string_view type, std::string_view prefix) {
  // The prefix may stand anywhere, and all text up to its end goes: "const struct A" without
  // "struct " is "A". The result points into the text of `type`.
  const std::size_t at = type.find(prefix);
  return at == std::string_view::npos ? type : type.substr(at + prefix.size());
}

StructXmlDecoder::StructXmlDecoder(std::shared_ptr<const pugi::xml_document> document)
    : document_(std::move(document)) {
  // With no document the indexes stay empty and DecodeStruct returns nullopt. Otherwise the
  // indexed nodes are handles into the document, which document_ keeps alive.
  if (!document_) return;
  const pugi::xml_node root = document_->child("xmlInfo");
  for (const pugi::xml_node list : root.children("structList")) {
    IndexElements(list, "struct", "name", structs_);
  }
  for (const pugi::xml_node list : root.children("redefinelist")) {
    IndexElements(list, "redefine", "newtype", redefines_);
  }
  for (const pugi::xml_node list : root.children("enumlist")) {
    // The enumerations are the children of the list, whatever their element name, and any
    // "enum" element deeper down.
    for (const pugi::xml_node child : list.children()) {
      // "enum" children are left to IndexElements below, or they would be listed twice.
      // EnumMemberName takes the first entry of a name, so within one list a child with another
      // element name comes before an "enum".
      if (child.type() == pugi::node_element && std::string_view(child.name()) != "enum") {
        enums_[child.attribute("name").value()].push_back(child);
      }
    }
    IndexElements(list, "enum", "name", enums_);
  }
}

// The state of one DecodeStruct call.
struct StructXmlDecoder::Request {
  Request(const StructXmlDecoder& owner, std::span<const std::uint8_t> bytes,
          StructDataKind data_kind)
      : decoder(owner), data(bytes), kind(data_kind) {}

  const StructXmlDecoder& decoder;
  std::span<const std::uint8_t> data;
  StructDataKind kind;
  int choice = -1;        // alternative the next union shows; -1: all
  int pointer_bytes = 1;  // bytes the next live pointer dump shows
  std::size_t rows = 0;
  // This serves as depth counter and as guard against a structure that contains itself. Unions and
  // array items are pushed too, so they count towards kMaxStructDepth.
  std::vector<pugi::xml_node> open_structs;  // the structures being decoded, outermost first

  // True when [offset, offset + length) lies inside the data.
  bool Fits(std::int64_t offset, std::int64_t length) const {
    // With 8 bytes of data, (4, 4) fits and (4, 5) does not.
    return offset >= 0 && length >= 0 && offset + length <= static_cast<std::int64_t>(data.size());
  }

  // Null means the row limit of the whole call is reached. The pointer refers into
  // `parent.children`, and the next row added to the same parent may move it, so callers finish
  // one row before adding its sibling.
  StructRow* AddRow(StructRow& parent, std::string type, std::string name) {
    if (rows >= kMaxStructRows) return nullptr;
    ++rows;
    parent.children.push_back(StructRow{std::move(type), std::move(name), {}, 0, {}});
    return &parent.children.back();
  }

  // `index` picks one child element by position, or all for -1. Comments and text do not count:
  // index 1 is the second element, and an index past the end decodes nothing.
  void DecodeFields(const pugi::xml_node& element, StructRow& parent, std::int64_t base,
                    int index) {
    int position = 0;
    for (const pugi::xml_node member : element.children()) {
      if (member.type() != pugi::node_element) continue;
      if (index == -1 || index == position) DecodeField(member, parent, base);
      ++position;
    }
  }

  void DecodeField(const pugi::xml_node& member, StructRow& parent, std::int64_t base) {
    const std::string_view type_name = member.attribute("typeName").value();
    StructRow* row = &parent;
    // A member of type "union" gets no row of its own; its alternatives become direct children of
    // the enclosing row.
    const bool anonymous_union = type_name == "union";
    if (!anonymous_union) {
      row = AddRow(parent, std::string(type_name), member.attribute("varName").value());
      if (!row) return;
    }
    DecodeMember(*row, member, IntAttribute(member, "baseType"),
                 member.attribute("orignalType").value(), IntAttribute(member, "size"),
                 IntAttribute(member, "offset"), base, anonymous_union);
  }

  // Stores the range [byte, byte + length) relative to the parent when it starts inside the data.
  void StoreRange(StructRow& row, std::int64_t base, std::int64_t byte, std::int64_t length) {
    // The test uses the absolute position, but the stored offset is relative to the parent row.
    if (byte >= 0 && Fits(base + byte, 0)) row.item_data = ItemData(byte, length);
  }

  void DecodeMember(StructRow& row, const pugi::xml_node& member, int kind, std::string_view type,
                    std::int64_t bits, std::int64_t bit_offset, std::int64_t base,
                    bool anonymous_union) {
    // Whole bytes only: bit offset 35 gives byte 4. Bitfields are handed the bit offset itself, as
    // they need the remaining 3 bits.
    const std::int64_t byte = bit_offset / 8;
    const std::int64_t length = bits / 8;
    switch (kind) {
      case kBase:
        DecodeBase(row, type, base, byte, length);
        break;
      case kStruct:
        StoreRange(row, base, byte, length);
        DecodeNested(row, StripTypePrefix(type, "struct "), base + byte);
        break;
      case kArray:
        DecodeArray(row, member, bits, base, byte, length);
        break;
      case kUnion: {
        const pugi::xml_node alternatives = FirstElement(member);
        if (std::string_view(alternatives.name()) != "union") break;
        if (open_structs.size() < kMaxStructDepth) {
          // The choice is copied before descending, because a "ucChoice" inside the alternative
          // overwrites the shared field.
          const int shown = choice;
          open_structs.push_back(alternatives);
          DecodeFields(alternatives, row, base + byte, shown);
          open_structs.pop_back();
        }
        // A later union without a choice member of its own shows all alternatives again.
        choice = -1;
        // For an anonymous union `row` is the enclosing row, whose range must not be replaced by
        // the union's.
        if (!anonymous_union) StoreRange(row, base, byte, length);
        break;
      }
      case kBitfield:
        DecodeBitfield(row, member, base, bit_offset);
        break;
      case kPointer:
        DecodePointer(row, member, bits, base + byte);
        break;
      case kEnum:
        DecodeEnum(row, type, base, byte, length);
        break;
      default:
        break;
    }
  }

  void DecodeBase(StructRow& row, std::string_view type, std::int64_t base, std::int64_t byte,
                  std::int64_t length) {
    const std::string_view resolved = decoder.ResolveRedefine(type);
    const BaseType* base_type = FindBaseType(resolved);
    // The member's own size and the width its type reads must both lie inside the data.
    const std::int64_t read = std::max<std::int64_t>(length, base_type ? base_type->bytes : 0);
    // A member that does not fit keeps its row without value or range, and leaves the choice and
    // the pointer count as they were.
    if (!Fits(base + byte, read)) return;
    row.value = base_type ? FormatNumber(*base_type, data.subspan(base + byte)) : std::string();
    // A value of 1 makes the next union show only its second alternative.
    if (row.name == "ucChoice") choice = LeadingDecimal(row.value);
    if (IsPointerCountName(row.name)) pointer_bytes = LeadingDecimal(row.value);
    row.item_data = ItemData(byte, length);
  }

  void DecodeNested(StructRow& row, std::string_view name, std::int64_t base) {
    const pugi::xml_node definition = decoder.FindStruct(name);
    // A definition that is already open would recurse without end, so the row keeps its type and
    // range but gets no children.
    if (!definition || open_structs.size() >= kMaxStructDepth ||
        std::find(open_structs.begin(), open_structs.end(), definition) != open_structs.end()) {
      return;
    }
    open_structs.push_back(definition);
    DecodeFields(definition, row, base, -1);
    open_structs.pop_back();
  }

  void DecodeArray(StructRow& row, const pugi::xml_node& member, std::int64_t bits,
                   std::int64_t base, std::int64_t byte, std::int64_t length) {
    const pugi::xml_node items = FirstElement(member);
    if (std::string_view(items.name()) != "arrayitems") return;
    const std::int64_t count = IntAttribute(items, "size");
    if (count <= 0) return;
    // A 96-bit array of 3 has 32-bit elements; element 2 starts at bit 64, which is byte 8 of the
    // array.
    const std::int64_t element_bits = bits / count;
    const int element_kind = IntAttribute(items, "baseType");
    const std::string element_type = items.attribute("orignalType").value();
    StoreRange(row, base, byte, length);
    if (element_bits <= 0 || open_structs.size() >= kMaxStructDepth) return;
    open_structs.push_back(items);
    const std::int64_t start = base + byte;
    for (std::int64_t i = 0; i < count; ++i) {
      const std::int64_t element_offset = i * element_bits;
      // Element rows end where the data ends.
      if (!Fits(start + element_offset / 8, 1)) break;
      char name[24];
      std::snprintf(name, sizeof name, "[%" PRId64 "]", i);
      StructRow* element = AddRow(row, element_type, name);
      if (!element) break;
      // `items` stands in as the member, so an inner array, union or bitfield is described by the
      // first element below it. The base is the array's start, which makes each element's range
      // relative to the array row.
      DecodeMember(*element, items, element_kind, element_type, element_bits, element_offset, start,
                   false);
    }
    open_structs.pop_back();
  }

  // Unsigned bits [bit_offset, bit_offset + width) counted from the least significant bit of
  // the first byte; widths of 1 to 32 bits.
  void DecodeBitfield(StructRow& row, const pugi::xml_node& member, std::int64_t base,
                      std::int64_t bit_offset) {
    const pugi::xml_node bitfield = FirstElement(member);
    if (std::string_view(bitfield.name()) != "bitfield" || bit_offset < 0) return;
    const int width = IntAttribute(bitfield, "bitwidth");
    if (width <= 0 || width > 32) return;
    const std::int64_t byte = bit_offset / 8;
    const int shift = static_cast<int>(bit_offset % 8);
    // Bit offset 13 with width 5 starts in byte 1 at shift 5 and needs (5 + 5 + 7) / 8 = 2 bytes.
    // The maximum is shift 7 with width 32.
    const std::int64_t bytes = (shift + width + 7) / 8;  // at most 5
    if (!Fits(base + byte, bytes)) return;
    const std::uint64_t window = ReadLittleEndian(data.subspan(base + byte, bytes));
    // The 64-bit one keeps the shift defined for a width of 32.
    const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
    row.value = std::to_string(window >> shift & mask);
    row.item_data = ItemData(byte, (width + 7) / 8);
  }

  void DecodePointer(StructRow& row, const pugi::xml_node& member, std::int64_t bits,
                     std::int64_t at) {
    if (kind == StructDataKind::kRaw) {
      // Raw data has its pointers printed, not followed. The value is 4 bytes wide unless the
      // definition says 64 bits: 0x1234 shows as "0x00001234 ".
      const std::int64_t width = bits == 64 ? 8 : 4;
      if (!Fits(at, width)) return;
      char text[32];
      std::snprintf(text, sizeof text, "0x%08" PRIx64 " ",
                    ReadLittleEndian(data.subspan(at, width)));
      row.value = text;
      return;
    }
    const pugi::xml_node target = FirstElement(member);
    if (!target) {
      pointer_bytes = 1;
      return;
    }
    if (std::string_view(target.name()) != "pointer") return;
    // Only a pointer as wide as this build's is a pointer of this process (decoded structures
    // use native pointers).
    constexpr std::int64_t kPointerBytes = sizeof(const std::uint8_t*);
    if (bits != 8 * kPointerBytes || !Fits(at, kPointerBytes)) return;
    const std::uint8_t* address = nullptr;
    // Copied rather than cast, because the position in the data need not be aligned for a pointer.
    std::memcpy(&address, data.data() + at, sizeof address);
    if (!address) return;
    // Only pointers to base types are dumped; for other targets the row keeps its type and name
    // without a value.
    if (IntAttribute(target, "baseType") == kBase) {
      // The count comes from a member of the same structure; never dump more than remains of
      // the structure from the pointer on.
      const std::int64_t remaining = static_cast<std::int64_t>(data.size()) - at;
      // With a count of 20 and the pointer at byte 56 of 64, 8 bytes are shown. A count of 0 or
      // less shows none.
      const std::int64_t count = std::min<std::int64_t>(pointer_bytes, remaining);
      char text[4];
      for (std::int64_t i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "%02x ", address[i]);
        row.value += text;
      }
    }
    // The count serves one pointer; the next shows a single byte unless another count member comes
    // first.
    pointer_bytes = 1;
  }

  void DecodeEnum(StructRow& row, std::string_view type, std::int64_t base, std::int64_t byte,
                  std::int64_t length) {
    // Enumerations are int-sized; a member the definition gives 1 or 2 bytes holds only those.
    const std::int64_t width = length == 1 || length == 2 ? length : 4;
    if (!Fits(base + byte, width)) return;
    const std::uint64_t raw = ReadLittleEndian(data.subspan(base + byte, width));
    // Four bytes read as signed and narrower ones as unsigned: FF FF FF FF gives "-1", a single FF
    // gives "255". EnumMemberName compares this text with the definition's value attribute
    // character by character, so "5" does not match "05".
    const std::string number =
        width == 4 ? std::to_string(static_cast<std::int32_t>(raw)) : std::to_string(raw);
    row.value = decoder.EnumMemberName(type, number);
    row.item_data = ItemData(byte, length);
  }
};

// Follows redefinitions from name to name until a structure turns up. A name with several
// structures or several redefinitions is ambiguous and gives a null node. `seen` ends a cycle such
// as A to B to A.
pugi::xml_node StructXmlDecoder::FindStruct(std::string_view name) const {
  std::vector<std::string_view> seen;  // names of the chain, each looked up once
  for (std::string_view current = name;
       seen.size() < kMaxStructDepth &&
       std::find(seen.begin(), seen.end(), current) == seen.end();) {
    seen.push_back(current);
    if (const auto found = structs_.find(current); found != structs_.end()) {
      return found->second.size() == 1 ? found->second.front() : pugi::xml_node();
    }
    const auto redefined = redefines_.find(current);
    if (redefined == redefines_.end() || redefined->second.size() != 1) return {};
    current = StripTypePrefix(redefined->second.front().attribute("orgType").value(), "struct ");
  }
  return {};
}

// Goes a single step and takes the first redefinition even when there are several, unlike
// FindStruct. A type without one comes back unchanged.
std::string_view StructXmlDecoder::ResolveRedefine(std::string_view type) const {
  const auto found = redefines_.find(type);
  if (found == redefines_.end() || found->second.empty()) return type;
  return StripTypePrefix(found->second.front().attribute("orgType").value(), "struct ");
}

std::optional<StructRow> StructXmlDecoder::DecodeStruct(std::string_view name,
                                                        std::span<const std::uint8_t> data,
                                                        StructDataKind kind) const {
  if (!document_ || name == "unknown message") return std::nullopt;
  const pugi::xml_node definition = FindStruct(name);
  if (!definition) return std::nullopt;
  // The structure's own size goes in as a byte length without conversion, whereas member sizes are
  // divided by 8.
  StructRow root{
      "struct ", std::string(name), {}, ItemData(0, IntAttribute(definition, "size")), {}};
  Request request(*this, data, kind);
  // The root counts as open, so a member of its own type is not expanded again.
  request.open_structs.push_back(definition);
  request.DecodeFields(definition, root, 0, -1);
  return root;
}

// Follows redefinitions as FindStruct does, but takes the first of several enumerations with one
// name. The result is empty when no enumeration is found or it has no items, and a "Not Match in"
// text when the items lack the value.
std::string StructXmlDecoder::EnumMemberName(std::string_view type, std::string_view value) const {
  std::vector<std::string_view> seen;  // names of the chain, each looked up once
  for (std::string_view name = StripTypePrefix(type, "enum ");
       seen.size() < kMaxStructDepth && std::find(seen.begin(), seen.end(), name) == seen.end();) {
    seen.push_back(name);
    if (const auto found = enums_.find(name); found != enums_.end()) {
      const pugi::xml_node enumeration = found->second.front();
      if (!FirstElement(enumeration)) return {};
      for (const pugi::xml_node item : enumeration.children()) {
        if (item.type() == pugi::node_element && value == item.attribute("value").value()) {
          return item.attribute("name").value();
        }
      }
      return "Not Match in " + std::string(type);
    }
    const auto redefined = redefines_.find(name);
    if (redefined == redefines_.end() || redefined->second.size() != 1) return {};
    name = StripTypePrefix(redefined->second.front().attribute("orgType").value(), "enum ");
  }
  return {};
}

}  // namespace qn
