/*
 * Walks the command line in name and value pairs, looks each name up in the caller's two tables
 * and stores the value through the option's pointer. The first problem ends the walk, with options
 * read before it already stored; a repeated option keeps its last value.
 */
#include "testkit/program_args.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace qn::testkit {
namespace {

std::string ReadNumber(const NumberOption& option, std::string_view text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it can't use, so the end check is what refuses "96x",
  // read as 96. The target is written only after all checks, so a refused number leaves its
  // default.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      value < option.min || value > option.max) {
    return std::string(option.name) + " " + std::string(text) + ": not a whole number in " +
           std::to_string(option.min) + ".." + std::to_string(option.max);
  }
  *option.value = value;
  return {};
}

}  // namespace

std::string ParseOptions(int argc, char** argv, std::span<const NumberOption> numbers,
                         std::span<const TextOption> texts) {
  for (int i = 1; i < argc; i += 2) {
    const std::string_view arg = argv[i];
    const auto number = std::find_if(numbers.begin(), numbers.end(),
                                     [&](const NumberOption& o) { return arg == o.name; });
    const auto text = std::find_if(texts.begin(), texts.end(),
                                   [&](const TextOption& o) { return arg == o.name; });
    if (number == numbers.end() && text == texts.end())
      return "unknown argument " + std::string(arg);
    if (i + 1 >= argc) return std::string(arg) + " needs a value";
    // The next argument is taken as the value even if it looks like an option. Past the
    // unknown-name check, no text match means number is valid to dereference.
    if (text != texts.end()) {
      *text->value = argv[i + 1];
    } else if (std::string problem = ReadNumber(*number, argv[i + 1]); !problem.empty()) {
      return problem;
    }
  }
  return {};
}

bool AsksForHelp(int argc, char** argv) {
  return argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h");
}

}  // namespace qn::testkit
