/*
 * Translates between a tree of check boxes and the bits of a filter file. ForEachCoveredItem alone
 * decides which byte and bit belong to an item; ApplyImage reads through it and CollectImage
 * writes through it, so the two directions cannot drift apart. The expected order is to load an
 * image, build the tree, apply the image, toggle nodes, collect into that same image and save it.
 * Collecting into the loaded image is what preserves bits that have no item, and one FilterLayout
 * must serve both directions.
 */
#include "tracelens/ui/tools/device_log_filter.h"

#include <fstream>
#include <set>

#include "platform/file_bytes.h"
#include "tracelens/capture/decode/decode_dict.h"
#include "tracelens/capture/decode/enum_xml_parser.h"

namespace qn {
namespace {

// Nodes live behind unique_ptr, so the returned reference and the children's parent pointers stay
// valid when the vector of children grows.
FilterNode& AddChild(FilterNode& parent, std::string name, int value) {
  auto node = std::make_unique<FilterNode>();
  node->name = std::move(name);
  node->value = value;
  node->parent = &parent;
  parent.children.push_back(std::move(node));
  return *parent.children.back();
}

// A byte past the end of the image reads as an unset bit, and SetBit ignores such a byte, so a
// short image is never overrun.
bool Bit(const std::vector<std::uint8_t>& image, std::size_t byte, int bit) {
  return byte < image.size() && (image[byte] >> bit & 1);
}

void SetBit(std::vector<std::uint8_t>& image, std::size_t byte, int bit, bool on) {
  if (byte >= image.size()) return;
  if (on)
    image[byte] |= static_cast<std::uint8_t>(1 << bit);
  else
    image[byte] &= static_cast<std::uint8_t>(~(1 << bit));
}

// Calls visit(item, byte, bit) for every item the file covers, in file order.
template <typename Node, typename Visit>
void ForEachCoveredItem(Node& string, Node& primitive, Node& protocol, const FilterLayout& layout,
                        Visit visit) {
  // String items are placed by position, not by value: the i-th module owns byte i and its j-th
  // level bit j.
  for (int i = 0; i < layout.string_modules && i < static_cast<int>(string.children.size()); ++i) {
    auto& module = *string.children[i];
    for (int j = 0; j < kFilterLevels && j < static_cast<int>(module.children.size()); ++j) {
      visit(*module.children[j], static_cast<std::size_t>(i), j);
    }
  }
  for (int i = 0; i < kFilterPrimitiveModules && i < static_cast<int>(primitive.children.size());
       ++i) {
    for (auto& item : primitive.children[i]->children) {
      int p = item->value;
      // Stopping is enough because the children were added from a std::map in rising value order.
      // Negative values come first in that order, so they are skipped rather than ending the loop.
      if (p > kFilterMaxPrimitive) break;
      if (p < 0) continue;
      // With primitive_offset 18, primitive 13 of module 2 lands in byte 18 + 12 * 2 + 13 / 8 =
      // 43, bit 13 % 8 = 5.
      visit(*item,
            static_cast<std::size_t>(layout.primitive_offset + kFilterPrimitiveBlock * i + p / 8),
            p % 8);
    }
  }
  for (int k = 0; k < static_cast<int>(protocol.children.size()); ++k) {
    visit(*protocol.children[k], static_cast<std::size_t>(layout.protocol_offset), k);
  }
}

void SetSubtree(FilterNode& node, bool checked) {
  node.checked = checked;
  for (auto& child : node.children) SetSubtree(*child, checked);
}

}  // namespace

FilterLayout FilterLayoutFor(int release_selector) {
  // The sizes follow from the offsets: 18 + 20 * 12 = 258 here and 17 + 20 * 12 = 257 below.
  if (release_selector != 0) return {258, 17, 17, 18};
  return {257, 16, 16, 17};
}

std::vector<std::uint8_t> LoadFilterImage(const std::filesystem::path& file, int release_selector) {
  auto bytes = ReadFilterConfig(file, release_selector);
  if (bytes) return *bytes;
  // With all bits set, every covered item starts out checked.
  return std::vector<std::uint8_t>(FilterLayoutFor(release_selector).size, 0xFF);
}

std::optional<std::vector<std::uint8_t>> ReadFilterConfig(const std::filesystem::path& file,
                                                          int release_selector) {
  auto bytes = ReadFileBytes(file);
  if (!bytes || bytes->size() != static_cast<std::size_t>(FilterLayoutFor(release_selector).size))
    return std::nullopt;
  return bytes;
}

bool SaveFilterImage(const std::filesystem::path& file, const std::vector<std::uint8_t>& image) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()),
            static_cast<std::streamsize>(image.size()));
  // Closing flushes the buffered bytes, so the state is tested afterwards to catch a write that
  // fails only then. A failed open also ends up as false.
  out.close();
  return out.good();
}

