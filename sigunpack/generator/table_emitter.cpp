#include "sigunpack/generator/table_emitter.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "sigunpack/asn_layout.h"

namespace sigunpack::gen {
namespace {

struct LowerError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Node;

struct NodeMember {
  std::string cname;  // C field name
  Node* type = nullptr;
  AsnRole role = kRoleMandatory;
  bool has_default = false;
  std::int32_t default_value = 0;  // ENUMERATED ordinal or INTEGER value
  Node* discarded = nullptr;       // a pruned member: the type decoded and dropped
};

// One lowered type: a definition of the tables (SEQUENCE, CHOICE, SEQUENCE OF, a list element)
// or a primitive described in place in its member's descriptor.
struct Node {
  AsnKind kind = kAsnNull;
  LayoutForm form = LayoutForm::kStatic;
  bool definition = false;
  std::string cname;  // struct name of a definition
  std::int64_t lower = 0, upper = 0;
  bool sized = false, size_extensible = false, range_extensible = false;
  bool extensible = false;  // SEQUENCE, CHOICE, ENUMERATED
  std::size_t enum_root = 0, enum_extension = 0;
  std::vector<NodeMember> members;  // root members, then additions / extension alternatives
  Node* element = nullptr;
  LayoutType input;
  TypeLayout layout;
  std::uint16_t index = 0;  // descriptor index of a definition
  // `ulSize` of a member of this type when it differs from the layout's size (see
  // SetMemberSizes).
  std::uint32_t member_size = 0;
};

bool Primitive(AsnKind k) { return k != kAsnSequence && k != kAsnChoice && k != kAsnSequenceOf; }

bool Constructed(TypeClass c) {
  return c == TypeClass::kSequence || c == TypeClass::kChoice || c == TypeClass::kSequenceOf;
}

std::string Identifier(const std::string& asn) {
  static const std::set<std::string> kReserved = {
      "auto",   "bool",     "break",    "case",    "char",   "class",    "const",  "default",
      "delete", "do",       "double",   "else",    "enum",   "extern",   "false",  "float",
      "for",    "friend",   "goto",     "if",      "inline", "int",      "long",   "new",
      "not",    "or",       "operator", "private", "public", "register", "return", "short",
      "signed", "sizeof",   "static",   "struct",  "switch", "this",     "true",   "typedef",
      "union",  "unsigned", "using",    "virtual", "void",   "volatile", "while",  "and"};
  std::string id = asn;
  std::replace(id.begin(), id.end(), '-', '_');
  return kReserved.count(id) ? id + "_" : id;
}

std::string StructName(const std::string& asn) {
  std::string s = "ST_" + Identifier(asn);
  std::transform(s.begin(), s.end(), s.begin(), [](char c) { return std::toupper(c); });
  return s;
}

class Lowerer {
 public:
  Lowerer(const Schema& schema, std::deque<Node>& nodes, std::vector<Node*>& definitions)
      : schema_(schema), nodes_(nodes), definitions_(definitions) {}

  Node* Root(const PduSpec& pdu) {
    pdu_ = pdu.number;
    form_ = pdu.static_form ? LayoutForm::kStatic : LayoutForm::kDynamic;
    const Module* m = schema_.FindModule(pdu.module);
    if (!m) throw LowerError(std::string("no module ") + pdu.module);
    Node* root = Named(*m, pdu.root);
    if (!root->definition) throw LowerError(std::string("root is not constructed: ") + pdu.root);
    return root;
  }

 private:
  std::string Suffix() const { return form_ == LayoutForm::kDynamic ? "_DYN" : ""; }

  Node* New(AsnKind kind) {
    Node& n = nodes_.emplace_back();
    n.kind = kind;
    n.form = form_;
    n.input.kind = kind;
    return &n;
  }

  Node* NewDefinition(AsnKind kind, const std::string& cname) {
    Node* n = New(kind);
    n->definition = true;
    n->cname = cname;
    definitions_.push_back(n);
    return n;
  }

  Node* Named(const Module& module, const std::string& name) {
    NamedType t = schema_.Resolve(module, name);
    if (!t.type) throw LowerError("unknown type " + name + " in " + module.name);
    if (!Constructed(t.type->cls)) return Fill(New(kAsnNull), *t.module, t.name, *t.type);
    const std::string key = Suffix() + "|" + t.module->name + "." + t.name;
    auto found = named_.find(key);
    if (found != named_.end()) return found->second;
    Node* n = NewDefinition(kAsnNull, StructName(t.name) + Suffix());
    named_[key] = n;
    return Fill(n, *t.module, t.name, *t.type);
  }

