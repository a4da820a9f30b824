#include "platform/bare_command_line.h"

namespace qn {
namespace {

void PrintUsage(std::ostream& to, std::string_view name, std::string_view purpose) {
  to << "usage: " << name << " [--help]\n" << purpose << "\nIt takes no arguments.\n";
}

}  // namespace

std::optional<int> AnswerBareCommandLine(int argc, const char* const* argv, std::string_view name,
                                         std::string_view purpose, std::ostream& out,
                                         std::ostream& err) {
  if (argc < 2) return std::nullopt;
  const std::string_view first = argv[1];
  if (argc == 2 && (first == "--help" || first == "-h")) {
    PrintUsage(out, name, purpose);
    return 0;
  }
  err << name << ": unknown argument '" << first << "'\n";
  PrintUsage(err, name, purpose);
  return 2;
}

}  // namespace qn
