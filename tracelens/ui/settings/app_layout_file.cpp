/*
 * Fills the status-bar part of the application settings from an XML file. LoadAppConfig parses the
 * file, takes the version texts from the document element and hands each pane element to
 * ReadStatusBarPane, which builds the item list through ReadPaneItem. Numbers pass through
 * ReadLayoutInt, so a bad one costs a log line and not the load. Counts and widths are bounded
 * here, before the settings hold them for the status bar.
 */
#include "tracelens/ui/settings/app_layout_file.h"

#include <algorithm>
#include <pugixml.hpp>
#include <string_view>

#include "jotline/jotline.h"
#include "tracelens/ui/settings/xml_document.h"

namespace qn {
namespace {

// A number that is not one reads as 0, as a missing one does, and leaves a line in the log.
int ReadLayoutInt(const pugi::xml_node& element, std::string_view name) {
  int value = 0;
  if (GetXmlAttrInt(element, name, value) == kXmlAttrNotANumber) {
    WriteJotline("AppConfig: %s of <%s> is not a number, read as 0", std::string(name).c_str(),
                 element.name());
  }
  return value;
}

StatusBarPaneItem ReadPaneItem(const pugi::xml_node& element) {
  StatusBarPaneItem item;
  item.StatusBarType = ReadLayoutInt(element, "StatusBarType");
  item.StatusBarMsgId = ReadLayoutInt(element, "StatusBarMsgId");
  item.StatusBarValid = ReadLayoutInt(element, "StatusBarValid");
  item.StatusBarSequence = ReadLayoutInt(element, "StatusBarSequence");
  item.StatusPaneWidth = ReadLayoutInt(element, "StatusPaneWidth");
  // Zero is exempt because it stands for the default width and must not be raised to 1. Otherwise
  // 1500 becomes 1000 and -5 becomes 1.
  if (item.StatusPaneWidth != 0 &&
      item.StatusPaneWidth != std::clamp(item.StatusPaneWidth, 1, kMaxStatusPaneWidth)) {
    // Logged before the assignment below, so that the line shows the number from the file.
    WriteJotline("AppConfig: StatusPaneWidth %d held within 1..%d", item.StatusPaneWidth,
                 kMaxStatusPaneWidth);
    item.StatusPaneWidth = std::clamp(item.StatusPaneWidth, 1, kMaxStatusPaneWidth);
  }
  GetXmlAttrText(element, "StatusBarName", item.StatusBarName);
  GetXmlAttrText(element, "StatusBarToolTip", item.StatusBarToolTip);
  return item;
}

void ReadStatusBarPane(const pugi::xml_node& element, StatusBarPaneInfo& pane) {
  pane.Valid = ReadLayoutInt(element, "Valid");
  pane.EnableCount = ReadLayoutInt(element, "EnableCount");
  // Without this, a second StatusBarPane element would add its items to those of the first.
  pane.Items.clear();
  const pugi::xml_node list = FindXmlList(element, "StatusBarPaneItem");
  for (const pugi::xml_node child : list.children()) {
    if (child.type() != pugi::node_element) continue;
    // Tested before the push, so exactly 64 items load without a log line and the 65th element
    // triggers it.
    if (pane.Items.size() == kMaxStatusPanes) {
      WriteJotline("AppConfig: only the first %d status panes are read", kMaxStatusPanes);
      break;
    }
    pane.Items.push_back(ReadPaneItem(child));
  }
  // The floor of 1 covers an empty list: EnableCount 5 becomes 3 with three items and 1 with none.
  const int items = std::max(1, static_cast<int>(pane.Items.size()));
  if (pane.EnableCount > items) {
    WriteJotline("AppConfig: EnableCount %d limited to the %d items present", pane.EnableCount,
                 items);
    pane.EnableCount = items;
  }
}

}  // namespace

int LoadAppConfig(CAppConfig* settings, const std::filesystem::path& path) {
  pugi::xml_document document;
  // Returns before the first write to the settings, which is what keeps the defaults intact.
  if (LoadXmlDocument(path, document) != 0) {
    WriteJotline("AppConfig: %s not read, the status bar keeps its defaults", path.c_str());
    return kAppConfigNotLoaded;
  }
  // The document element, not the first node: a declaration or comment may stand before it.
  // A loaded document always has one.
  const pugi::xml_node root = document.document_element();
  GetXmlAttrText(root, "UEVer", settings->m_strUEVer);
  GetXmlAttrText(root, "SotfVer", settings->m_strSotfVer);
  GetXmlAttrText(root, "ToolVer", settings->m_strToolVer);
  for (const pugi::xml_node child : root.children("StatusBarPane")) {
    ReadStatusBarPane(child, settings->StatusBarPane);
  }
  return kAppConfigRead;
}

}  // namespace qn