  // A type as it occurs in a member or as a list element; `cname` names an inline definition.
  Node* Occurrence(const Module& module, const std::string& context, const AsnType& t,
                   const std::string& cname) {
    if (t.cls == TypeClass::kReference) return Named(module, t.reference);
    Node* n = Constructed(t.cls) ? NewDefinition(kAsnNull, cname) : New(kAsnNull);
    return Fill(n, module, context, t);
  }

  std::int64_t Value(const Module& module, const Bound& b) {
    std::int64_t v = 0;
    if (!schema_.Value(module, b, v)) throw LowerError("unknown value " + b.name);
    return v;
  }

  void SetKind(Node* n, AsnKind kind) {
    n->kind = kind;
    n->input.kind = kind;
  }

  void SetSize(Node* n, const Module& module, const Constraint& c) {
    n->sized = c.size_lower.present();
    if (n->sized) {
      n->lower = Value(module, c.size_lower);
      n->upper = Value(module, c.size_upper);
    }
    n->size_extensible = c.size_extensible;
    n->input.sized = n->sized;
    n->input.lower = n->lower;
    n->input.upper = n->upper;
  }

  Node* Fill(Node* n, const Module& module, const std::string& context, const AsnType& t) {
    switch (t.cls) {
      case TypeClass::kBoolean:
        SetKind(n, kAsnBoolean);
        break;
      case TypeClass::kNull:
        SetKind(n, kAsnNull);
        break;
      case TypeClass::kInteger:
        FillInteger(n, module, t);
        break;
      case TypeClass::kEnumerated:
        SetKind(n, kAsnEnumerated);
        n->extensible = n->input.extensible = t.extensible;
        n->enum_root = t.enum_root_count;
        n->enum_extension = t.enum_names.size() - t.enum_root_count;
        break;
      case TypeClass::kBitString:
        SetKind(n, kAsnBitString);
        SetSize(n, module, t.constraint);
        break;
      case TypeClass::kOctetString:
        SetKind(n, kAsnOctetString);
        SetSize(n, module, t.constraint);
        break;
      case TypeClass::kUtcTime:
        SetKind(n, kAsnUtcTime);
        SetSize(n, module, t.constraint);
        break;
      case TypeClass::kVisibleString:
      case TypeClass::kIa5String:
        SetKind(n, kAsnVisibleString);
        SetSize(n, module, t.constraint);
        break;
      case TypeClass::kSequenceOf:
        SetKind(n, kAsnSequenceOf);
        SetSize(n, module, t.constraint);
        n->element = Element(module, context, *t.element, n->cname + "_ELEM");
        n->input.element = &n->element->input;
        break;
      case TypeClass::kSequence:
      case TypeClass::kChoice:
        SetKind(n, t.cls == TypeClass::kSequence ? kAsnSequence : kAsnChoice);
        FillComponents(n, module, context, t);
        break;
      case TypeClass::kReference:
        throw LowerError("unresolved reference " + t.reference);
    }
    return n;
  }

  // INTEGER: a negative lower bound is signed; a range past 32 bits (SIB16's timeInfoUTC-r11,
  // 0..549755813887) is stored as the fixed BIT STRING of the same PER bits, most significant
  // first.
  void FillInteger(Node* n, const Module& module, const AsnType& t) {
    if (!t.constraint.lower.present()) throw LowerError("unconstrained INTEGER");
    n->lower = n->input.lower = Value(module, t.constraint.lower);
    n->upper = n->input.upper = Value(module, t.constraint.upper);
    n->range_extensible = t.constraint.range_extensible;
    if (n->lower < 0) {
      SetKind(n, n->lower < INT32_MIN || n->upper > INT32_MAX ? kAsnInteger64 : kAsnInteger);
      return;
    }
    if (n->upper <= 0xFFFFFFFFll) {
      SetKind(n, kAsnUnsignedInteger);
      return;
    }
    if (n->lower != 0 || n->range_extensible) throw LowerError("wide INTEGER not from 0");
    int bits = 0;
    for (std::uint64_t range = static_cast<std::uint64_t>(n->upper); range; range >>= 1) ++bits;
    SetKind(n, kAsnBitString);
    n->sized = n->input.sized = true;
    n->lower = n->upper = n->input.lower = n->input.upper = bits;
  }

