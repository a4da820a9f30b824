/*
 * Collects the definitions, aliases and enumerations that structure views need, and turns one
 * request's bytes into a row tree. Refresh has to run first, since it replaces the decoder, the
 * aliases and the enum list together. BuildRows then maps the request name through the aliases and
 * tries the caller's air parser for decoder kind 1, falling back to StructXmlDecoder. Only trees
 * from the air parser go through AirStructRows and RenameEnumLeaves; the XML decoder puts enum
 * names in itself.
 */
#include "tracelens/msgviews/struct_view_sources.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/display_text.h"

namespace qn {
namespace {

// Once a first non-blank is found, the search for the last one cannot fail. '\r' counts as blank,
// so lines with Windows endings need no other handling.
std::string_view TrimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// `children_of` hides the node type, so one walk serves both StructRow and AirStructNode. A node
// with children is only descended into; its own value stays as it is.
template <typename Node, typename Children>
void RenameLeaves(std::vector<Node>& nodes, Children children_of,
                  const std::vector<StructEnumDef>& enums) {
  for (Node& node : nodes) {
    auto& children = children_of(node);
    if (!children.empty()) {
      RenameLeaves(children, children_of, enums);
      continue;
    }
    const std::string_view type = node.type;
    if (type.find("ENUM_") == std::string_view::npos || type.find('*') != std::string_view::npos ||
        node.value.empty()) {
      continue;
    }
    // With type "ENUM_Color" and value "2", the enumeration "Color" is searched: an item Red = 2
    // gives "Red[2]", and a missing item gives "2[2]".
    const int number = LeadingDecimal(node.value);
    node.value =
        GetEnumItemName(enums, type.substr(5), number) + "[" + std::to_string(number) + "]";
  }
}

void AddAirNode(StructRow& parent, const ethergram::AirStructNode& node) {
  if (node.kind == ethergram::kLeaf) {
    parent.children.push_back(StructRow{node.type, node.name, node.value, 0, {}});
  } else if (node.kind == ethergram::kBranch) {
    // The branch is completed before it moves into the parent, so no reference into a growing
    // vector is held during the recursion.
    StructRow branch{node.type, node.name, {}, 0, {}};
    for (const ethergram::AirStructNode& child : node.children) AddAirNode(branch, child);
    parent.children.push_back(std::move(branch));
  }
}

}  // namespace

StructAliasMap ParseStructAliases(std::string_view file_text) {
  StructAliasMap aliases;
  while (!file_text.empty()) {
    const std::size_t end = file_text.find('\n');
    const std::string_view line = TrimBlanks(file_text.substr(0, end));
    // The text advances before any `continue`, so skipped lines cannot stall the loop.
    file_text = end == std::string_view::npos ? std::string_view() : file_text.substr(end + 1);
    if (line.empty() || line.front() != '&') continue;
    const std::string text = DisplayText(line.substr(1));
    // Only the first comma splits: "&a,b,c" maps "a" to "b,c".
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) continue;
    aliases.emplace(text.substr(0, comma), text.substr(comma + 1));  // the first line wins
  }
  return aliases;
}

StructAliasMap LoadStructAliases(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  return ParseStructAliases(text.str());
}

std::vector<StructEnumDef> LoadEnumList(const pugi::xml_document& document) {
  const pugi::xml_node root = document.child("xmlInfo");
  // A document without xmlInfo also ends here, because a null pugixml node has no children.
  if (root.children("enumlist").begin() == root.children("enumlist").end() ||
      root.child("enumlist").next_sibling("enumlist")) {
    return {};
  }
  std::vector<StructEnumDef> enums;
  for (const pugi::xml_node definition : root.child("enumlist").children()) {
    if (definition.type() != pugi::node_element) continue;
    StructEnumDef& added = enums.emplace_back();
    added.strName = definition.attribute("name").value();
    for (const pugi::xml_node item : definition.children()) {
      if (item.type() != pugi::node_element) continue;
      added.vecItems.push_back(
          {item.attribute("name").value(), LeadingDecimal(item.attribute("value").value())});
    }
  }
  return enums;
}