FilterTreeSource FilterTreeSourceFrom(const CDecodeDict& dict, const CEnumXmlParser& enums) {
  FilterTreeSource source;
  for (const auto& [value, name] : dict.SrcNames()) source.string_modules.push_back(name);
  for (const auto& [value, name] : dict.LevNames()) source.levels.push_back(name);
  std::map<int, std::string> modules;
  enums.GetEnumMap(&modules, "QN_NBLOT_MODULE_E");
  for (const auto& [value, name] : modules) {
    FilterPrimitiveModule module{value, name, {}};
    // The primitives of a module come from the enum named after it: module "X" looks up "X_E".
    enums.GetEnumMap(&module.primitives, name + "_E");
    source.primitive_modules.push_back(std::move(module));
  }
  return source;
}

FilterTree::FilterTree(const FilterTreeSource& source) {
  // CollectImage and the accessors find the roots by index, so this order is fixed.
  for (const char* root : {"String", "Primitive", "Protocol"}) {
    roots_.push_back(std::make_unique<FilterNode>());
    roots_.back()->name = root;
  }
  for (const std::string& name : source.string_modules) {
    // The value 0 is a filler; the position among the modules selects the byte.
    FilterNode& module = AddChild(String(), name, 0);
    for (std::size_t j = 0; j < source.levels.size(); ++j)
      AddChild(module, source.levels[j], static_cast<int>(j));
  }
  for (const FilterPrimitiveModule& m : source.primitive_modules) {
    FilterNode& module = AddChild(Primitive(), m.name, m.value);
    for (const auto& [value, name] : m.primitives) AddChild(module, name, value);
  }
  for (int k = 0; k < 3; ++k) AddChild(Protocol(), kFilterProtocols[k], k);
}

void FilterTree::ApplyImage(const std::vector<std::uint8_t>& image, const FilterLayout& layout) {
  // Items the file does not cover (values above 95, modules past the last block) show unchecked;
  // a parent follows only the children the file covers.
  for (auto& root : roots_) SetSubtree(*root, false);
  // Remembers which items had a bit, since an item without one is unchecked too and must not clear
  // its module.
  std::set<const FilterNode*> covered;
  ForEachCoveredItem(String(), Primitive(), Protocol(), layout,
                     [&](FilterNode& item, std::size_t byte, int bit) {
                       item.checked = Bit(image, byte, bit);
                       covered.insert(&item);
                     });
  const int module_limits[] = {layout.string_modules, kFilterPrimitiveModules};
  for (int r = 0; r < 2; ++r) {
    FilterNode& root = *roots_[r];
    root.checked = true;
    for (int i = 0; i < module_limits[r] && i < static_cast<int>(root.children.size()); ++i) {
      FilterNode& module = *root.children[i];
      // Starts checked and is cleared by the first covered item that is off. A module with
      // primitives 3 and 100 shows checked when bit 3 is set, although 100 stays unchecked; a
      // module with no covered items shows checked as well.
      module.checked = true;
      for (auto& item : module.children) {
        if (covered.count(item.get()) && !item->checked) module.checked = false;
      }
      root.checked = root.checked && module.checked;
    }
  }
  Protocol().checked = true;
  for (auto& item : Protocol().children) Protocol().checked = Protocol().checked && item->checked;
}

// Only leaf items reach the image; the state of modules and roots is not stored and is worked out
// again by ApplyImage.
void FilterTree::CollectImage(std::vector<std::uint8_t>& image, const FilterLayout& layout) const {
  ForEachCoveredItem(*roots_[0], *roots_[1], *roots_[2], layout,
                     [&](const FilterNode& item, std::size_t byte, int bit) {
                       SetBit(image, byte, bit, item.checked);
                     });
}

void FilterTree::Toggle(FilterNode& node) {
  const bool old_state = node.checked;
  // The node switches before the climb, so it no longer matches old_state and cannot stop the loop
  // itself.
  SetSubtree(node, !old_state);
  for (FilterNode* parent = node.parent; parent; parent = parent->parent) {
    for (auto& sibling : parent->children) {
      // One sibling still in the old state ends the climb. With two unchecked children, checking
      // the first leaves the parent alone; checking the second checks the parent and moves on to
      // the level above.
      if (sibling->checked == old_state) return;
    }
    parent->checked = !old_state;
  }
}

}  // namespace qn
