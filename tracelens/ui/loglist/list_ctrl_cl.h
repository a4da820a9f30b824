// CListCtrlCl: a table whose cells can each have their own text colour (AutoTest's result and
// log lists). A selected row is drawn with the highlight background but keeps each cell's text
// colour; rows are 25 pixels high.
#pragma once

#include <QTableWidget>
#include <cstdint>
#include <map>
#include <utility>

namespace qn {

class CListCtrlCl : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 25;
  static constexpr std::uint32_t kDefaultTextColour = 0;  // black

  explicit CListCtrlCl(QWidget* parent = nullptr);

  // Sets the text colour (COLORREF 0x00BBGGRR) of one cell; a second call for the same cell
  // replaces the first.
  void SetItemTextColor(int row, int column, std::uint32_t colorref);
  // The cell's text colour: its own, else the default (black).
  std::uint32_t ItemTextColor(int row, int column) const;
  std::size_t TextColorCount() const { return text_colours_.size(); }

 private:
  std::map<std::pair<int, int>, std::uint32_t> text_colours_;
};

}  // namespace qn
