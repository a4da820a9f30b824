// Application looks: the "Style" choices 205 to 219, kept in the application's registry file
// ("registry.ini" in the config folder, section "Settings", key "ApplicationLook", default 215)
// and shown as Qt's Fusion style with a palette per look. ObsidianBlack is dark; the others are
// light palettes with their own accent colour.
#pragma once

#include <string>
#include <vector>

class QApplication;
class QPalette;

namespace qn {

inline constexpr int kDefaultAppLook = 215;

// Reads the stored look; a missing file gives 215. A value that is no whole number in
// 205..219 gives 215 too, and its message is appended to `refusals`.
int ReadApplicationLook(std::vector<std::string>& refusals);
// Stores the look; false when the file cannot be written.
bool WriteApplicationLook(int look);

// The palette of a look (a look outside 205..219 is shown as 215).
QPalette LookPalette(int look);
bool IsDarkLook(int look);
// Fusion with the look's palette, for the whole application.
void ApplyApplicationLook(QApplication& app, int look);

}  // namespace qn
