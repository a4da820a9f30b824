// sigunpack_gen: writes the unaligned-PER descriptor tables and the C structures of the NB-IoT
// RRC and LPP PDUs from the 3GPP ASN.1, in one run.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "sigunpack/generator/table_emitter.h"

namespace {

constexpr const char* kUsage =
    "usage: sigunpack_gen <asn1-folder> <output-folder>\n"
    "Reads eutra-rrc-r14.asn, nbiot-rrc-r14.asn (amended by nbiot-rrc-r14-v1480.diff) and\n"
    "lpp-r14.asn from <asn1-folder> and writes per_tables.cpp and per_structs.h into\n"
    "<output-folder>.\n";

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out) return true;
  std::fprintf(stderr, "sigunpack_gen: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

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
  if (!GenerateSources(schema, 8, sources, error)) {
    std::fprintf(stderr, "sigunpack_gen: %s\n", error.c_str());
    return 1;
  }
  const std::string folder = argv[2];
  if (!WriteText(folder + "/per_tables.cpp", sources.tables) ||
      !WriteText(folder + "/per_structs.h", sources.structs))
    return 1;
  std::printf("sigunpack_gen: %zu type definitions, %zu descriptors\n", sources.definitions,
              sources.descriptors);
  return 0;
}
