// The command line of a windowed program that takes no options: "--help" (or "-h") prints the
// usage, with the exit statuses, and ends with 0; any other argument is refused with the usage
// on stderr and status 2; no argument lets the program start its window.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

namespace qn {

// `purpose` is one line saying what the program does; `also_status_2`, when not empty, what
// else ends the program with status 2 (", or ..."). Returns the exit status when the program
// should end at once, std::nullopt when it should go on.
std::optional<int> AnswerBareCommandLine(int argc, const char* const* argv, std::string_view name,
                                         std::string_view purpose, std::ostream& out,
                                         std::ostream& err, std::string_view also_status_2 = {});

}  // namespace qn
