/*
 * Moves the item configuration between the settings, the log lists and the disk. Saving runs
 * MakeItemCfg and then WriteItemConfigFile; loading runs ReadItemConfigFile and then ApplyItemCfg,
 * which needs the found-list flags from the read. Applying treats bookmarks, colours and widths
 * separately, so one part left out does not hold back the others.
 */
#include "tracelens/ui/settings/item_config_file.h"

#include "jotline/jotline.h"
#include "tracelens/ui/settings/xml_document.h"

namespace qn {

ItemCfg MakeItemCfg(const CAppConfig& settings, const std::vector<const BookmarkMap*>& lists,
                    std::string_view store_path) {
  ItemCfg cfg;
  const auto slash = store_path.find_last_of("/\\");
  // "C:\logs\run.db" gives "run.db"; a path without a separator is taken whole.
  cfg.PlayFile = store_path.substr(slash == std::string_view::npos ? 0 : slash + 1);
  // The map both orders the bookmarks and drops duplicates: if two lists hold IndexId 7, one entry
  // is saved.
  BookmarkMap merged;
  for (const BookmarkMap* list : lists) {
    if (list) merged.insert(list->begin(), list->end());  // insert keeps the first caption
  }
  for (const auto& [index_id, caption] : merged) cfg.BookmarkInfos.push_back({index_id, caption});
  for (int i = 0; i < static_cast<int>(settings.m_colWidths.size()); ++i) {
    cfg.ColWidthInfos.push_back({i, settings.m_colWidths[i]});
  }
  for (const auto& [trace_id, colour] : settings.m_traceColours) {
    cfg.ColorInfos.push_back({trace_id, colour});
  }
  return cfg;
}

std::error_code WriteItemConfigFile(const std::filesystem::path& path, const ItemCfg& cfg) {
  const auto document = CreateXmlDocument();
  SaveItemConfig(*document, cfg);
  return SaveXmlDocument(path, *document);
}

int ReadItemConfigFile(const std::filesystem::path& path, ItemCfg& cfg, ItemCfgLoaded& loaded) {
  const auto document = CreateXmlDocument();
  // Returns with `cfg` and `loaded` untouched, so the caller must test the result before applying
  // them.
  if (LoadXmlDocument(path, *document) != 0) return kItemConfigNotLoaded;
  // The document element (a loaded document always has one), so that a file beginning with an
  // XML declaration reads too.
  loaded = LoadItemConfig(document->document_element(), cfg);
  return kItemConfigRead;
}

ItemCfgApplied ApplyItemCfg(const ItemCfg& cfg, const ItemCfgLoaded& loaded,
                            std::string_view open_store_name, CAppConfig& settings,
                            BookmarkMap* main_list_bookmarks) {
  ItemCfgApplied applied;
  if (loaded.bookmarks && main_list_bookmarks && cfg.PlayFile == open_store_name) {
    main_list_bookmarks->clear();
    // emplace does not overwrite an existing key, which makes the first of two equal entries win;
    // the colours below work the same way.
    for (const Bookmark& b : cfg.BookmarkInfos) main_list_bookmarks->emplace(b.IndexId, b.Caption);
    applied.bookmarks = true;
  }
  if (loaded.colours) {
    settings.m_traceColours.clear();
    for (const ColorInfo& c : cfg.ColorInfos) settings.m_traceColours.emplace(c.IndexId, c.Colors);
    applied.colours = true;
  }
  if (loaded.widths) {
    // Compared with the column names, not the present widths. An entry skipped on reading also
    // counts as missing: 11 widths for 12 columns change nothing, where applying them would shift
    // later columns.
    if (cfg.ColWidthInfos.size() == settings.m_colNames.size()) {
      settings.m_colWidths.clear();
      for (const ColWidth& w : cfg.ColWidthInfos) settings.m_colWidths.push_back(w.Width);
      applied.widths = true;
    } else {
      WriteJotline("ItemConfig: %zu column widths for %zu columns, widths left as they are",
                   cfg.ColWidthInfos.size(), settings.m_colNames.size());
    }
  }
  return applied;
}

}  // namespace qn
