/*
 * Decides from the argument count and the first argument whether the program goes on, writing one
 * usage text to `out` on request or to `err` after a refusal.
 */
#include "platform/bare_command_line.h"

namespace qn {
namespace {

void PrintUsage(std::ostream& to, std::string_view name, std::string_view purpose,
                std::string_view also_status_2) {
  to << "usage: " << name << " [--help]\n" << purpose << "\nIt takes no arguments.\n"
     << "Exit status:\n"
     << "  0  the window was closed, or --help\n"
     << "  2  an unknown argument" << also_status_2 << "\n";
}

}  // namespace

std::optional<int> AnswerBareCommandLine(int argc, const char* const* argv, std::string_view name,
                                         std::string_view purpose, std::ostream& out,
                                         std::ostream& err, std::string_view also_status_2) {
  if (argc < 2) return std::nullopt;
  const std::string_view first = argv[1];
  // Help must stand alone: with "--help x" argc is 3, so '--help' itself is reported as unknown
  // and the status is 2.
  if (argc == 2 && (first == "--help" || first == "-h")) {
    PrintUsage(out, name, purpose, also_status_2);
    return 0;
  }
  err << name << ": unknown argument '" << first << "'\n";
  PrintUsage(err, name, purpose, also_status_2);
  return 2;
}

}  // namespace qn
