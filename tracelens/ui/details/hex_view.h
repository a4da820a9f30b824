// HexView: the read-only hex view window over a HexViewModel: address, hex and ASCII columns,
// a painted caret, keyboard and mouse selection with auto-scroll while dragging outside the
// text, copy to the clipboard (text and the "BinaryData" form) and a context menu (copy,
// select all, 16/32/64 bytes per line, address and ASCII columns).
// In the mini decode-library mode every byte shows as 0xFF; only the view's copy is masked.
#pragma once

#include <QAbstractScrollArea>
#include <QTimer>

#include "tracelens/ui/details/detail_views.h"
#include "tracelens/ui/details/hex_view_model.h"

class QMenu;
class QMimeData;

namespace qn {

// The clipboard type of the binary copy: a little-endian u32 count, then the bytes.
inline constexpr char kBinaryDataMime[] = "application/x-qn-binarydata";

class HexView final : public QAbstractScrollArea, public IHexView {
  Q_OBJECT

 public:
  static constexpr int kAutoScrollMs = 5;

  explicit HexView(QWidget* parent = nullptr);

  void SetMiniMode(bool mini) { mini_ = mini; }

  // IHexView
  void ShowMessageData(std::span<const std::uint8_t> bytes) override;
  void HighlightBytes(std::uint16_t offset, std::uint16_t length) override;
  void ClearHexView() override;

  void Copy();
  void SelectAll();
  void SetBytesPerRow(int bpr);
  void SetShowAddress(bool show);
  void SetShowAscii(bool show);
  // The clipboard contents of the current selection (null without one).
  QMimeData* SelectionMimeData() const;
  // The context menu (built anew each time; the caller owns it).
  QMenu* BuildContextMenu();

  const HexViewModel& Model() const { return model_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void Relayout();
  void SyncScrollBars();
  void AutoScrollTick();
  void PaintRow(QPainter& painter, std::uint32_t row, int y);
  QRect TextRect() const;

  HexViewModel model_;
  bool mini_ = false;
  QTimer auto_scroll_;
  QPoint auto_scroll_point_;
  int auto_scroll_dir_ = 0;
  int auto_scroll_divider_ = 1;
  int auto_scroll_countdown_ = 0;
  QRect drag_start_;
  bool syncing_ = false;
};

}  // namespace qn
