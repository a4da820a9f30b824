// StructXmlDecoder: turns a block of bytes laid out as a C structure of the device into rows,
// from the decode library's XML structure definitions (all.tmp).
//
// Shape relied on (element names of members are never read, attributes are read by name):
//   <xmlInfo>
//     <structList> ... <struct name="X" size="bytes"> member elements </struct> ...
//     <redefinelist> ... <redefine newtype="U8" orgType="unsigned char"/> ...
//     <enumlist> ... <enum name="E"><item name="A" value="1"/> ... </enum> ...
//   member: typeName, varName, offset (bits), baseType (kind 0-6), orignalType, size (bits);
//   first child "arrayitems" (size = count, baseType, orignalType), "union" (alternatives),
//   "bitfield" (bitwidth) or "pointer" (baseType) by kind.
//
// Invariants:
//   (1) Every byte read lies inside the data handed in: offsets and lengths are checked in
//       integer arithmetic (0 <= offset, offset + length <= size) before the read; a member
//       past the end shows an empty value and covers no range.
//   (2) Per-request state (the union choice, the pointer dump count) starts afresh with each
//       DecodeStruct call; the decoder itself is immutable after construction, so one decoder
//       may serve several threads.
//   (3) Nesting of structures, arrays and unions, and chains of redefinitions, stop at
//       kMaxStructDepth; a structure already open on the current path is not entered again.
//   (4) Names from the data or the definitions are compared as literals; no query text is
//       ever built from them.
//   (5) Rows of an array stop at the end of the data; a request makes at most kMaxStructRows
//       rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tracelens/msgviews/struct_row.h"

namespace qn {

inline constexpr int kMaxStructDepth = 32;
// Rows of one request beyond the root: definitions come from outside, and structures that hold
// several members of another structure multiply at every level.
inline constexpr std::size_t kMaxStructRows = 200000;

// What the bytes of a request are.
enum class StructDataKind {
  kRaw,   // bytes of a record: pointer members show their value only
  kLive,  // a structure the signalling decoder built in this process: pointer members whose
          // definition has this build's pointer width are followed, and the bytes they point
          // at are shown (at most as many as remain of the data)
};

class StructXmlDecoder {
 public:
  // Indexes the structures, redefinitions and enumerations of `document` once (the lookups by
  // name then cost no query). A null document gives a decoder that knows no structure.
  explicit StructXmlDecoder(std::shared_ptr<const pugi::xml_document> document);

  // The rows of `data` decoded as the structure `name`: a root row of Type "struct " and Name
  // `name` covering "size" bytes, with one row per member below it. A name that only a
  // redefinition knows decodes the structure it stands for (the root keeps `name`).
  // nullopt when the structure is not defined, defined more than once, or `name` is
  // "unknown message".
  std::optional<StructRow> DecodeStruct(std::string_view name, std::span<const std::uint8_t> data,
                                        StructDataKind kind = StructDataKind::kRaw) const;

  // The enumerator name for the decimal text `value` of an enum member whose type is `type`
  // ("enum X" or a redefinition of it): the name of the first item whose value text equals
  // `value`, "Not Match in <type>" when none does, empty when the enumeration is unknown or
  // has no items.
  std::string EnumMemberName(std::string_view type, std::string_view value) const;

  bool HasDocument() const { return document_ != nullptr; }

 private:
  struct Request;

  // The one definition of structure `name`, following redefinitions of the name (to any depth
  // up to kMaxStructDepth, each name once); null when none or several.
  pugi::xml_node FindStruct(std::string_view name) const;
  // One level of redefinition: the type `type` stands for, without "struct "; `type` itself
  // when no redefinition names it.
  std::string_view ResolveRedefine(std::string_view type) const;

  // Hash of names that also looks up by string_view, so lookups allocate nothing.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const {
      return std::hash<std::string_view>{}(name);
    }
  };
  using NameIndex =
      std::unordered_map<std::string, std::vector<pugi::xml_node>, NameHash, std::equal_to<>>;

  std::shared_ptr<const pugi::xml_document> document_;
  // name -> every element of that name, in document order
  NameIndex structs_;
  NameIndex redefines_;
  NameIndex enums_;
};

// `type` without everything up to and including the first occurrence of `prefix`
// ("struct " or "enum "); unchanged when it holds none.
std::string_view StripTypePrefix(std::string_view type, std::string_view prefix);

}  // namespace qn
