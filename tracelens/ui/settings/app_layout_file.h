// The application layout file "AppConfig.xml" in the program folder: the tool version that
// heads the window title, the two version texts of the status bar and the status-bar panes.
// The viewer only reads it; it ships with the program.
//
// Layout (root element's name free; an XML declaration before it is allowed):
//   <root UEVer= SotfVer= ToolVer=>
//     <StatusBarPane Valid= EnableCount=>          (several: the last wins)
//       <StatusBarPaneItem ClassName="Vector">     (the list element; Name allowed)
//         <any StatusBarType= StatusBarMsgId= StatusBarValid= StatusBarSequence=
//              StatusPaneWidth= StatusBarName= StatusBarToolTip=/>   one per pane, in order
// A child of StatusBarPane without ClassName before the list ends the item reading there.
// A missing integer reads as 0; one that is not a number reads as 0 and is logged.
// Bounds, each applied with a line in the application log: at most kMaxStatusPanes items are
// read; EnableCount is at most the number of items read, or 1 when none was read;
// a StatusPaneWidth other than 0 (the default width) is held within 1..kMaxStatusPaneWidth.
#pragma once

#include <filesystem>

#include "tracelens/capture/config/app_config.h"

namespace qn {

inline constexpr char kAppConfigFileName[] = "AppConfig.xml";

// Pane roles (StatusBarType) the viewer writes texts to.
inline constexpr int kStatusBarTitle = 0;         // title or connection name
inline constexpr int kStatusBarSoftVersion = 1;   // "Soft Version: " + SotfVer
inline constexpr int kStatusBarBoardVersion = 2;  // "Board Version: " + UEVer
inline constexpr int kStatusBarRecvKBps = 8;      // received KB/s
inline constexpr int kStatusBarSentKBps = 9;      // sent KB/s
inline constexpr int kStatusBarRecvRecords = 10;  // received records/s
inline constexpr int kStatusBarSentRecords = 11;  // sent records/s
inline constexpr int kStatusBarStoreSize = 12;    // store file size

inline constexpr int kMaxStatusPanes = 64;
inline constexpr int kMaxStatusPaneWidth = 1000;  // pixels

// Results of LoadAppConfig.
inline constexpr int kAppConfigRead = 0;
inline constexpr int kAppConfigNotLoaded = -1;  // missing, unreadable or not XML: defaults stay

// Reads the file at `path` into the version texts and StatusBarPane of `settings`.
int LoadAppConfig(CAppConfig* settings, const std::filesystem::path& path);

}  // namespace qn
