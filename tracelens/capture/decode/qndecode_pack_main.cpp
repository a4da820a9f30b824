// qndecode-pack: packs definition XML into a decode-library file ("qnDecode") that the viewer
// loads from DecodeLibrary/<release>/.
//
//   qndecode-pack [-k KEY] -o OUTPUT FULL.xml [MINI.xml]
//
// KEY is the scrambling key (0-255, default the viewer's default); give the same value as the
// viewer's `DownInfo` DecodeScrambleKey. A MINI.xml makes the viewer run in mini mode.
// Each file must be well-formed XML. Exits 0 on success (and for -h/--help), 1 on a read or
// write failure or a file that is not XML (with the parser's message), 2 on a usage error.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/file_bytes.h"
#include "tracelens/capture/decode/decode_library_file.h"

namespace {

constexpr char kUsage[] = "usage: qndecode-pack [-k KEY] -o OUTPUT FULL.xml [MINI.xml]\n";

bool ParseKey(const char* text, std::uint8_t& key) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 0);
  if (end == text || *end != '\0' || value < 0 || value > 255) return false;
  key = std::uint8_t(value);
  return true;
}

// False, with the parser's message on stderr, when `bytes` is not well-formed XML.
bool CheckXml(const char* path, const std::vector<std::uint8_t>& bytes) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
  if (parsed) return true;
  std::fprintf(stderr, "qndecode-pack: %s is not valid XML: %s at byte %lld\n", path,
               parsed.description(), static_cast<long long>(parsed.offset));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint8_t key = qn::kDefaultDecodeScrambleKey;
  const char* output = nullptr;
  std::vector<const char*> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "-k" && i + 1 < argc) {
      if (!ParseKey(argv[++i], key)) {
        std::fprintf(stderr, "qndecode-pack: key must be 0-255: %s\n", argv[i]);
        return 2;
      }
    } else if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (!arg.empty() && arg[0] != '-') {
      inputs.push_back(argv[i]);
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (!output || inputs.empty() || inputs.size() > 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::vector<std::vector<std::uint8_t>> parts;
  for (const char* input : inputs) {
    auto bytes = qn::ReadFileBytes(input);
    if (!bytes) {
      std::fprintf(stderr, "qndecode-pack: cannot read %s\n", input);
      return 1;
    }
    if (!CheckXml(input, *bytes)) return 1;
    parts.push_back(std::move(*bytes));
  }
  std::optional<std::span<const std::uint8_t>> mini;
  if (parts.size() == 2) mini = parts[1];
  const auto file = qn::PackDecodeLibrary(parts[0], mini, key);

  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "qndecode-pack: cannot write %s\n", output);
    std::error_code ec;
    std::filesystem::remove(output, ec);
    return 1;
  }
  return 0;
}
