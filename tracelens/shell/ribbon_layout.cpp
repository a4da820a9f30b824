/*
 * Holds the viewer's command surfaces as constant tables: the ribbon, the application menu, the
 * style menu and the document menu. Each row ties a caption and its place to a command id, and no
 * widget is made here. The accessors hand the tables out as spans, while RibbonCategories derives
 * the tab names from the ribbon rows, so the order of those rows decides the order of the tabs.
 */
#include "tracelens/shell/ribbon_layout.h"

#include "tracelens/shell/command_ids.h"

namespace qn {

namespace {

using K = RibbonKind;

// Rows of one category must stay together, because RibbonCategories compares a row only with the
// last name it kept. A group name has meaning only within its category: "Common" is a group under
// both "View" and "Command", and a category as well. Id 0 marks rows that send no command, here
// the label and the separators. The combo has an empty caption since the label row before it
// carries the text. In "Hex&&Bin" the doubled ampersand is how Qt button text shows a single one.
constexpr RibbonElement kRibbon[] = {
    {"Common", "File", cmd::kConnect, "Connect", K::kButton},
    {"Common", "File", cmd::kSaveAs, "SaveAs", K::kButton},
    {"Common", "File", cmd::kReset, "Reset", K::kButton},
    {"Common", "File", cmd::kOpenFile, "OpenFile", K::kButton},
    {"Common", "UE", cmd::kDownload, "Download", K::kButton},
    {"Common", "Operator", cmd::kSearchDown, "SearchDown", K::kButton},
    {"Common", "Operator", cmd::kSearchUp, "SearchUp", K::kButton},
    {"Common", "Operator", cmd::kItemScroll, "ItemScroll", K::kButton},
    {"Common", "Operator", cmd::kBookMark, "BookMark", K::kButton},
    {"Common", "Filter", cmd::kPsPhy, "Ps/Phy", K::kButton},
    {"Common", "Filter", cmd::kUserLog, "UserLog", K::kButton},
    {"Common", "Parsing library", 0, "Release Version", K::kLabel},
    {"Common", "Parsing library", cmd::kParsingLibrary, "", K::kCombo},
    {"View", "Common", cmd::kCellMeasure, "Cell Measure", K::kButton},
    {"View", "Common", cmd::kAirMessage, "Air Message", K::kButton},
    {"Setting", "CommonSetting", cmd::kLoadLogInf, "LoadLogInf", K::kButton},
    {"Setting", "CommonSetting", 0, "", K::kSeparator},
    {"Setting", "CommonSetting", cmd::kFileStoreSetting, "File Store Setting", K::kButton},
    {"Setting", "UESetting", cmd::kFilterSetting, "FilterSetting", K::kButton},
    {"Setting", "UESetting", cmd::kLogMaxSize, "LogMaxSize", K::kButton},
    {"Setting", "close", cmd::kExit, "Exit", K::kButton},
    {"Setting", "ItemConfiguration", cmd::kSaveItemConfig, "Save", K::kButton},
    {"Setting", "ItemConfiguration", cmd::kLoadItemConfig, "Load", K::kButton},
    {"Command", "Common", cmd::kDumpMemory, "DumpMemory", K::kButton},
    {"Command", "Common", 0, "", K::kSeparator},
    {"Command", "Common", cmd::kUeAssert, "UEAssert", K::kButton},
    {"Command", "Common", cmd::kCloseUeHeart, "Close UE Heart", K::kCheck},
    {"Tools", "wireshark", cmd::kExportByAir, "Export By Air Message", K::kButton},
    {"Tools", "wireshark", cmd::kExportByString, "Export By String", K::kButton},
    {"Tools", "Down File", cmd::kRigdeck, "Configuration", K::kButton},
    {"Tools", "Down File", cmd::kCodeforge, "Codeforge", K::kButton},
    {"Tools", "Down File", cmd::kHexBin, "Hex&&Bin", K::kButton},
    {"Tools", "Log", cmd::kSplit, "Split", K::kButton},
    {"Tools", "Log", cmd::kSwitchDb, "SwitchDB", K::kButton},
    {"Tools", "Log", cmd::kUnCompress, "UnCompress", K::kButton},
    {"Tools", "Test", cmd::kAutoTest, "AutoTest", K::kButton},
    {"7300E Tools", "7300E", cmd::kAt, "AT", K::kButton},
    {"7300E Tools", "7300E", cmd::kWavetap, "Wavetap", K::kButton},
    {"7300E Tools", "7300E", cmd::kFota, "FOTA", K::kButton},
    {"7300E Tools", "7300E", cmd::kCellsift, "Cellsift", K::kButton},
    {"Help", "version", cmd::kUserGuide, "UserGuide", K::kButton},
    {"Help", "version", cmd::kReleaseVersion, "Release Version", K::kButton},
};

// Category and group are empty because this menu has no tabs. Both ids also occur in kRibbon, so a
// command behaves alike from either place if it is handled by id.
constexpr RibbonElement kApplicationMenu[] = {
    {"", "", cmd::kOpenFile, "OpenFile", K::kButton},
    {"", "", cmd::kExit, "Exit", K::kButton},
};

// The letter after & is the entry's keyboard mnemonic. The five in use (B, L, S, A, D) differ, and
// a new entry needs a letter of its own to be reached by one key press.
constexpr LookEntry kStyles[] = {
    {cmd::kLookLunaBlue, "Office 2007 (LunaBlue)(&B)"},
    {cmd::kLookObsidianBlack, "Office 2007 (ObsidianBlack)(&L)"},
    {cmd::kLookSilver, "Office 2007 (Silver)(&S)"},
    {cmd::kLookAqua, "Office 2007 (Aqua)(&A)"},
    {cmd::kLookWindows7, "Windows 7(&D)"},
    {cmd::kLookVs2005, "vs2005"},
    {cmd::kLookVs2008, "vs2008"},
    {cmd::kLookWindows2000, "windows2000"},
};

// Captions as the menu has them; the commands follow the ids (32820 opens the store settings,
// 32813 the user guide).
constexpr MenuEntry kDocumentMenu[] = {
    {"File", cmd::kMenuOpen, "Open"},
    {"File", 0, "Save As"},
    {"File", cmd::kMenuExit, "Exit(&X)"},
    {"View>Common View", cmd::kMenuPrintItemView, "Print Item View"},
    {"View>Common View", cmd::kMenuDumpDataView, "Dump Data View"},
    {"View>Common View", cmd::kMenuAirMessageView, "Air Message View"},
    {"View>NB-Iot View", cmd::kMenuPsPhyLog, "PS / PHY LOG"},
    {"View>NB-Iot View", cmd::kCellMeasure, "Cell Meas"},
    {"Setting>Common Setting", cmd::kLoadLogInf, "Load Log Information"},
    {"Setting>Common Setting", cmd::kFileStoreSetting, "Split File By Size"},
    {"Setting>Common Setting", cmd::kSplitByTime, "Splite File By Time"},
    {"Setting>UE Setting", cmd::kFilterSetting, "Filter Setting"},
    {"Setting>UE Setting", cmd::kLogMaxSize, "Log Max Size"},
    {"Command>NB-Iot", cmd::kDumpMemory, "Dump Memory"},
    {"Command>NB-Iot", cmd::kUeAssert, "Send Assert"},
    {"Command>NB-Iot", cmd::kCloseUeHeart, "Close Heart"},
    {"Tools", cmd::kExportByAir, "Export Wireshark Air Data"},
    {"Tools", cmd::kExportByString, "Export Wireshark String"},
    {"Tools", cmd::kSplit, "Split File"},
    {"Tools", cmd::kAutoTest, "AutoTest"},
    {"Tools", cmd::kRigdeck, "Rigdeck"},
    {"Tools>7300E Tools", cmd::kAt, "ATCommand"},
    {"Tools>7300E Tools", cmd::kWavetap, "Wavetap"},
    {"Tools>7300E Tools", cmd::kCellsift, "Cellsift"},
    {"Help", cmd::kUserGuide, "About"},
};

}  // namespace

// The tables have static storage, so a returned span stays valid for the whole run and the caller
// frees nothing.
std::span<const RibbonElement> RibbonElements() { return kRibbon; }
std::span<const RibbonElement> ApplicationMenu() { return kApplicationMenu; }
std::span<const LookEntry> StyleMenu() { return kStyles; }
// A ">" in a row's path parts a menu from its submenu: "Tools>7300E Tools" lies under "Tools".
std::span<const MenuEntry> DocumentMenu() { return kDocumentMenu; }

// Walks the ribbon rows once and keeps a name whenever it differs from the last one kept: the
// thirteen "Common" rows give one entry, then "View" starts the next. If a category's rows were
// split by another's, its name would come out twice.
std::vector<std::string> RibbonCategories(int show_ble) {
  std::vector<std::string> categories;
  for (const RibbonElement& element : kRibbon) {
    // The empty test has to come first, as back() on an empty vector is undefined.
    if (!categories.empty() && categories.back() == element.category) continue;
    // Only 0 hides this category; any other value keeps it. Just the name is left out here, and
    // RibbonElements() returns the same rows either way, so code that builds the tabs has to go by
    // this list.
    if (show_ble == 0 && element.category == kBleCategory) continue;
    // Copies the text, so the caller owns the names apart from the table.
    categories.emplace_back(element.category);
  }
  return categories;
}

}  // namespace qn
