// The file side of the application log: where a line goes and how it is written.
#pragma once

#include <string>
#include <vector>

#include "jotline/jotline_test_hooks.h"

namespace qn {

// Appends lines in order, each stamped with `clock`'s time (the system's local time when null),
// to its file (the path rule in jotline.h). The COM number is read from the settings once per
// call; a file stays open while consecutive lines go to it. A folder or file that cannot be
// made loses its lines.
void AppendLogLines(const std::vector<std::string>& texts, JotlineClock clock);
void AppendLogLine(const std::string& text, JotlineClock clock);

}  // namespace qn
