// The file side of the application log: where a line goes and how it is written.
#pragma once

#include <string>

#include "jotline/jotline_test_hooks.h"

namespace qn {

// Appends one line, stamped with `clock`'s time (the system's local time when null), to its
// file (the path rule in jotline.h). Opens and closes the file for every line; a folder or
// file that cannot be made loses the line.
void AppendLogLine(const std::string& text, JotlineClock clock);

}  // namespace qn
