// From the parsed modules to the engine's descriptor tables and the C structures that the
// decoder fills: one definition per (type, form) pair reached from the library's PDUs, laid out
// with the layout calculator, written as C++ source in one run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sigunpack/generator/asn1_schema.h"

namespace sigunpack::gen {

struct RootLayout {
  int pdu;
  std::uint32_t size;  // C size of the root at the requested pointer width
};

// Counts of the tables' content, over the types that the PDUs' layouts reach (the full types
// behind pruned members, which are decoded and discarded, are left out). A record is counted
// per descriptor that needs one, before identical records are shared.
struct TableFigures {
  std::size_t definitions = 0, members = 0;
  std::size_t by_role[7] = {};  // members by role (index 1-6)
  std::size_t unsigned_ranges = 0, signed_ranges = 0, ranges64 = 0;
  std::size_t sequences = 0, sequences_extensible = 0, sequences_with_additions = 0;
  std::size_t lists = 0, lists_fixed = 0, lists_counted = 0;
  std::size_t choices = 0, choices_extensible = 0;
  std::size_t bit_strings_by_form[4] = {};
  std::size_t strings_unconstrained = 0, strings_constrained = 0;
  std::size_t enums = 0, enums_extensible = 0;
  std::size_t integer_defaults = 0, enum_defaults = 0;
  std::size_t by_kind[18] = {};  // descriptors by kind
  // Bounds
  std::size_t max_presence_members = 0;  // OPTIONAL, DEFAULT and additions of one SEQUENCE
  std::size_t max_sequence_members = 0;  // without the marker
  std::size_t max_alternatives = 0;
  std::size_t max_enum_root = 0;
  std::int64_t max_list_upper = 0;
  std::int64_t max_unsigned_upper = 0, min_signed_lower = 0, max_signed_upper = 0;
  std::uint32_t largest_size = 0;
  std::vector<std::size_t> nesting;  // per PDU: levels of constructed types, root = 1
};

struct GeneratedSources {
  std::string tables;   // per_tables.cpp
  std::string structs;  // per_structs.h
  std::vector<RootLayout> roots;
  std::size_t definitions = 0;
  std::size_t descriptors = 0;
  TableFigures figures;
};

// The first line of every generated file.
std::string GeneratedBanner();

// Lowers and lays out every PDU of LibraryPdus() at `pointer_width` (the structures and tables
// are written for the native width of 8; other widths serve the size figures). False with a
// message when a type cannot be lowered.
bool GenerateSources(const Schema& schema, std::uint32_t pointer_width, GeneratedSources& out,
                     std::string& error);

}  // namespace sigunpack::gen
