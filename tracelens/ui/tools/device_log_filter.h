// The modem's own log filter: the file "filter.cfg" in the program folder and the tree of check
// boxes that edits it.
//
// filter.cfg, no header. With a 3GPP release selector other than 0 it is 258 bytes:
//   0   17   string-log level masks, byte i for the i-th source module, bit j for level j (0-4)
//   17  1    protocol mask: bit 0 RRC, bit 1 NAS, bit 2 ASN1_PER
//   18  240  20 primitive blocks of 12 bytes; primitive p of module i is bit p%8 of byte
//            18 + 12i + p/8
// With selector 0 it is 257 bytes: 16 level masks, so every offset from the protocol byte on is
// one lower. A file of any other size counts as missing (as if all bytes were 0xFF), so a file
// of the other layout is never read with misaligned masks. Bits no tree item covers keep their
// value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qn {

class CDecodeDict;
class CEnumXmlParser;

inline constexpr char kFilterFileName[] = "filter.cfg";
inline constexpr int kFilterPrimitiveModules = 20;
inline constexpr int kFilterPrimitiveBlock = 12;
inline constexpr int kFilterMaxPrimitive = kFilterPrimitiveBlock * 8 - 1;  // 95
inline constexpr int kFilterLevels = 5;
inline constexpr const char* kFilterProtocols[] = {"RRC", "NAS", "ASN1_PER"};

struct FilterLayout {
  int size;
  int string_modules;
  int protocol_offset;
  int primitive_offset;
};
FilterLayout FilterLayoutFor(int release_selector);

// The file image: the file's bytes when it has the layout's size, else all 0xFF.
std::vector<std::uint8_t> LoadFilterImage(const std::filesystem::path& file, int release_selector);
// The bytes the filter command sends; nothing when the file is missing or of the wrong size.
std::optional<std::vector<std::uint8_t>> ReadFilterConfig(const std::filesystem::path& file,
                                                          int release_selector);
// Writes the image; false when the file cannot be written whole.
bool SaveFilterImage(const std::filesystem::path& file, const std::vector<std::uint8_t>& image);

// What the tree shows, from the decode library.
struct FilterPrimitiveModule {
  int value;
  std::string name;
  std::map<int, std::string>
      primitives;  // value -> name; empty when the "<name>_E" enum is missing
};
struct FilterTreeSource {
  std::vector<std::string> string_modules;               // source modules in value order
  std::vector<std::string> levels;                       // log levels in value order
  std::vector<FilterPrimitiveModule> primitive_modules;  // in value order
};
FilterTreeSource FilterTreeSourceFrom(const CDecodeDict& dict, const CEnumXmlParser& enums);

struct FilterNode {
  std::string name;
  int value = 0;
  bool checked = false;
  FilterNode* parent = nullptr;
  std::vector<std::unique_ptr<FilterNode>> children;
};

// The tree: roots "String", "Primitive", "Protocol".
class FilterTree {
 public:
  explicit FilterTree(const FilterTreeSource& source);

  const std::vector<std::unique_ptr<FilterNode>>& Roots() const { return roots_; }
  FilterNode& String() { return *roots_[0]; }
  FilterNode& Primitive() { return *roots_[1]; }
  FilterNode& Protocol() { return *roots_[2]; }

  // Sets each covered item from its bit; a parent is checked when all its visited children are.
  void ApplyImage(const std::vector<std::uint8_t>& image, const FilterLayout& layout);
  // Sets each covered bit from its item; other bits stay.
  void CollectImage(std::vector<std::uint8_t>& image, const FilterLayout& layout) const;
  // A click on an item's check box: the item and all below it take the new state; a parent
  // whose other children all left the old state takes the new one too, upwards.
  void Toggle(FilterNode& node);

 private:
  std::vector<std::unique_ptr<FilterNode>> roots_;
};

}  // namespace qn
