// A display tree as indented text, for comparing whole trees with golden text in tests.
// The root's name on the first line, then one line per node, two blanks deeper per level:
//   branch:  <type> <name>
//   leaf:    <type> <name> = "<value>"
//   other:   <type> <name> <kind N>     (a kind the viewer does not show)
// Every line ends with '\n'. The value is quoted, so trailing blanks and empty values show.
#pragma once

#include <string>

#include "ethergram/core/air_struct_tree.h"

namespace qn::ethergram::testing {

std::string TreeText(const AirStructRoot& root);
std::string TreeText(const AirStructNode& node, int depth = 0);

}  // namespace qn::ethergram::testing