  Node* Element(const Module& module, const std::string& context, const AsnType& e,
                const std::string& cname) {
    if (e.cls == TypeClass::kReference) {
      NamedType t = schema_.Resolve(module, e.reference);
      if (t.type && !Constructed(t.type->cls)) {
        const std::string key = "element" + Suffix() + "|" + t.module->name + "." + t.name;
        auto found = named_.find(key);
        if (found != named_.end()) return found->second;
        Node* n = NewDefinition(kAsnNull, StructName(t.name) + Suffix());
        named_[key] = n;
        return Fill(n, *t.module, t.name, *t.type);
      }
      return Named(module, e.reference);
    }
    if (!Constructed(e.cls)) {
      Node* n = NewDefinition(kAsnNull, cname);
      return Fill(n, module, context, e);
    }
    return Occurrence(module, context, e, cname);
  }

  void FillComponents(Node* n, const Module& module, const std::string& context, const AsnType& t) {
    const bool choice = t.cls == TypeClass::kChoice;
    n->extensible = t.extensible;
    int group = 0;
    for (const Component& c : t.components) {
      NodeMember m;
      if (c.group) {
        if (GroupsDropped(pdu_, context)) continue;
        m.cname = "group" + std::to_string(++group);
        Node* g = NewDefinition(kAsnSequence, n->cname + "_GROUP" + std::to_string(group));
        for (const Component& gc : c.type->components)
          g->members.push_back(Member(module, context, g, gc, false));
        for (auto& gm : g->members) g->input.members.push_back({&gm.type->input, gm.role});
        m.type = g;
        m.role = kRoleExtensionAddition;
      } else {
        m = Member(module, context, n, c, choice);
      }
      n->members.push_back(m);
    }
    for (auto& m : n->members) n->input.members.push_back({&m.type->input, m.role});
  }

  NodeMember Member(const Module& module, const std::string& context, Node* parent,
                    const Component& c, bool choice) {
    NodeMember m;
    m.cname = Identifier(c.name);
    if (PrunedMember(pdu_, context, c.name, *c.type)) {
      m.type = New(kAsnNull);
      Node* full =
          Occurrence(module, context, *c.type, parent->cname + "_" + StructName(c.name).substr(3));
      if (full->definition) m.discarded = full;
    } else {
      m.type =
          Occurrence(module, context, *c.type, parent->cname + "_" + StructName(c.name).substr(3));
    }
    if (choice) {
      m.role = c.addition ? kRoleExtensionAlternative : kRoleMandatory;
    } else if (c.addition) {
      m.role = kRoleExtensionAddition;
    } else {
      m.role = c.presence == Component::kOptional  ? kRoleOptional
               : c.presence == Component::kDefault ? kRoleDefault
                                                   : kRoleMandatory;
    }
    if (c.presence == Component::kDefault) SetDefault(m, module, c);
    return m;
  }

  void SetDefault(NodeMember& m, const Module& module, const Component& c) {
    if (m.type->kind == kAsnUnsignedInteger || m.type->kind == kAsnInteger) {
      m.has_default = true;
      m.default_value = static_cast<std::int32_t>(std::stoll(c.default_value));
      return;
    }
    if (m.type->kind != kAsnEnumerated) return;  // other DEFAULTs leave the slot zero
    const AsnType* e = c.type.get();
    if (e->cls == TypeClass::kReference) e = schema_.Resolve(module, e->reference).type;
    auto at = std::find(e->enum_names.begin(), e->enum_names.end(), c.default_value);
    if (at == e->enum_names.end()) throw LowerError("unknown DEFAULT " + c.default_value);
    m.has_default = true;
    m.default_value = static_cast<std::int32_t>(at - e->enum_names.begin());
  }

  const Schema& schema_;
  std::deque<Node>& nodes_;
  std::vector<Node*>& definitions_;
  std::map<std::string, Node*> named_;
  int pdu_ = 0;
  LayoutForm form_ = LayoutForm::kStatic;
};

// Constraint records, each distinct record written once.
class RecordTable {
 public:
  std::uint16_t Add(const std::string& record) {
    auto [at, added] = index_.emplace(record, static_cast<std::uint16_t>(rows_.size()));
    if (added) rows_.push_back(record);
    return at->second;
  }
  std::string Write(const char* type, const char* name, const char* empty) const {
    std::ostringstream s;
    s << "constexpr " << type << " " << name << "[] = {\n";
    if (rows_.empty()) s << "    " << empty << ",\n";
    for (const auto& r : rows_) s << "    " << r << ",\n";
    s << "};\n";
    return s.str();
  }
  std::size_t size() const { return rows_.size(); }

 private:
  std::map<std::string, std::uint16_t> index_;
  std::vector<std::string> rows_;
};

std::string Record(std::initializer_list<std::int64_t> fields) {
  std::string r = "{";
  for (auto f : fields) r += (r.size() > 1 ? ", " : "") + std::to_string(f);
  return r + "}";
}

class Emitter {
 public:
  Emitter(const std::vector<Node*>& definitions) : definitions_(definitions) {}

