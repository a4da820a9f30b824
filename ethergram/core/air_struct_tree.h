// The display tree of one decoded signalling structure: a root holding the structure's name
// and its top-level nodes, each node a type text, a name text, a value text, a kind and its
// children. Texts are UTF-8. The tree is a tree of values: copying a node copies its whole
// subtree, and destroying the root destroys everything. The viewer constructs the root empty,
// Ethergram fills it, the viewer shows it and destroys it; both sides share one libstdc++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qn::ethergram {

// A leaf shows type, name and value; a branch shows type and name, with its children below.
inline constexpr int kLeaf = 1;
inline constexpr int kBranch = 0;

struct AirStructNode {
  // Value given as text; a branch takes the empty value and kBranch.
  AirStructNode(std::string_view type_text, std::string_view name_text, std::string_view value_text,
                int node_kind)
      : type(type_text), name(name_text), value(value_text), kind(node_kind) {}
  // Value given as a number: an unsigned member shows unsigned ("%u"), so 0xFFFFFFFF shows
  // 4294967295; a signed member, sign-extended to 32 bits, shows signed ("%d").
  AirStructNode(std::string_view type_text, std::string_view name_text, const std::uint32_t* number,
                int node_kind)
      : AirStructNode(type_text, name_text, std::to_string(*number), node_kind) {}
  AirStructNode(std::string_view type_text, std::string_view name_text, const std::int32_t* number,
                int node_kind)
      : AirStructNode(type_text, name_text, std::to_string(*number), node_kind) {}

  std::string type;
  std::string name;
  std::string value;  // empty for a branch
  int kind;
  std::vector<AirStructNode> children;  // in member order; empty for a leaf
};

struct AirStructRoot {
  std::string name;                  // the structure name the tree answers to
  std::vector<AirStructNode> items;  // the top-level members, in member order
};

}  // namespace qn::ethergram
