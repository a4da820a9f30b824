/*
 * Builds a menu of colour swatches plus a free choice, and passes whichever colour is picked to
 * one callback as a COLORREF.
 */
#include "tracelens/ui/loglist/row_colour_menu.h"

#include <QColorDialog>
#include <QMenu>
#include <QPixmap>

#include "tracelens/ui/loglist/colorref.h"

namespace qn {

ColourPicker ColourDialogPicker() {
  return [](QWidget* parent) -> std::optional<QColor> {
    const QColor colour = QColorDialog::getColor(QColor(), parent);
    // QColorDialog reports a cancel as an invalid colour.
    if (!colour.isValid()) return std::nullopt;
    return colour;
  };
}

QMenu* BuildColorMenu(QWidget* parent, std::function<void(std::uint32_t)> chosen,
                      ColourPicker picker) {
  auto* menu = new QMenu("Color", parent);
  for (const PaletteColour& entry : kRowPalette) {
    QPixmap swatch(16, 16);
    swatch.fill(FromColorRef(entry.colorref));
    const QString name = QString::fromLatin1(entry.name.data(), qsizetype(entry.name.size()));
    const std::uint32_t colorref = entry.colorref;
    // The action fires long after this loop, so the lambda holds its own copies of the callback
    // and the colour; with `parent` as context, the connection ends when `parent` is destroyed.
    menu->addAction(QIcon(swatch), name, parent, [chosen, colorref] { chosen(colorref); });
  }
  menu->addAction("More color", parent, [parent, chosen, picker] {
    if (const std::optional<QColor> colour = picker(parent)) chosen(ToColorRef(*colour));
  });
  return menu;
}

}  // namespace qn