  std::string Tables(const std::vector<std::pair<int, Node*>>& roots, std::size_t& descriptors) {
    std::uint32_t next = 0;
    for (Node* d : definitions_) {
      d->index = static_cast<std::uint16_t>(next);
      next += 1 + static_cast<std::uint32_t>(d->members.size()) +
              (d->extensible && !Primitive(d->kind) ? 1 : 0);
    }
    if (next >= kNoIndex) throw LowerError("too many descriptors");
    std::ostringstream types;
    for (Node* d : definitions_) {
      types << "    "
            << Descriptor(*d, kRoleType, Own(*d), kNoIndex, d->layout.size,
                          d->kind == kAsnSequenceOf ? d->layout.data_offset : 0,
                          !Primitive(d->kind) ? 0 : 1)
            << ",  // " << d->index << " " << d->cname << "\n";
      for (std::size_t i = 0; i < d->members.size(); ++i) {
        const NodeMember& m = d->members[i];
        if (d->extensible && !Primitive(d->kind) && FirstAfterMarker(*d, i))
          types << "    " << Marker(*d) << ",\n";
        types << "    " << MemberDescriptor(m, d->layout.member_offsets[i]) << ",  // " << m.cname
              << "\n";
      }
      if (d->extensible && !Primitive(d->kind) && !HasAfterMarker(*d))
        types << "    " << Marker(*d) << ",\n";
    }
    descriptors = next;
    std::ostringstream s;
    s << "constexpr AsnTypeDescriptor kTypes[] = {\n" << types.str() << "};\n";
    s << "static_assert(std::size(kTypes) == " << next << ");\n\n";
    s << unsigned_.Write("AsnIntRange", "kUnsignedRanges", "{0, 0, 0, 0}");
    s << signed_.Write("AsnIntRange", "kSignedRanges", "{0, 0, 0, 0}");
    s << "constexpr AsnInt64Range kUnsignedRanges64[] = {{0, 0, 0, 0}};\n";
    s << signed64_.Write("AsnInt64Range", "kSignedRanges64", "{0, 0, 0, 0}");
    s << int_defaults_.Write("AsnDefaultValue", "kIntegerDefaults", "{0, 0}");
    s << sequences_.Write("AsnSequenceInfo", "kSequences", "{0, 0, 0, 0}");
    s << sequence_ofs_.Write("AsnSizeInfo", "kSequenceOfs", "{0, 0, 0, 0, 0}");
    s << choices_.Write("AsnChoiceInfo", "kChoices", "{0, 0, 0, 0, 0, 0}");
    s << bit_strings_.Write("AsnBitStringInfo", "kBitStrings", "{0, 0, 0, 0, 0}");
    s << strings_.Write("AsnStringInfo", "kStrings", "{0, 0, 0, 0, 0}");
    s << enums_.Write("AsnEnumInfo", "kEnums", "{0, 0, 0, 0}");
    s << enum_defaults_.Write("AsnDefaultValue", "kEnumDefaults", "{0, 0}");
    s << "\nconst AsnModuleTables kModule = {\n"
         "    kTypes,          std::size(kTypes), kUnsignedRanges, kSignedRanges,\n"
         "    kUnsignedRanges64, kSignedRanges64, kIntegerDefaults, kSequences,\n"
         "    kSequenceOfs,    kChoices,          kBitStrings,     kStrings,\n"
         "    kEnums,          kEnumDefaults};\n\n";
    s << "\nconst AsnPduEntry kPdus[] = {\n";
    for (auto& [pdu, root] : roots)
      s << "    {" << pdu << ", " << root->index << ", "
        << (root->form == LayoutForm::kStatic ? "kLayoutStatic" : "0") << ", &kModule},\n";
    s << "    {kPduTableEnd, 0, 0, nullptr}};\n\n}  // namespace\n\n"
         "const AsnPduEntry* PerPduTable() { return kPdus; }\n";
    return s.str();
  }

 private:
  static bool FirstAfterMarker(const Node& d, std::size_t i) {
    auto after = [](AsnRole r) {
      return r == kRoleExtensionAddition || r == kRoleExtensionAlternative;
    };
    return after(d.members[i].role) && (i == 0 || !after(d.members[i - 1].role));
  }
  static bool HasAfterMarker(const Node& d) {
    for (std::size_t i = 0; i < d.members.size(); ++i)
      if (FirstAfterMarker(d, i)) return true;
    return false;
  }

  std::string Marker(const Node& d) {
    return Record({kAsnExtensionMarker, 0, 0, kRoleMarker, d.kind == kAsnChoice ? kNoIndex : 0,
                   kNoIndex, 0, 0});
  }

