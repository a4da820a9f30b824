// The "Color" submenu of the log list's context menu: fourteen palette colours and "More color"
// (the colour dialog). The chosen colour goes to the list as a COLORREF (0x00BBGGRR), the form
// the settings keep row colours in.
#pragma once

#include <QColor>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

class QMenu;
class QWidget;

namespace qn {

struct PaletteColour {
  std::uint32_t colorref;  // 0x00BBGGRR
  std::string_view name;
};

// In menu order.
inline constexpr PaletteColour kRowPalette[] = {
    {0x000000, "black"},   {0x000080, "dark red"}, {0x008000, "dark green"}, {0x008080, "olive"},
    {0x800000, "navy"},    {0x800080, "purple"},   {0x808000, "teal"},       {0x808080, "grey"},
    {0x0000FF, "red"},     {0x00FF00, "green"},    {0x00FFFF, "yellow"},     {0xFF0000, "blue"},
    {0xFF00FF, "magenta"}, {0xFFFF00, "cyan"}};

// Asks for any colour (the standard colour dialog); nullopt when cancelled.
using ColourPicker = std::function<std::optional<QColor>(QWidget* parent)>;
ColourPicker ColourDialogPicker();

// The "Color" submenu (owned by `parent`): a palette entry, or "More color" after the picker's
// OK, calls `chosen` with the colour; a cancelled picker calls nothing.
QMenu* BuildColorMenu(QWidget* parent, std::function<void(std::uint32_t colorref)> chosen,
                      ColourPicker picker = ColourDialogPicker());

}  // namespace qn
