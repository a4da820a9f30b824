/*
 * Resolves names across the parsed ASN.1 modules and decides which parts of them each PDU uses.
 * LoadLibrarySchema reads, amends and parses the sources and adds each module to a Schema;
 * look-ups then start in the module that uses a name and follow its imports. Results point into
 * the stored modules, so loading has to be complete before they are kept. The pruning rules depend
 * on the PDU number from LibraryPdus, and TypeCounter applies them while it walks the types from a
 * root.
 */
#include "sigunpack/generator/asn1_schema.h"

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace sigunpack::gen {

// Growing the vector may move the modules, which invalidates Module pointers handed out earlier.
void Schema::Add(Module module) { modules_.push_back(std::move(module)); }

const Module* Schema::FindModule(const std::string& name) const {
  for (const auto& m : modules_)
    if (m.name == name) return &m;
  return nullptr;
}

// A module's own type hides an import of the same name. The search recurses into the source
// module, so a name which that module itself imports is found too, and the result names the module
// that really defines it.
NamedType Schema::Find(const Module& module, const std::string& name) const {
  auto own = module.types.find(name);
  if (own != module.types.end()) return {&module, name, own->second.get()};
  auto imp = module.imports.find(name);
  if (imp == module.imports.end()) return {};
  const Module* from = FindModule(imp->second);
  return from ? Find(*from, name) : NamedType{};
}

NamedType Schema::Resolve(const Module& module, const std::string& name) const {
  NamedType t = Find(module, name);
  // Each step continues from the module where the alias was found, because its target is named in
  // that scope. The limit of 16 steps ends a circular alias chain, in which case the result is
  // still a kReference.
  for (int depth = 0; t.type && t.type->cls == TypeClass::kReference && depth < 16; ++depth)
    t = Find(*t.module, t.type->reference);
  return t;
}

// Tries the literal number, then the module's own values, then the module the name is imported
// from. On false, the output is left untouched.
bool Schema::Value(const Module& module, const Bound& bound, std::int64_t& value) const {
  if (bound.number) {
    value = *bound.number;
    return true;
  }
  auto own = module.values.find(bound.name);
  if (own != module.values.end()) {
    value = own->second;
    return true;
  }
  auto imp = module.imports.find(bound.name);
  const Module* from = imp == module.imports.end() ? nullptr : FindModule(imp->second);
  return from && Value(*from, bound, value);
}

// Entries 9 and 10 share the root LPP-Message and differ in form; the pruning rules tell them
// apart by number, so renumbering here means changing IsLpp and PrunedMember as well.
const std::vector<PduSpec>& LibraryPdus() {
  static const std::vector<PduSpec> kPdus = {
      {0, "NBIOT-RRC-Definitions", "BCCH-BCH-Message-NB", true},
      {1, "NBIOT-RRC-Definitions", "BCCH-DL-SCH-Message-NB", false},
      {2, "NBIOT-RRC-Definitions", "PCCH-Message-NB", true},
      {3, "NBIOT-RRC-Definitions", "DL-CCCH-Message-NB", true},
      {4, "NBIOT-RRC-Definitions", "DL-DCCH-Message-NB", true},
      {5, "NBIOT-RRC-Definitions", "UL-CCCH-Message-NB", true},
      {6, "NBIOT-RRC-Definitions", "UL-DCCH-Message-NB", true},
      {7, "NBIOT-RRC-Definitions", "SC-MCCH-Message-NB", false},
      {8, "NBIOT-RRC-Definitions", "UE-Capability-NB-Ext-r14-IEs", true},
      {9, "LPP-PDU-Definitions", "LPP-Message", true},
      {10, "LPP-PDU-Definitions", "LPP-Message", false},
  };
  return kPdus;
}

namespace {

// The six LPP message bodies of Release 9 whose positioning-method members are pruned.
constexpr const char* kLppBodies[] = {
    "RequestCapabilities-r9-IEs",        "ProvideCapabilities-r9-IEs",
    "RequestAssistanceData-r9-IEs",      "ProvideAssistanceData-r9-IEs",
    "RequestLocationInformation-r9-IEs", "ProvideLocationInformation-r9-IEs"};

// The message alternatives of LPP-MessageBody that each form decodes.
constexpr const char* kStaticMessages[] = {"requestCapabilities", "requestLocationInformation",
                                           "abort", "error"};
constexpr const char* kDynamicMessages[] = {"provideCapabilities", "requestAssistanceData",
                                            "provideAssistanceData", "provideLocationInformation"};

bool IsLpp(int pdu) { return pdu == 9 || pdu == 10; }

template <std::size_t N>
bool Listed(const char* const (&list)[N], const std::string& name) {
  for (const char* n : list)
    if (name == n) return true;
  return false;
}

}  // namespace

// In LPP-MessageBody, PDU 9 prunes provideCapabilities and keeps abort, while PDU 10 does the
// reverse; an alternative in neither list stays in both. In the six message bodies the decision
// rests on the member's type name and is the same for both PDUs.
bool PrunedMember(int pdu, const std::string& context, const std::string& member,
                  const AsnType& member_type) {
  if (!IsLpp(pdu)) return false;
  if (context == "LPP-MessageBody") {
    bool kept_here = pdu == 9 ? Listed(kStaticMessages, member) : Listed(kDynamicMessages, member);
    bool message = Listed(kStaticMessages, member) || Listed(kDynamicMessages, member);
    return message && !kept_here;
  }
  // Only members that refer to a named type can be pruned, since the rules below match on that
  // name.
  if (!Listed(kLppBodies, context) || member_type.cls != TypeClass::kReference) return false;
  if (member_type.reference.rfind("A-GNSS-", 0) == 0) return true;
  return member_type.reference == "EPDU-Sequence" && context != "RequestAssistanceData-r9-IEs";
}

bool GroupsDropped(int pdu, const std::string& context) {
  return IsLpp(pdu) && Listed(kLppBodies, context);
}

namespace {

// Binary mode keeps the bytes as they are on platforms that translate line endings.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

}  // namespace

// The order of the sources does not matter for imports, which are resolved at look-up. The first
// failure stops loading, and modules added before it stay in the schema.
bool LoadLibrarySchema(const std::string& folder, Schema& schema, std::string& error) {
  struct Source {
    const char* file;
    const char* amendment;
  };
  static constexpr Source kSources[] = {{"eutra-rrc-r14.asn", nullptr},
                                        {"nbiot-rrc-r14.asn", "nbiot-rrc-r14-v1480.diff"},
                                        {"lpp-r14.asn", nullptr}};
  for (const Source& s : kSources) {
    std::string text;
    if (!ReadFile(folder + "/" + s.file, text)) {
      error = std::string("cannot read ") + folder + "/" + s.file;
      return false;
    }
    if (s.amendment) {
      std::string diff;
      if (!ReadFile(folder + "/" + s.amendment, diff)) {
        error = std::string("cannot read ") + folder + "/" + s.amendment;
        return false;
      }
      // The amendment must go in before parsing, as it works on source lines and not on the parsed
      // model.
      if (!ApplyUnifiedDiff(text, diff, error)) {
        error = std::string(s.amendment) + ": " + error;
        return false;
      }
    }
    ParseResult r = ParseModule(text);
    if (!r.module) {
      error = std::string(s.file) + ": " + r.error;
      return false;
    }
    schema.Add(std::move(*r.module));
  }
  return true;
}

namespace {

bool IsConstructed(TypeClass c) {
  return c == TypeClass::kSequence || c == TypeClass::kChoice || c == TypeClass::kSequenceOf;
}

// Holds the running count and the set of names already visited, so one object serves one count
// from one root.
class TypeCounter {
 public:
  TypeCounter(const Schema& schema, int pdu) : schema_(schema), pdu_(pdu) {}

  std::size_t CountRoot(const Module& module, const std::string& root) {
    Named(module, root);
    return count_;
  }

 private:
  // A named type reached through a member or as a root.
  void Named(const Module& module, const std::string& name) {
    NamedType t = schema_.Resolve(module, name);
    if (!t.type) return;
    // Returning before the seen_ check makes a named primitive count again for each member that
    // uses it.
    if (!IsConstructed(t.type->cls)) {
      ++count_;
      return;
    }
    // The name is recorded before its content is walked, which ends the recursion for types that
    // contain themselves. The module name is in the key because two modules may define the same
    // type name.
    if (!seen_.insert(t.module->name + "." + t.name).second) return;
    ++count_;
    Inside(*t.module, t.name, *t.type);
  }

  void Member(const Module& module, const std::string& context, const Component& c) {
    if (PrunedMember(pdu_, context, c.name, *c.type)) {
      ++count_;  // the NULL placeholder
      return;
    }
    Occurrence(module, context, *c.type);
  }

  // An anonymous type passes on the context of the named type around it, so the pruning rules
  // still see that name at deeper levels.
  void Occurrence(const Module& module, const std::string& context, const AsnType& t) {
    if (t.cls == TypeClass::kReference) {
      Named(module, t.reference);
      return;
    }
    ++count_;
    Inside(module, context, t);
  }

  void Inside(const Module& module, const std::string& context, const AsnType& t) {
    if (t.cls == TypeClass::kSequenceOf) {
      const AsnType& e = *t.element;
      if (e.cls == TypeClass::kReference) {
        NamedType n = schema_.Resolve(module, e.reference);
        if (n.type && !IsConstructed(n.type->cls)) {
          // The "element " prefix keeps these keys apart from those of constructed types; a second
          // list of the same primitive adds nothing.
          if (seen_.insert("element " + n.module->name + "." + n.name).second) ++count_;
          return;
        }
      }
      Occurrence(module, context, e);
      return;
    }
    for (const Component& c : t.components) {
      if (c.group) {
        // Skips the group's own SEQUENCE and all of its members.
        if (GroupsDropped(pdu_, context)) continue;
        ++count_;
        for (const Component& g : c.type->components) Member(module, context, g);
      } else {
        Member(module, context, c);
      }
    }
  }

  const Schema& schema_;
  int pdu_;
  std::size_t count_ = 0;
  std::set<std::string> seen_;
};

}  // namespace

// A module or root that is not in the schema gives 0, not an error.
std::size_t CountTypesReached(const Schema& schema, const PduSpec& pdu) {
  const Module* m = schema.FindModule(pdu.module);
  if (!m) return 0;
  return TypeCounter(schema, pdu.number).CountRoot(*m, pdu.root);
}

}  // namespace sigunpack::gen
