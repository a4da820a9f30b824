// The ribbon and the document menu as tables: which command sits in which category and panel,
// with which label. The main frame builds its widgets from these tables and nothing else.
// Categories count from 0 in table order: "Common" 0 ... "Help" 6.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

enum class RibbonKind { kButton, kCheck, kCombo, kLabel, kSeparator };

struct RibbonElement {
  std::string_view category;
  std::string_view panel;
  int id;  // 0 for a label or a separator
  std::string_view label;
  RibbonKind kind;
};

struct MenuEntry {
  std::string_view path;  // menu and sub-menu captions, joined by '>'
  int id;                 // 0: an entry without a command
  std::string_view caption;
};

struct LookEntry {
  int id;
  std::string_view label;
};

inline constexpr std::string_view kBleCategory = "7300E Tools";

std::span<const RibbonElement> RibbonElements();
// The application button's menu: "OpenFile" and "Exit".
std::span<const RibbonElement> ApplicationMenu();
// The "Style" button on the tab row.
std::span<const LookEntry> StyleMenu();
std::span<const MenuEntry> DocumentMenu();

// The tab categories shown, in order. ShowBle 0 leaves out the BLE tools ("7300E Tools");
// every other value shows all seven.
std::vector<std::string> RibbonCategories(int show_ble);

}  // namespace qn
