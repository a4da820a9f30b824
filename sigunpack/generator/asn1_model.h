// The parsed form of the ASN.1 modules that the table generator reads: types with their
// PER-visible constraints, components with presence and extension placement, and the value
// assignments (named bounds such as maxPageRec). Only the subset that the RRC and LPP modules
// use is modelled: no tags, no parameterisation, no information objects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sigunpack::gen {

enum class TypeClass {
  kBoolean,
  kNull,
  kInteger,
  kEnumerated,
  kBitString,
  kOctetString,
  kVisibleString,
  kUtcTime,
  kIa5String,
  kSequence,
  kChoice,
  kSequenceOf,
  kReference,  // a type named elsewhere
};

// A bound as written: a number or the name of an INTEGER value assignment.
struct Bound {
  std::optional<std::int64_t> number;
  std::string name;
  bool present() const { return number.has_value() || !name.empty(); }
};

// The PER-visible part of a constraint.
struct Constraint {
  Bound lower, upper;  // value range (upper = lower for a single value)
  bool range_extensible = false;
  Bound size_lower, size_upper;  // SIZE
  bool size_extensible = false;
  std::string containing;  // OCTET STRING (CONTAINING X): not followed by the decoder
};

struct AsnType;

struct Component {
  std::string name;
  std::shared_ptr<AsnType> type;
  enum Presence { kMandatory, kOptional, kDefault } presence = kMandatory;
  std::string default_value;  // as written (a number or an identifier)
  bool addition = false;      // after the extension marker
  bool group = false;         // an extension addition group; `type` is a SEQUENCE of its members
};

struct AsnType {
  TypeClass cls = TypeClass::kNull;
  std::string reference;  // kReference: the type's name
  Constraint constraint;
  // SEQUENCE and CHOICE
  std::vector<Component> components;
  bool extensible = false;
  // ENUMERATED: root values, then extension values
  std::vector<std::string> enum_names;
  std::size_t enum_root_count = 0;
  // SEQUENCE OF
  std::shared_ptr<AsnType> element;
};

struct Module {
  std::string name;
  std::map<std::string, std::shared_ptr<AsnType>> types;  // type assignments
  std::vector<std::string> type_order;                    // in source order
  std::map<std::string, std::int64_t> values;             // INTEGER value assignments
  std::map<std::string, std::string> imports;             // name -> source module
};

struct ParseResult {
  std::optional<Module> module;
  std::string error;  // "line N: ..." when module is empty
};

// Parses one module of ASN.1 text.
ParseResult ParseModule(const std::string& text);

// Applies a unified diff (hunks of context, "-" and "+" lines) to `text`. Returns false with a
// message when a hunk does not match.
bool ApplyUnifiedDiff(std::string& text, const std::string& diff, std::string& error);

}  // namespace sigunpack::gen