  static std::string Descriptor(const Node& n, AsnRole role, std::uint16_t sub, std::uint16_t def,
                                std::uint32_t size, std::uint32_t offset, int self_contained) {
    return Record(
        {n.kind, n.layout.by_pointer ? 1 : 0, self_contained, role, sub, def, size, offset});
  }

  std::string MemberDescriptor(const NodeMember& m, std::uint32_t offset) {
    const Node& t = *m.type;
    if (m.discarded)
      return Record({m.discarded->kind, kDiscardValue, 0, m.role, m.discarded->index, kNoIndex,
                     t.layout.size, offset});
    if (t.definition) return Descriptor(t, m.role, t.index, kNoIndex, t.layout.size, offset, 0);
    std::uint16_t def = kNoIndex;
    if (m.has_default) {
      const std::string r = Record({m.default_value, t.layout.size});
      def = t.kind == kAsnEnumerated ? enum_defaults_.Add(r) : int_defaults_.Add(r);
    }
    return Descriptor(t, m.role, Own(t), def, t.member_size ? t.member_size : t.layout.size, offset,
                      1);
  }

  // The constraint record of a primitive, or the SEQUENCE, CHOICE or SEQUENCE OF record of a
  // definition.
  std::uint16_t Own(const Node& n) {
    const TypeLayout& l = n.layout;
    switch (n.kind) {
      case kAsnBoolean:
      case kAsnNull:
        return kNoIndex;
      case kAsnUnsignedInteger:
      case kAsnInteger: {
        const std::int64_t flags = kRangeUsual | (n.range_extensible ? kRangeExtensible : 0);
        const std::string r = Record({flags, n.lower, n.upper, l.size});
        return n.kind == kAsnInteger ? signed_.Add(r) : unsigned_.Add(r);
      }
      case kAsnInteger64:
        return signed64_.Add("{" + std::to_string(kRangeUsual) + ", " +
                             std::to_string(static_cast<std::uint64_t>(n.lower)) + "ull, " +
                             std::to_string(static_cast<std::uint64_t>(n.upper)) + "ull, " +
                             std::to_string(l.size) + "}");
      case kAsnEnumerated:
        return enums_.Add(
            Record({n.extensible ? 1 : 0, l.size, static_cast<std::int64_t>(n.enum_root),
                    static_cast<std::int64_t>(n.enum_extension)}));
      case kAsnBitString: {
        const std::int64_t width = l.bit_form == 0 ? l.size : l.bit_form == 1 ? 0 : 4;
        return bit_strings_.Add(Record({SizeFlags(n) | (l.bit_form << kBitFormShift), SizeLower(n),
                                        SizeUpper(n), l.data_offset, width}));
      }
      case kAsnOctetString:
      case kAsnUtcTime:
      case kAsnVisibleString:
        return strings_.Add(
            Record({SizeFlags(n), SizeLower(n), SizeUpper(n), l.data_offset, l.count_width}));
      case kAsnSequence: {
        std::int64_t optional = 0, additions = 0;
        for (auto& m : n.members) {
          optional += m.role == kRoleOptional || m.role == kRoleDefault;
          additions += m.role == kRoleExtensionAddition;
        }
        return sequences_.Add(
            Record({n.extensible ? 1 : 0, additions ? 1 : 0, optional, additions}));
      }
      case kAsnChoice: {
        std::int64_t root = 0;
        for (auto& m : n.members) root += m.role == kRoleMandatory;
        return choices_.Add(Record(
            {n.extensible ? 1 : 0, 1, 0, root, root, static_cast<std::int64_t>(n.members.size())}));
      }
      case kAsnSequenceOf:
        return sequence_ofs_.Add(
            Record({SizeFlags(n), SizeLower(n), SizeUpper(n), n.element->index, l.count_width}));
      default:
        throw LowerError("no record for kind " + std::to_string(n.kind));
    }
  }
  static std::int64_t SizeFlags(const Node& n) {
    return (n.sized ? kSizeUsual : 0) | (n.size_extensible ? kSizeExtensible : 0);
  }
  static std::int64_t SizeLower(const Node& n) { return n.sized ? n.lower : 0; }
  static std::int64_t SizeUpper(const Node& n) { return n.sized ? n.upper : kNoUpperBound; }

  const std::vector<Node*>& definitions_;
  RecordTable unsigned_, signed_, signed64_, int_defaults_, sequences_, sequence_ofs_, choices_,
      bit_strings_, strings_, enums_, enum_defaults_;
};

// C declarations of the decoded structures, in the layout the tables describe.
class StructWriter {
 public:
  std::string Write(const std::vector<Node*>& definitions) {
    for (Node* d : definitions) Emit(d);
    return out_.str();
  }
  std::string Asserts() const { return asserts_.str(); }

