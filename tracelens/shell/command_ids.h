// Command ids of the viewer's ribbon, document menu and tab context menu. The numbers are the
// ones the settings, tools and other windows of the suite know the commands by.
#pragma once

namespace qn::cmd {

// Shares its value with kLookFirst, so one switch cannot have a case for both.
inline constexpr int kLookWindows2000 = 205;
// Lower end of the range that reading and showing a look accept, inclusive. A look numbered below
// it would be replaced by the default.
inline constexpr int kLookFirst = 205;
inline constexpr int kLookVs2005 = 209;
inline constexpr int kLookVs2008 = 210;
// The same number as kDefaultAppLook, which is written out separately; changing one does not
// change the other.
inline constexpr int kLookLunaBlue = 215;
// The only look IsDarkLook accepts, and the only named one without an entry in the colour table.
inline constexpr int kLookObsidianBlack = 216;
inline constexpr int kLookSilver = 217;
inline constexpr int kLookAqua = 218;
inline constexpr int kLookWindows7 = 219;
// Inclusive upper end; a look added above 219 needs this raised, or it is treated as out of range.
inline constexpr int kLookLast = 219;

// From here on the ids are above 32767: stored in a signed 16-bit integer, 32803 would turn into
// -32733. Each value is used once, with gaps between groups.
inline constexpr int kConnect = 32803;
// A separate id from kOpenFile, so code that compares against one does not match the other.
inline constexpr int kMenuOpen = 32804;
inline constexpr int kMenuPrintItemView = 32806;
inline constexpr int kMenuDumpDataView = 32807;
inline constexpr int kMenuAirMessageView = 32809;
inline constexpr int kDumpMemory = 32811;
inline constexpr int kUserGuide = 32813;
inline constexpr int kLoadLogInf = 32815;
inline constexpr int kUeAssert = 32816;
inline constexpr int kFilterSetting = 32818;
inline constexpr int kLogMaxSize = 32819;
inline constexpr int kFileStoreSetting = 32820;
inline constexpr int kExportByAir = 32821;
inline constexpr int kExportByString = 32822;
inline constexpr int kMenuPsPhyLog = 32823;
inline constexpr int kCellMeasure = 32850;
inline constexpr int kSplit = 32853;
inline constexpr int kAutoTest = 32855;
inline constexpr int kSwitchDb = 32856;
inline constexpr int kCloseUeHeart = 32858;
inline constexpr int kRigdeck = 32859;
inline constexpr int kAt = 32860;
inline constexpr int kSplitByTime = 32861;
inline constexpr int kWavetap = 32862;
inline constexpr int kCellsift = 32863;
inline constexpr int kCodeforge = 32868;
inline constexpr int kSaveAs = 32869;
inline constexpr int kReset = 32870;
inline constexpr int kOpenFile = 32871;
inline constexpr int kDownload = 32872;
inline constexpr int kSearchDown = 32873;
inline constexpr int kSearchUp = 32874;
inline constexpr int kItemScroll = 32875;
inline constexpr int kBookMark = 32876;
inline constexpr int kPsPhy = 32877;
inline constexpr int kUserLog = 32878;
inline constexpr int kCloseTab = 32879;
inline constexpr int kCloseOthers = 32880;
inline constexpr int kParsingLibrary = 32881;
inline constexpr int kFota = 32882;
inline constexpr int kAirMessage = 32883;
inline constexpr int kReleaseVersion = 32884;
inline constexpr int kUnCompress = 32892;
inline constexpr int kSaveItemConfig = 32893;
inline constexpr int kHexBin = 32894;
inline constexpr int kLoadItemConfig = 32895;
// kExit and kMenuExit are likewise two distinct ids.
inline constexpr int kExit = 57602;
inline constexpr int kMenuExit = 57665;

}  // namespace qn::cmd
