// What the structure view stands on besides its window: the structure-name aliases of
// loginfo.info, the enum list of the definitions, the renaming of enum leaves, the copy of an
// Ethergram tree into rows, and the choice between Ethergram and the XML definitions for one
// request. No Qt here: the view shows the StructRow tree it is given.
//
// Invariants:
//   (1) Aliases are read only when the definition document was obtained; the first line of a
//       key wins.
//   (2) Refresh reloads the document, the aliases and the enum list exactly when the path or
//       the modification time of all.tmp or of loginfo.info differs from the previous call.
//   (3) loginfo.info was written by the Windows tools: each line is shown as UTF-8 when it is
//       valid UTF-8, else decoded from code page 936 (DisplayText).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ethergram/core/air_struct_tree.h"
#include "tracelens/capture/decode/enum_xml_parser.h"
#include "tracelens/msgviews/struct_row.h"
#include "tracelens/msgviews/struct_xml_decoder.h"

namespace qn {

struct StructEnumItem {
  std::string strName;
  int nValue = 0;
};

struct StructEnumDef {
  std::string strName;
  std::vector<StructEnumItem> vecItems;  // document order
};

using StructAliasMap = std::map<std::string, std::string>;

// Alias lines of a loginfo.info text: "&key,value" (blanks around the line allowed), the key
// before the first comma, the value after it. Other lines are skipped.
StructAliasMap ParseStructAliases(std::string_view file_text);
// The aliases of the file at `path`; empty when it cannot be read.
StructAliasMap LoadStructAliases(const std::filesystem::path& path);

// Each child element of /xmlInfo/enumlist as one enumeration (attribute "name"), each child of
// it as one item ("name", "value" as a leading decimal). Empty unless exactly one enumlist.
std::vector<StructEnumDef> LoadEnumList(const pugi::xml_document& document);

// The name of `value` in the first enumeration named `enum_name`; `value` in decimal when that
// enumeration lacks it or no enumeration has that name.
std::string GetEnumItemName(const std::vector<StructEnumDef>& enums, std::string_view enum_name,
                            int value);

// Leaves whose type holds "ENUM_" and no '*' and whose value is not empty get the value
// "<label>[n]", n being the value's leading decimal and the label GetEnumItemName(type after
// its first five characters, n). Applied to every leaf below `root` (not to `root` itself).
void RenameEnumLeaves(StructRow& root, const std::vector<StructEnumDef>& enums);
void RenameEnumLeaves(std::vector<ethergram::AirStructNode>& nodes,
                      const std::vector<StructEnumDef>& enums);

// An Ethergram tree as rows: the root row has the root's name as Type; leaves (kind 1) keep
// type, name and value; branches (kind 0) type and name with their children; nodes of any
// other kind are left out with their subtrees. Every row has item data 0 (no byte range).
StructRow AirStructRows(const ethergram::AirStructRoot& root);

// Ethergram's ParseAirStructByName bound by the viewer: 1 when it knows `name` and filled
// `root` from the decoded structure at `data`, 0 otherwise.
using AirStructParser =
    std::function<int(const std::string& name, const void* data, ethergram::AirStructRoot& root)>;

class StructViewSources {
 public:
  explicit StructViewSources(CEnumXmlParser& parser = *CEnumXmlParser::GetInstance())
      : parser_(parser) {}

  // Takes the definition document (loading `all_tmp` into the parser when it holds none, or
  // when the file changed since the last call), then the aliases of `loginfo` and the enum
  // list. Cheap when nothing changed: two file-status calls.
  void Refresh(const std::filesystem::path& all_tmp, const std::filesystem::path& loginfo);

  bool HasDocument() const { return decoder_ && decoder_->HasDocument(); }
  // The definition name of a request name: its alias, or the name itself when it has none
  // or an empty one.
  std::string DefinitionName(const std::string& request_name) const;
  const StructAliasMap& Aliases() const { return aliases_; }
  const std::vector<StructEnumDef>& Enums() const { return enums_; }
  // Null before the first Refresh.
  const StructXmlDecoder* Decoder() const { return decoder_.get(); }

  // The rows of one request. `decoder_kind` 1 (an air message, `data` a decoded structure of
  // `data_size` bytes): Ethergram's tree when `parse_air` knows the name, its enum leaves
  // renamed; else the definitions, pointers followed. Any other kind: the definitions over
  // raw bytes. nullopt when `data` is null or neither source knows the name.
  std::optional<StructRow> BuildRows(const std::string& request_name, const void* data,
                                     std::size_t data_size, int decoder_kind,
                                     const AirStructParser& parse_air) const;

 private:
  struct FileStamp {
    std::filesystem::path path;
    std::filesystem::file_time_type time{};
    bool exists = false;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp StampOf(const std::filesystem::path& path);

  CEnumXmlParser& parser_;
  std::optional<FileStamp> all_tmp_stamp_;
  std::optional<FileStamp> loginfo_stamp_;
  std::unique_ptr<StructXmlDecoder> decoder_;
  StructAliasMap aliases_;
  std::vector<StructEnumDef> enums_;
};

}  // namespace qn
