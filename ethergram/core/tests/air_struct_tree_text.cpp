/*
 * Renders a tree depth first, each parent before its children and siblings in stored order; the
 * root overload prints the root's name and starts its items at depth 1.
 */
#include "ethergram/core/tests/air_struct_tree_text.h"

namespace qn::ethergram::testing {

std::string TreeText(const AirStructNode& node, int depth) {
  // Depth 2 gives four blanks. Depth must not be negative, as the cast would wrap it to a huge
  // length.
  std::string text(static_cast<std::size_t>(depth) * 2, ' ');
  text += node.type + " " + node.name;
  if (node.kind == kLeaf) {
    text += " = \"" + node.value + "\"";
  } else if (node.kind != kBranch) {
    text += " <kind " + std::to_string(node.kind) + ">";
  }
  text += '\n';
  for (const AirStructNode& child : node.children) text += TreeText(child, depth + 1);
  return text;
}

std::string TreeText(const AirStructRoot& root) {
  std::string text = root.name + '\n';
  for (const AirStructNode& item : root.items) text += TreeText(item, 1);
  return text;
}

}  // namespace qn::ethergram::testing
