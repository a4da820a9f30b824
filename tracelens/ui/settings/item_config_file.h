// The item configuration file between the disk, the settings and the log lists: what the
// ribbon's "Save" and "Load" of "ItemConfiguration" carry.
//
// Rules when a loaded file is applied:
//   (1) Only lists the file holds are applied; a missing list leaves the settings as they are.
//   (2) Where two entries share a key (IndexId of a bookmark, trace id of a colour), the first
//       in the file wins.
//   (3) Bookmarks go to the main log list only when the file's PlayFile is the file name of the
//       store now open (case-sensitive) and there is a main log list.
//   (4) Column widths are taken in file order, and only when the file has one per column.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tracelens/capture/config/app_config.h"
#include "tracelens/ui/settings/item_config.h"

namespace qn {

inline constexpr char kItemConfigFileName[] = "ItemConfig.xml";

// A log list's bookmarks: IndexId -> caption.
using BookmarkMap = std::map<std::int64_t, std::string>;

// The record to save: colours in ascending trace id, widths in column order, the bookmarks of
// every open list merged by ascending IndexId (the list met first wins a shared IndexId), and
// PlayFile the text after the last '/' or '\' of `store_path`.
ItemCfg MakeItemCfg(const CAppConfig& settings, const std::vector<const BookmarkMap*>& lists,
                    std::string_view store_path);

// Writes `cfg` to `path`; the error when the file cannot be written.
std::error_code WriteItemConfigFile(const std::filesystem::path& path, const ItemCfg& cfg);

// Results of ReadItemConfigFile.
inline constexpr int kItemConfigRead = 0;
inline constexpr int kItemConfigNotLoaded = -1;  // missing, unreadable or not XML

// Reads `path` into `cfg` and says in `loaded` which lists it held.
int ReadItemConfigFile(const std::filesystem::path& path, ItemCfg& cfg, ItemCfgLoaded& loaded);

// What ApplyItemCfg changed.
struct ItemCfgApplied {
  bool bookmarks = false;
  bool colours = false;
  bool widths = false;
};

// Applies a loaded record by rules 1 to 4. `main_list_bookmarks` is null without a main log
// list; `open_store_name` is the file name of the open store.
ItemCfgApplied ApplyItemCfg(const ItemCfg& cfg, const ItemCfgLoaded& loaded,
                            std::string_view open_store_name, CAppConfig& settings,
                            BookmarkMap* main_list_bookmarks);

}  // namespace qn