 private:
  struct CType {
    std::string prefix, suffix;  // declaration: prefix name suffix
  };

  static std::string Uint(std::uint32_t bytes, bool is_signed = false) {
    return std::string(is_signed ? "int" : "uint") + std::to_string(8 * bytes) + "_t";
  }

  static CType CountAnd(const std::string& data) {
    return {"struct { uint32_t ulCnt; " + data + "; }", ""};
  }

  CType TypeOf(const Node& n) {
    if (n.definition) return {n.cname, ""};
    return PrimitiveType(n);
  }

  static CType PrimitiveType(const Node& n) {
    const TypeLayout& l = n.layout;
    const bool in_place = n.form == LayoutForm::kStatic && n.sized;
    switch (n.kind) {
      case kAsnUnsignedInteger:
      case kAsnEnumerated:
        return {Uint(l.size), ""};
      case kAsnInteger:
      case kAsnInteger64:
        return {Uint(l.size, true), ""};
      case kAsnBitString:
        if (l.bit_form == 0) return {Uint(l.size), ""};
        if (l.bit_form == 1) return {"uint8_t", "[" + std::to_string(l.size) + "]"};
        if (l.bit_form == 2)
          return CountAnd(Uint(ValueBytes(static_cast<std::uint32_t>(n.upper))) + " ulValue");
        return CountAnd(in_place ? "uint8_t aucData[" + std::to_string((n.upper + 7) / 8) + "]"
                                 : "uint8_t* pucData");
      case kAsnOctetString:
      case kAsnUtcTime:
      case kAsnVisibleString:
        if (n.sized && n.lower == n.upper) return {"uint8_t", "[" + std::to_string(l.size) + "]"};
        return CountAnd(in_place ? "uint8_t aucData[" + std::to_string(n.upper) + "]"
                                 : "uint8_t* pucData");
      default:  // BOOLEAN, NULL
        return {"uint8_t", ""};
    }
  }

  static std::string Declare(const CType& t, const std::string& name, bool pointer) {
    if (!pointer) return t.prefix + " " + name + t.suffix;
    if (!t.suffix.empty()) return t.prefix + " (*" + name + ")" + t.suffix;
    return t.prefix + "* " + name;
  }

  void Emit(Node* d) {
    if (!emitted_.insert(d).second) return;
    for (auto& m : d->members)
      if (m.type->definition) Emit(m.type);
    if (d->element) Emit(d->element);
    const std::string& name = d->cname;
    const TypeLayout& l = d->layout;
    asserts_ << "static_assert(sizeof(" << name << ") == " << l.size << ");\n";
    if (Primitive(d->kind)) {
      out_ << "typedef " << Declare(PrimitiveType(*d), name, false) << ";\n\n";
      return;
    }
    out_ << "typedef struct " << name << " {\n";
    if (d->kind == kAsnSequenceOf) {
      const std::string e = d->element->cname;
      if (d->sized && d->lower == d->upper && d->upper == 0) {
        out_ << "  uint8_t ucPlaceholder;\n";
      } else if (d->sized && d->lower == d->upper) {
        out_ << "  " << e << " aElem[" << d->upper << "];\n";
      } else {
        const bool in_place = d->form == LayoutForm::kStatic && d->sized;
        out_ << "  uint32_t ulCnt;\n  "
             << (in_place ? e + " aElem[" + std::to_string(d->upper) + "]" : e + "* pElem")
             << ";\n";
        asserts_ << "static_assert(offsetof(" << name << ", " << (in_place ? "aElem" : "pElem")
                 << ") == " << l.data_offset << ");\n";
      }
    } else if (d->members.empty()) {
      out_ << "  uint8_t ucPlaceholder;\n";
    } else if (d->kind == kAsnChoice) {
      out_ << "  uint8_t ucChoice;\n  union {\n";
      for (std::size_t i = 0; i < d->members.size(); ++i) Field(*d, i, "    ", "u.");
      out_ << "  } u;\n";
    } else {
      std::size_t flags = 0;
      for (auto& m : d->members) {
        if (m.role == kRoleOptional || m.role == kRoleDefault || m.role == kRoleExtensionAddition) {
          out_ << "  uint32_t OP_" << m.cname << " : 1;\n";
          ++flags;
        }
      }
      // The rest of the last presence word stays unused, so no member shares it.
      if (flags % 32) out_ << "  uint32_t : " << 32 - flags % 32 << ";\n";
      for (std::size_t i = 0; i < d->members.size(); ++i) Field(*d, i, "  ", "");
    }
    out_ << "} " << name << ";\n\n";
  }

