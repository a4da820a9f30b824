// The item configuration file ("ItemConfig.xml"): what a user set on the log lists (bookmarks
// of one store, column widths, row colours by trace id), carried to a later run or another
// machine. This file holds the in-memory record and its XML form.
//
// Layout (element and attribute names case-sensitive; lists follow xml_document.h):
//   <ItemCfg PlayFile="store file name, no folder">
//     <BookmarkInfos ClassName="Vector" Name="BookmarkInfos">  <Bookmark IndexId= Caption=/>...
//     <ColWidthInfos ClassName="Vector" Name="ColWidthInfos">  <ColWidth IndexId= Width=/>...
//     <ColorInfos ClassName="Vector" Name="ColorInfos">        <ColorInfo IndexId= Colors=/>...
//   </ItemCfg>
// IndexId is the row's IndexId, the column position, or the trace id; Colors a COLORREF
// (0x00BBGGRR) as signed decimal. Reading takes the lists in any order and entry elements of any
// name; an empty list is written as its list element without children.
#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace qn {

struct Bookmark {
  std::int64_t IndexId = 0;
  std::string Caption;
};

struct ColWidth {
  int IndexId = 0;
  int Width = 0;  // pixels
};

struct ColorInfo {
  int IndexId = 0;  // trace id
  int Colors = 0;   // COLORREF 0x00BBGGRR
};

struct ItemCfg {
  std::string PlayFile;  // the store the bookmarks belong to
  std::vector<Bookmark> BookmarkInfos;
  std::vector<ColWidth> ColWidthInfos;
  std::vector<ColorInfo> ColorInfos;
};

// What LoadItemConfig found: a list that is absent or hidden behind a child without ClassName
// is not found and must not be applied, so that it never empties the user's settings.
struct ItemCfgLoaded {
  bool bookmarks = false;
  bool widths = false;
  bool colours = false;
  int skipped_entries = 0;  // entries dropped for an integer attribute that is not a number
};

// Appends the ItemCfg element for `cfg` as a child of `document` and returns it.
pugi::xml_node SaveItemConfig(pugi::xml_document& document, const ItemCfg& cfg);

// Fills `cfg` from the ItemCfg element `root`. A missing PlayFile or Caption reads as empty text,
// a missing integer as 0; an entry with an integer attribute that is not a number is skipped
// and logged. Lists not found stay empty.
ItemCfgLoaded LoadItemConfig(const pugi::xml_node& root, ItemCfg& cfg);

}  // namespace qn
