// The set of parsed modules with their imports resolved: type and value look-ups by name from
// the module that uses the name, and the per-PDU settings of the library's tables (root type,
// form, which LPP members a form replaces by NULL placeholders).
#pragma once

#include <string>
#include <vector>

#include "sigunpack/generator/asn1_model.h"

namespace sigunpack::gen {

// A named type as found: its defining module and definition.
struct NamedType {
  const Module* module = nullptr;
  std::string name;
  const AsnType* type = nullptr;
};

class Schema {
 public:
  void Add(Module module);
  const Module* FindModule(const std::string& name) const;

  // The assignment of `name` as seen from `module` (its own types, then its imports); null
  // type when unknown.
  NamedType Find(const Module& module, const std::string& name) const;
  // Follows plain aliases (X ::= Y) to the named type that defines the structure.
  NamedType Resolve(const Module& module, const std::string& name) const;
  // The value of a bound; false when a named bound is unknown.
  bool Value(const Module& module, const Bound& bound, std::int64_t& value) const;

 private:
  std::vector<Module> modules_;
};

struct PduSpec {
  int number;
  const char* module;
  const char* root;
  bool static_form;
};

// The library's PDUs 0-10.
const std::vector<PduSpec>& LibraryPdus();

// True when the PDU's form replaces the member `member` (of type `member_type`) of the named
// type `context` by a NULL placeholder.
bool PrunedMember(int pdu, const std::string& context, const std::string& member,
                  const AsnType& member_type);
// True when the PDU's form leaves out the extension addition groups of the named type.
bool GroupsDropped(int pdu, const std::string& context);

// Loads the modules from the folder that holds the 3GPP ASN.1 (with the local amendment of the
// NB-IoT module applied in memory). Returns false with a message on a read or parse failure.
bool LoadLibrarySchema(const std::string& folder, Schema& schema, std::string& error);

// The type definitions reachable from a PDU's root, counted the way the library's catalogue
// counts them: a named SEQUENCE, CHOICE or SEQUENCE OF once; an anonymous type once per
// occurrence; a named primitive once per member that uses it and once in all as a list element;
// aliases not at all; one SEQUENCE per extension addition group; pruned members one NULL each.
std::size_t CountTypesReached(const Schema& schema, const PduSpec& pdu);

}  // namespace sigunpack::gen