  void Field(const Node& d, std::size_t i, const char* indent, const char* path) {
    const NodeMember& m = d.members[i];
    const bool may_move = d.kind == kAsnChoice || m.role == kRoleOptional ||
                          m.role == kRoleDefault || m.role == kRoleExtensionAddition;
    const bool pointer = d.form == LayoutForm::kDynamic && may_move && m.type->layout.by_pointer;
    out_ << indent << Declare(TypeOf(*m.type), m.cname, pointer) << ";\n";
    asserts_ << "static_assert(offsetof(" << d.cname << ", " << path << m.cname
             << ") == " << d.layout.member_offsets[i] << ");\n";
  }

  std::ostringstream out_, asserts_;
  std::set<const Node*> emitted_;
};

// Counts the content of the tables over the definitions that the layouts reach.
class FigureCounter {
 public:
  explicit FigureCounter(TableFigures& f) : f_(f) {}

  void Definition(const Node* d) {
    if (!seen_.insert(d).second) return;
    ++f_.definitions;
    ++f_.by_kind[d->kind];
    Record(*d);
    Bounds(*d);
    for (const NodeMember& m : d->members) {
      ++f_.members;
      ++f_.by_role[m.role];
      ++f_.by_kind[m.type->kind];
      if (m.type->definition) {
        Definition(m.type);
      } else {
        Record(*m.type);
        if (m.has_default)
          ++(m.type->kind == kAsnEnumerated ? f_.enum_defaults : f_.integer_defaults);
      }
    }
    if (d->extensible && !Primitive(d->kind)) {
      ++f_.members;
      ++f_.by_role[kRoleMarker];
      ++f_.by_kind[kAsnExtensionMarker];
    }
    if (d->element) Definition(d->element);
  }

  // Levels of constructed types (SEQUENCE, CHOICE, SEQUENCE OF) from `d` (level 1) down to the
  // deepest one; primitive members and primitive list elements add no level.
  std::size_t Nesting(const Node* d) {
    auto [at, added] = depth_.emplace(d, 1);
    if (!added) return at->second;
    std::size_t below = 0;
    for (const NodeMember& m : d->members)
      if (m.type->definition) below = std::max(below, Nesting(m.type));
    if (d->element && !Primitive(d->element->kind)) below = std::max(below, Nesting(d->element));
    return depth_[d] = 1 + below;
  }

 private:
  void Bounds(const Node& d) {
    f_.largest_size = std::max(f_.largest_size, d.layout.size);
    std::size_t presence = 0;
    for (const NodeMember& m : d.members)
      presence +=
          m.role == kRoleOptional || m.role == kRoleDefault || m.role == kRoleExtensionAddition;
    if (d.kind == kAsnSequence) {
      f_.max_presence_members = std::max(f_.max_presence_members, presence);
      f_.max_sequence_members = std::max(f_.max_sequence_members, d.members.size());
    }
    if (d.kind == kAsnChoice) f_.max_alternatives = std::max(f_.max_alternatives, d.members.size());
    if (d.kind == kAsnSequenceOf && d.sized)
      f_.max_list_upper = std::max(f_.max_list_upper, d.upper);
  }

  void Record(const Node& n) {
    if (n.kind == kAsnEnumerated) f_.max_enum_root = std::max(f_.max_enum_root, n.enum_root);
    if (n.kind == kAsnUnsignedInteger)
      f_.max_unsigned_upper = std::max(f_.max_unsigned_upper, n.upper);
    if (n.kind == kAsnInteger) {
      f_.min_signed_lower = std::min(f_.min_signed_lower, n.lower);
      f_.max_signed_upper = std::max(f_.max_signed_upper, n.upper);
    }
    switch (n.kind) {
      case kAsnUnsignedInteger:
        ++f_.unsigned_ranges;
        break;
      case kAsnInteger:
        ++f_.signed_ranges;
        break;
      case kAsnInteger64:
      case kAsnUnsignedInteger64:
        ++f_.ranges64;
        break;
      case kAsnEnumerated:
        ++f_.enums;
        f_.enums_extensible += n.extensible;
        break;
      case kAsnBitString:
        ++f_.bit_strings_by_form[n.layout.bit_form];
        break;
      case kAsnOctetString:
      case kAsnUtcTime:
      case kAsnVisibleString:
        ++(n.sized ? f_.strings_constrained : f_.strings_unconstrained);
        break;
      case kAsnSequence: {
        ++f_.sequences;
        f_.sequences_extensible += n.extensible;
        bool additions = false;
        for (const NodeMember& m : n.members) additions |= m.role == kRoleExtensionAddition;
        f_.sequences_with_additions += additions;
        break;
      }
      case kAsnChoice:
        ++f_.choices;
        f_.choices_extensible += n.extensible;
        break;
      case kAsnSequenceOf:
        ++f_.lists;
        ++(n.layout.count_width == 4 ? f_.lists_counted : f_.lists_fixed);
        break;
      default:  // BOOLEAN and NULL have no record
        break;
    }
  }

