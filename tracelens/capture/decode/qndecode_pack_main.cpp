// qndecode-pack: packs definition XML into a decode-library file ("qnDecode") that the viewer
// loads from DecodeLibrary/<release>/.
//
//   qndecode-pack [-k KEY] -o OUTPUT FULL.xml [MINI.xml]
//
// KEY is the scrambling key (0-255 in decimal or hex, default the viewer's default), read as the
// viewer reads its `DownInfo` DecodeScrambleKey; give the same value there. A MINI.xml makes the
// viewer run in mini mode. Each file must be well-formed XML holding definitions: an <xmlInfo> root
// with an <enum> in its <enumlist> or a <struct> in its <structList>. OUTPUT is replaced only by a
// complete file (written beside it, then renamed over it): a failed pack leaves what was there.
// Exits 0 on success (and for -h/--help), 1 on a read or write failure or a file that is not XML
// (with the parser's message) or holds no definitions, 2 on a usage error.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_bytes.h"
#include "tracelens/capture/decode/decode_library_file.h"

namespace {

constexpr char kUsage[] =
    "usage: qndecode-pack [-k KEY] -o OUTPUT FULL.xml [MINI.xml]\n"
    "Exit status:\n"
    "  0  OUTPUT was written, or -h/--help\n"
    "  1  a file could not be read or written, is not XML or holds no definitions\n"
    "  2  wrong arguments\n";

// What a definition file lacks for the viewer to read names from it; empty when it holds an
// enumeration or a structure.
std::string MissingDefinitions(const pugi::xml_document& document) {
  const pugi::xml_node root = document.document_element();
  if (std::string_view(root.name()) != "xmlInfo") {
    return std::string("its root element is <") + root.name() + ">, not <xmlInfo>";
  }
  if (root.select_node("enumlist//enum") || root.select_node("structList//struct")) return {};
  return "<xmlInfo> has no <enum> in an <enumlist> and no <struct> in a <structList>";
}

// False, with the reason on stderr, when `bytes` is not well-formed XML (the parser's message)
// or holds no definitions.
bool CheckDefinitions(const char* path, const std::vector<std::uint8_t>& bytes) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
  if (!parsed) {
    std::fprintf(stderr, "qndecode-pack: %s is not valid XML: %s at byte %lld\n", path,
                 parsed.description(), static_cast<long long>(parsed.offset));
    return false;
  }
  const std::string missing = MissingDefinitions(document);
  if (missing.empty()) return true;
  std::fprintf(stderr, "qndecode-pack: %s holds no definitions: %s\n", path, missing.c_str());
  return false;
}

// Replaces `output` with `file` in one step; false, with the reason on stderr, when it was not
// replaced (what was there stays). A file the user made read-only is not replaced either.
bool WriteOutput(const char* output, const std::vector<std::uint8_t>& file) {
  std::error_code error;
  if (access(output, F_OK) == 0 && access(output, W_OK) != 0) {
    error = std::error_code(errno, std::generic_category());
  } else {
    error = qn::ReplaceFileContent(
        output, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
  }
  if (!error) return true;
  std::fprintf(stderr, "qndecode-pack: cannot write %s: %s\n", output, error.message().c_str());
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
      const char* text = argv[++i];
      const auto value = qn::ParseNumberOrHex(text, qn::kDecodeScrambleKeyRange);
      if (!value) {
        std::fprintf(stderr, "qndecode-pack: -k %s %s\n", text,
                     qn::NumberOrHexRefusal(text, qn::kDecodeScrambleKeyRange).c_str());
        return 2;
      }
      key = static_cast<std::uint8_t>(*value);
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
    if (!CheckDefinitions(input, *bytes)) return 1;
    parts.push_back(std::move(*bytes));
  }
  std::optional<std::span<const std::uint8_t>> mini;
  if (parts.size() == 2) mini = parts[1];
  return WriteOutput(output, qn::PackDecodeLibrary(parts[0], mini, key)) ? 0 : 1;
}