std::string GetEnumItemName(const std::vector<StructEnumDef>& enums, std::string_view enum_name,
                            int value) {
  for (const StructEnumDef& definition : enums) {
    if (definition.strName != enum_name) continue;
    for (const StructEnumItem& item : definition.vecItems) {
      if (item.nValue == value) return item.strName;
    }
    break;  // only the first enumeration of that name is searched
  }
  return std::to_string(value);
}

void RenameEnumLeaves(StructRow& root, const std::vector<StructEnumDef>& enums) {
  RenameLeaves(
      root.children, [](StructRow& row) -> std::vector<StructRow>& { return row.children; }, enums);
}

void RenameEnumLeaves(std::vector<ethergram::AirStructNode>& nodes,
                      const std::vector<StructEnumDef>& enums) {
  RenameLeaves(
      nodes,
      [](ethergram::AirStructNode& node) -> std::vector<ethergram::AirStructNode>& {
        return node.children;
      },
      enums);
}

StructRow AirStructRows(const ethergram::AirStructRoot& root) {
  StructRow rows{root.name, {}, {}, 0, {}};
  for (const ethergram::AirStructNode& node : root.items) AddAirNode(rows, node);
  return rows;
}

StructViewSources::FileStamp StructViewSources::StampOf(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload reports a missing file without throwing. The time is then reset, so
  // two failures on one path compare equal and cause no reload.
  FileStamp stamp{path, std::filesystem::last_write_time(path, error), false};
  stamp.exists = !error;
  if (error) stamp.time = {};
  return stamp;
}

void StructViewSources::Refresh(const std::filesystem::path& all_tmp,
                                const std::filesystem::path& loginfo) {
  const FileStamp all_tmp_stamp = StampOf(all_tmp);
  const FileStamp loginfo_stamp = StampOf(loginfo);
  // Both stamps are empty before the first call, so that call always goes on.
  if (all_tmp_stamp_ == all_tmp_stamp && loginfo_stamp_ == loginfo_stamp) return;
  // The parser may hold the document already (the decode library loaded it); a changed file
  // replaces it.
  const bool first_time = !all_tmp_stamp_.has_value();
  bool have_document = parser_.IsLoaded() != 0;
  // A change of loginfo alone keeps the parser's document and rebuilds only what is derived below.
  if ((!first_time && all_tmp_stamp_ != all_tmp_stamp) || !have_document) {
    have_document = parser_.LoadFile(all_tmp) != 0;
  }
  // The stamps are stored even after a failed load, so the same unchanged files are not tried
  // again. This must follow the comparisons above, which need the old stamps.
  all_tmp_stamp_ = all_tmp_stamp;
  loginfo_stamp_ = loginfo_stamp;
  const auto document = have_document ? parser_.GetDocument() : nullptr;
  // The decoder is created even for a null document; it then knows no structure and DecodeStruct
  // gives nullopt.
  decoder_ = std::make_unique<StructXmlDecoder>(document);
  aliases_ = document ? LoadStructAliases(loginfo) : StructAliasMap();
  enums_ = document ? LoadEnumList(*document) : std::vector<StructEnumDef>();
}

std::string StructViewSources::DefinitionName(const std::string& request_name) const {
  const auto alias = aliases_.find(request_name);
  return alias == aliases_.end() || alias->second.empty() ? request_name : alias->second;
}

std::optional<StructRow> StructViewSources::BuildRows(const std::string& request_name,
                                                      const void* data, std::size_t data_size,
                                                      int decoder_kind,
                                                      const AirStructParser& parse_air) const {
  if (!data) return std::nullopt;
  const std::string name = DefinitionName(request_name);
  StructDataKind kind = StructDataKind::kRaw;
  if (decoder_kind == 1) {
    ethergram::AirStructRoot root;
    if (parse_air && parse_air(name, data, root) != 0) {
      StructRow rows = AirStructRows(root);
      RenameEnumLeaves(rows, enums_);
      return rows;
    }
    // The air parser did not take the name, but the data is still a decoded structure, so the XML
    // decoder may follow its pointers. Other decoder kinds stay kRaw, where pointers are only
    // printed.
    kind = StructDataKind::kLive;
  }
  if (!decoder_) return std::nullopt;
  return decoder_->DecodeStruct(name, std::span(static_cast<const std::uint8_t*>(data), data_size),
                                kind);
}

}  // namespace qn
