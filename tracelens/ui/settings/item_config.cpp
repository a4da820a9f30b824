/*
 * Converts the item configuration between its in-memory record and an XML tree, without touching
 * the disk. WriteList and ReadList handle the list structure once for the three entry kinds, and
 * the overloads of WriteFields and ReadFields supply the attributes of each kind. A new kind
 * therefore needs one overload of each plus a call in SaveItemConfig and LoadItemConfig. Reading
 * drops a bad entry and carries on, while reporting which lists were found.
 */
#include "tracelens/ui/settings/item_config.h"

#include <string_view>

#include "jotline/jotline.h"
#include "tracelens/ui/settings/xml_document.h"

namespace qn {
namespace {

constexpr char kIndexId[] = "IndexId";

// One entry kind: its element name and how its two fields go to and come from attributes.
void WriteFields(pugi::xml_node entry, const Bookmark& b) {
  entry.append_attribute(kIndexId) = b.IndexId;
  entry.append_attribute("Caption") = b.Caption.c_str();
}
void WriteFields(pugi::xml_node entry, const ColWidth& w) {
  entry.append_attribute(kIndexId) = w.IndexId;
  entry.append_attribute("Width") = w.Width;
}
void WriteFields(pugi::xml_node entry, const ColorInfo& c) {
  entry.append_attribute(kIndexId) = c.IndexId;
  entry.append_attribute("Colors") = c.Colors;
}

// The name of the first integer attribute that is present but not a number, or empty.
template <class Int>
std::string_view ReadInt(const pugi::xml_node& entry, std::string_view name, Int& value) {
  // The returned view refers to the caller's name, here constants that outlive the call, so it can
  // be kept for the log line.
  return GetXmlAttrInt(entry, name, value) == kXmlAttrNotANumber ? name : std::string_view();
}
std::string_view ReadFields(const pugi::xml_node& entry, Bookmark& b) {
  GetXmlAttrText(entry, "Caption", b.Caption);
  // A caption is text and cannot be malformed, so only IndexId can cause a skip.
  return ReadInt(entry, kIndexId, b.IndexId);
}
std::string_view ReadFields(const pugi::xml_node& entry, ColWidth& w) {
  const std::string_view bad = ReadInt(entry, kIndexId, w.IndexId);
  // Stops at the first bad number: if IndexId is bad, Width is not read and the log names IndexId.
  return bad.empty() ? ReadInt(entry, "Width", w.Width) : bad;
}
std::string_view ReadFields(const pugi::xml_node& entry, ColorInfo& c) {
  const std::string_view bad = ReadInt(entry, kIndexId, c.IndexId);
  return bad.empty() ? ReadInt(entry, "Colors", c.Colors) : bad;
}

template <class Entry>
void WriteList(pugi::xml_node parent, const char* list_name, const char* entry_name,
               const std::vector<Entry>& entries) {
  // Created even for no entries, so that a reader can tell an empty list from an absent one.
  pugi::xml_node list = AppendXmlList(parent, list_name);
  for (const Entry& entry : entries) WriteFields(list.append_child(entry_name), entry);
}

// True when the list was found; `skipped` counts entries dropped for a bad number.
template <class Entry>
bool ReadList(const pugi::xml_node& root, const char* list_name, std::vector<Entry>& entries,
              int& skipped) {
  // Cleared before the lookup, so a list that is not found leaves no entries from an earlier load.
  entries.clear();
  const pugi::xml_node list = FindXmlList(root, list_name);
  if (!list) return false;
  int position = 0;
  for (const pugi::xml_node child : list.children()) {
    if (child.type() != pugi::node_element) continue;  // comments and text carry no entry
    // Counts skipped elements too, so the log gives the place in the file: a comment, a good entry
    // and a bad one report entry 2.
    ++position;
    // A fresh entry each time keeps values of the previous one from showing through where an
    // attribute is missing.
    Entry entry{};
    if (const std::string_view bad = ReadFields(child, entry); !bad.empty()) {
      ++skipped;
      // The precision argument is needed because a string_view need not end in a null character.
      WriteJotline("ItemConfig: entry %d of %s skipped, %.*s is not a number", position, list_name,
                   static_cast<int>(bad.size()), bad.data());
      continue;
    }
    entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace

pugi::xml_node SaveItemConfig(pugi::xml_document& document, const ItemCfg& cfg) {
  pugi::xml_node root = document.append_child("ItemCfg");
  root.append_attribute("PlayFile") = cfg.PlayFile.c_str();
  WriteList(root, "BookmarkInfos", "Bookmark", cfg.BookmarkInfos);
  WriteList(root, "ColWidthInfos", "ColWidth", cfg.ColWidthInfos);
  WriteList(root, "ColorInfos", "ColorInfo", cfg.ColorInfos);
  return root;
}

ItemCfgLoaded LoadItemConfig(const pugi::xml_node& root, ItemCfg& cfg) {
  ItemCfgLoaded loaded;
  GetXmlAttrText(root, "PlayFile", cfg.PlayFile);
  // The same counter goes to all three calls, so skipped_entries is the total over the lists.
  loaded.bookmarks = ReadList(root, "BookmarkInfos", cfg.BookmarkInfos, loaded.skipped_entries);
  loaded.widths = ReadList(root, "ColWidthInfos", cfg.ColWidthInfos, loaded.skipped_entries);
  loaded.colours = ReadList(root, "ColorInfos", cfg.ColorInfos, loaded.skipped_entries);
  return loaded;
}

}  // namespace qn