  TableFigures& f_;
  std::set<const Node*> seen_;
  std::map<const Node*, std::size_t> depth_;
};

// The structure names that the decoder interface reports for the PDUs.
constexpr const char* kCatalogueNames[] = {
    "ST_BCCH_BCH_MSG_NB", "ST_BCCH_DL_SCH_MSG_NB", "ST_PCCH_MSG_NB",
    "ST_DL_CCCH_MSG_NB",  "ST_DL_DCCH_MSG_NB",     "ST_UL_CCCH_MSG_NB",
    "ST_UL_DCCH_MSG_NB",  "ST_SC_MCCH_MSG_NB",     "UE_Capability_NB_Ext_r14_IEs",
    "ST_LPP_MSG",         "ST_LPP_MSG_DYN"};

// A character or octet string with a size range keeps, in the dynamic form, the size of its
// static layout (count and characters in place) as its member's `ulSize`: the block allocated
// for it when it is present is that large, and its first bytes hold the dynamic count and
// pointer. Only EPDU-Name (VisibleString (SIZE (1..32))) is such a string in these modules:
// 36 bytes, not 8 or 16.
void SetMemberSizes(std::deque<Node>& nodes, std::uint32_t pointer_width) {
  for (Node& n : nodes) {
    const bool string = n.kind == kAsnOctetString || n.kind == kAsnVisibleString;
    if (string && !n.definition && n.form == LayoutForm::kDynamic && n.sized && n.lower != n.upper)
      n.member_size = ComputeLayout(n.input, LayoutForm::kStatic, pointer_width).size;
  }
}

}  // namespace

std::string GeneratedBanner() {
  return "// Generated by sigunpack_gen from eutra-rrc-r14.asn, nbiot-rrc-r14.asn with "
         "nbiot-rrc-r14-v1480.diff, lpp-r14.asn (TS 36.331 and TS 36.355 V14.7.0); do not edit.\n";
}

bool GenerateSources(const Schema& schema, std::uint32_t pointer_width, GeneratedSources& out,
                     std::string& error) {
  try {
    std::deque<Node> nodes;
    std::vector<Node*> definitions;
    Lowerer lowerer(schema, nodes, definitions);
    std::vector<std::pair<int, Node*>> roots;
    for (const PduSpec& pdu : LibraryPdus()) roots.emplace_back(pdu.number, lowerer.Root(pdu));
    for (Node& n : nodes) n.layout = ComputeLayout(n.input, n.form, pointer_width);
    SetMemberSizes(nodes, pointer_width);
    out.roots.clear();
    for (auto& [pdu, root] : roots) out.roots.push_back({pdu, root->layout.size});
    out.definitions = definitions.size();
    out.figures = {};
    FigureCounter counter(out.figures);
    for (auto& [pdu, root] : roots) {
      counter.Definition(root);
      out.figures.nesting.push_back(counter.Nesting(root));
    }

    Emitter emitter(definitions);
    const std::string tables = emitter.Tables(roots, out.descriptors);
    StructWriter writer;
    std::string structs = writer.Write(definitions);

    std::ostringstream h;
    h << GeneratedBanner()
      << "// The C structures that the unaligned-PER decoder fills for PDUs 0-10, at pointer width "
      << pointer_width << ".\n#pragma once\n\n#include <stdint.h>\n\n"
      << structs;
    for (auto& [pdu, root] : roots)
      h << "typedef " << root->cname << " " << kCatalogueNames[pdu] << ";\n";
    out.structs = h.str();

    std::ostringstream t;
    t << GeneratedBanner()
      << "// Descriptor tables of the NB-IoT RRC and LPP PDUs 0-10 for the unaligned-PER engine.\n"
         "#include <cstddef>\n#include <iterator>\n\n#include \"sigunpack/per_module.h\"\n"
         "#include \"sigunpack/generated/per_structs.h\"\n\n"
         "static_assert(sizeof(void*) == "
      << pointer_width << ", \"tables generated for another pointer width\");\n"
      << writer.Asserts() << "\nnamespace sigunpack {\nnamespace {\n\n"
      << tables << "\n}  // namespace sigunpack\n";
    out.tables = t.str();
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace sigunpack::gen
