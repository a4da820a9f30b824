// sigunpack_gen: writes the unaligned-PER descriptor tables and the C structures of the NB-IoT
// RRC and LPP PDUs from the 3GPP ASN.1, in one run.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "sigunpack/generator/table_emitter.h"

namespace {

// Goes to stdout when help is requested and to stderr when the arguments are wrong.
constexpr const char* kUsage =
    "usage: sigunpack_gen <asn1-folder> <output-folder>\n"
    "Reads eutra-rrc-r14.asn, nbiot-rrc-r14.asn (amended by nbiot-rrc-r14-v1480.diff) and\n"
    "lpp-r14.asn from <asn1-folder> and writes per_tables.cpp and per_structs.h into\n"
    "<output-folder>.\n"
    "Exit status:\n"
    "  0   the tables were written, or --help\n"
    "  1   the ASN.1 could not be read or generated from, or an output file not written\n"
    "  64  wrong arguments\n";

// Closing before the test flushes the buffer, so an error that appears only then, such as a full
// disk, is still reported. An existing file is overwritten.
bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out) return true;
  std::fprintf(stderr, "sigunpack_gen: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

// Loads, generates, then writes: no output file is opened until both sources exist in memory, so
// bad ASN.1 leaves earlier output as it was.
int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 64;
  }
  using namespace sigunpack::gen;
  Schema schema;
  std::string error;
  if (!LoadLibrarySchema(argv[1], schema, error)) {
    std::fprintf(stderr, "sigunpack_gen: %s\n", error.c_str());
    return 1;
  }
  GeneratedSources sources;
  // The 8 is the pointer width in bytes used for the layouts. The generated tables assert the same
  // sizeof(void*), so they compile only for 64-bit targets.
  if (!GenerateSources(schema, 8, sources, error)) {
    std::fprintf(stderr, "sigunpack_gen: %s\n", error.c_str());
    return 1;
  }
  const std::string folder = argv[2];
  // The tables are written first, and a failure there skips the header. If only the header fails,
  // the new tables remain on disk beside whatever header was there.
  if (!WriteText(folder + "/per_tables.cpp", sources.tables) ||
      !WriteText(folder + "/per_structs.h", sources.structs))
    return 1;
  std::printf("sigunpack_gen: %zu type definitions, %zu descriptors\n", sources.definitions,
              sources.descriptors);
  const TableFigures& f = sources.figures;
  // The by_role counts are indexed by AsnRole, so the labels in the format string must follow that
  // enum's numbering.
  std::printf(
      "reached by the layouts: %zu definitions, %zu members (%zu mandatory, %zu OPTIONAL, "
      "%zu DEFAULT, %zu markers, %zu extension alternatives, %zu additions)\n"
      "records: %zu unsigned and %zu signed ranges, %zu 64-bit; %zu SEQUENCE (%zu extensible, "
      "%zu with additions); %zu SEQUENCE OF (%zu fixed, %zu counted); %zu CHOICE (%zu "
      "extensible); BIT STRING forms %zu/%zu/%zu/%zu; strings %zu unconstrained, %zu "
      "constrained; %zu ENUMERATED (%zu extensible); defaults %zu INTEGER, %zu ENUMERATED\n",
      f.definitions, f.members, f.by_role[1], f.by_role[2], f.by_role[3], f.by_role[4],
      f.by_role[5], f.by_role[6], f.unsigned_ranges, f.signed_ranges, f.ranges64, f.sequences,
      f.sequences_extensible, f.sequences_with_additions, f.lists, f.lists_fixed, f.lists_counted,
      f.choices, f.choices_extensible, f.bit_strings_by_form[0], f.bit_strings_by_form[1],
      f.bit_strings_by_form[2], f.bit_strings_by_form[3], f.strings_unconstrained,
      f.strings_constrained, f.enums, f.enums_extensible, f.integer_defaults, f.enum_defaults);
  std::printf("kinds:");
  // Prints kind:count pairs and leaves out kinds that do not occur.
  for (std::size_t k = 0; k < std::size(f.by_kind); ++k)
    if (f.by_kind[k]) std::printf(" %zu:%zu", k, f.by_kind[k]);
  // The casts match %lld, since the 64-bit integer type may be long on some platforms.
  std::printf(
      "\nbounds: presence %zu, members %zu, alternatives %zu, enum root %zu, list %lld, "
      "unsigned ..%lld, signed %lld..%lld, largest %u; nesting",
      f.max_presence_members, f.max_sequence_members, f.max_alternatives, f.max_enum_root,
      (long long)f.max_list_upper, (long long)f.max_unsigned_upper, (long long)f.min_signed_lower,
      (long long)f.max_signed_upper, f.largest_size);
  // One depth per PDU, in the order of LibraryPdus.
  for (auto n : f.nesting) std::printf(" %zu", n);
  std::printf("\n");
  return 0;
}
