/*
 * Keeps the chosen look as a number in an ini file and turns such a number into a Qt palette. The
 * number is checked when it is read and again when it is shown, not when it is written. A look is
 * either the dark palette or a light one built from the colour table.
 */
#include "tracelens/shell/app_look.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "tracelens/shell/command_ids.h"

namespace qn {

namespace {

constexpr std::string_view kSection = "Settings";
constexpr std::string_view kKey = "ApplicationLook";

struct LookColours {
  int look;
  QRgb accent;  // selection and highlight
  QRgb window;  // window and button background
};

// Colours are 0xAARRGGBB. Valid numbers without an entry, such as 206 or 213, get the plain grey
// palette of LookPalette; the dark look is handled before the table is searched.
constexpr LookColours kLookColours[] = {
    {cmd::kLookWindows2000, 0xFF000080, 0xFFD4D0C8}, {cmd::kLookVs2005, 0xFF316AC5, 0xFFECE9D8},
    {cmd::kLookVs2008, 0xFF3399FF, 0xFFF0F0F0},      {cmd::kLookLunaBlue, 0xFF3D6EB4, 0xFFDCE7F5},
    {cmd::kLookSilver, 0xFF6D7F96, 0xFFE8EAEE},      {cmd::kLookAqua, 0xFF2E8B9A, 0xFFDDEFF1},
    {cmd::kLookWindows7, 0xFF3399FF, 0xFFF0F0F0},
};

// Tests the range only: 213 passes although it has no name, and 300 becomes 215.
int ValidLook(int look) {
  return look >= cmd::kLookFirst && look <= cmd::kLookLast ? look : kDefaultAppLook;
}

IniFile Registry() { return IniFile(ConfigDir() + "registry.ini"); }

QPalette DarkPalette() {
  QPalette p;
  const QColor window(0x2B, 0x2B, 0x2B), base(0x1E, 0x1E, 0x1E), text(0xE6, 0xE6, 0xE6);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::Highlight, QColor(0x3D, 0x6E, 0xB4));
  p.setColor(QPalette::HighlightedText, Qt::white);
  // setColor without a group writes all groups, so these disabled colours must follow the general
  // ones.
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  return p;
}

}  // namespace

int ReadApplicationLook(std::vector<std::string>& refusals) {
  const IniFile registry = Registry();
  NumericSettings numbers(registry);
  const int look =
      numbers.Get(kSection, kKey, kDefaultAppLook, {cmd::kLookFirst, cmd::kLookLast});
  // Messages are added behind those the caller already has.
  refusals.insert(refusals.end(), numbers.Refusals().begin(), numbers.Refusals().end());
  return look;
}

bool WriteApplicationLook(int look) {
  // The folder must exist before the file can be created in it.
  MakeDirPath(ConfigDir());
  // WriteInt's result is negated, so true from it counts as failure.
  return !Registry().WriteInt(kSection, kKey, look);
}

bool IsDarkLook(int look) { return ValidLook(look) == cmd::kLookObsidianBlack; }

QPalette LookPalette(int look) {
  look = ValidLook(look);
  if (IsDarkLook(look)) return DarkPalette();
  QPalette p(QColor(0xF0, 0xF0, 0xF0));
  for (const LookColours& colours : kLookColours) {
    if (colours.look != look) continue;
    // This replaces the whole palette, which is why Base and Text are set after the loop.
    p = QPalette(QColor::fromRgb(colours.window));
    p.setColor(QPalette::Highlight, QColor::fromRgb(colours.accent));
    p.setColor(QPalette::HighlightedText, Qt::white);
  }
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::Text, Qt::black);
  return p;
}

void ApplyApplicationLook(QApplication& app, int look) {
  // If the style cannot be created, the current one stays and only the palette changes.
  if (QStyle* fusion = QStyleFactory::create("Fusion")) app.setStyle(fusion);
  app.setPalette(LookPalette(look));
}

}  // namespace qn
