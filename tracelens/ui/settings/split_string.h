// SplitString: cuts a text into its non-empty, trimmed parts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qn {

// Empties `parts`, then appends every piece of `text` between occurrences of `separator`
// (one character, written into the UTF-8 text as such), trimmed of blanks at both ends and kept
// only when not empty. Returns the number of parts: "a,,b," at ',' gives "a" and "b".
int SplitString(std::string_view text, char32_t separator, std::vector<std::string>& parts);

}  // namespace qn
