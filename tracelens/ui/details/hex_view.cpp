/*
 * Paints the state held by model_ and turns Qt events into calls on it; the widget itself keeps
 * only drag, auto-scroll and mode state. New bytes, column settings and resizes go through
 * Relayout, which gives the model the font cell and viewport size, then copies its scroll limits
 * to the bars and requests a repaint. Caret moves and row scrolling skip the layout but still sync
 * the bars. In the other direction scrollContentsBy carries bar movement into the model, with
 * syncing_ marking changes that came from the model.
 */
#include "tracelens/ui/details/hex_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <optional>

namespace qn {

namespace {

const QColor kAddressText(59, 129, 243);
const QColor kAsciiText(65, 65, 211);
const QColor kHexText(0, 0, 0);
const QColor kBackground(255, 255, 255);
const QColor kSelTextNoFocus(0, 200, 0);
const QColor kSelBackNoFocus(0, 90, 210);

// An empty result makes keyPressEvent pass the key to the base class instead of moving the caret.
std::optional<HexKey> KeyOf(int key) {
  switch (key) {
    case Qt::Key_PageUp:
      return HexKey::kPageUp;
    case Qt::Key_PageDown:
      return HexKey::kPageDown;
    case Qt::Key_End:
      return HexKey::kEnd;
    case Qt::Key_Home:
      return HexKey::kHome;
    case Qt::Key_Left:
      return HexKey::kLeft;
    case Qt::Key_Up:
      return HexKey::kUp;
    case Qt::Key_Right:
      return HexKey::kRight;
    case Qt::Key_Down:
      return HexKey::kDown;
    default:
      return std::nullopt;
  }
}

}  // namespace

// The setters already lay the model out, but with a client size of zero; the closing Relayout
// supplies the real font cell and viewport size.
HexView::HexView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  model_.SetAddressDigits(4);
  model_.SetShowAddress(true);
  model_.SetShowAscii(true);
  model_.SetBytesPerRow(16);
  auto_scroll_.setInterval(kAutoScrollMs);
  connect(&auto_scroll_, &QTimer::timeout, this, &HexView::AutoScrollTick);
  Relayout();
}

// The mini flag is read only here, so changing it does not alter bytes already on show; it takes
// effect with the next record.
void HexView::ShowMessageData(std::span<const std::uint8_t> bytes) {
  model_.SetData(bytes, mini_);
  Relayout();
}

void HexView::HighlightBytes(std::uint16_t offset, std::uint16_t length) {
  model_.Highlight(offset, length);
  // Highlighting can scroll the model to the range, so the bars must follow; the column layout is
  // unchanged and needs no Relayout.
  SyncScrollBars();
  viewport()->update();
}

void HexView::ClearHexView() {
  model_.Clear();
  Relayout();
}

void HexView::Copy() {
  // The clipboard takes ownership of the data. Without a selection its present contents are left
  // alone.
  if (QMimeData* data = SelectionMimeData()) QApplication::clipboard()->setMimeData(data);
}

QMimeData* HexView::SelectionMimeData() const {
  if (!model_.HasSelection()) return nullptr;
  auto* data = new QMimeData;
  const std::vector<std::uint8_t> binary = model_.CopyBinary();
  data->setData(kBinaryDataMime, QByteArray(reinterpret_cast<const char*>(binary.data()),
                                            static_cast<qsizetype>(binary.size())));
  data->setText(QString::fromStdString(model_.CopyText()));
  return data;
}

void HexView::SelectAll() {
  model_.SelectAll();
  viewport()->update();
}

void HexView::SetBytesPerRow(int bpr) {
  model_.SetBytesPerRow(bpr);
  Relayout();
}

void HexView::SetShowAddress(bool show) {
  model_.SetShowAddress(show);
  Relayout();
}

void HexView::SetShowAscii(bool show) {
  model_.SetShowAscii(show);
  Relayout();
}

// Check marks are read from the model as the menu is built, so a menu kept across a settings
// change would show stale marks.
QMenu* HexView::BuildContextMenu() {
  auto* menu = new QMenu(this);
  menu->addAction("&Copy       CTRL+C", this, &HexView::Copy);
  menu->addAction("&Select All CTRL+A", this, &HexView::SelectAll);
  QMenu* per_line = menu->addMenu("&Set Bytes/line");
  for (int bpr : {16, 32, 64}) {
    QAction* action = per_line->addAction(QStringLiteral("&%1 Bytes").arg(bpr), this,
                                          [this, bpr] { SetBytesPerRow(bpr); });
    action->setCheckable(true);
    action->setChecked(model_.BytesPerRowSetting() == bpr);
  }
  QAction* address =
      menu->addAction("&Show Address", this, [this] { SetShowAddress(!model_.ShowAddress()); });
  address->setCheckable(true);
  address->setChecked(model_.ShowAddress());
  QAction* ascii =
      menu->addAction("&Show Ascii", this, [this] { SetShowAscii(!model_.ShowAscii()); });
  ascii->setCheckable(true);
  ascii->setChecked(model_.ShowAscii());
  return menu;
}

void HexView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = BuildContextMenu();
  menu->exec(event->globalPos());
  delete menu;
}

// Layout comes first because it computes the scroll limits and clamps the positions that
// SyncScrollBars then copies. The width of '0' serves as the cell width for each column, which
// relies on a fixed-pitch font.
void HexView::Relayout() {
  const QFontMetrics metrics(font());
  model_.Layout(metrics.horizontalAdvance(QLatin1Char('0')), metrics.height(), viewport()->width(),
                viewport()->height());
  SyncScrollBars();
  viewport()->update();
}

void HexView::SyncScrollBars() {
  const HexLayout& l = model_.GetLayout();
  // Setting one bar can call scrollContentsBy, which reads both. Without the flag, a vertical
  // change would write the horizontal bar's old value over the model's new one.
  syncing_ = true;
  verticalScrollBar()->setRange(0, static_cast<int>(l.max_top_row));
  // A viewport lower than one row has no full rows, hence the minimum step of 1.
  verticalScrollBar()->setPageStep(std::max(l.full_rows, 1));
  verticalScrollBar()->setValue(static_cast<int>(model_.TopRow()));
  horizontalScrollBar()->setRange(0, l.max_hscroll);
  horizontalScrollBar()->setPageStep(std::max(l.text_w, 1));
  horizontalScrollBar()->setSingleStep(l.char_w);
  horizontalScrollBar()->setValue(model_.HScroll());
  syncing_ = false;
}

void HexView::scrollContentsBy(int, int) {
  if (syncing_) return;
  model_.SetTopRow(verticalScrollBar()->value());
  model_.SetHScroll(horizontalScrollBar()->value());
  viewport()->update();
}

void HexView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Relayout();
}

QRect HexView::TextRect() const {
  const HexLayout& l = model_.GetLayout();
  return {l.text_left, l.text_top, l.text_w, l.text_h};
}

void HexView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), kBackground);
  const HexLayout& l = model_.GetLayout();
  if (model_.Length() > 0) {
    painter.save();
    painter.setClipRect(TextRect().adjusted(-2, 0, 2, 0));
    painter.setFont(font());
    const std::uint32_t total = model_.TotalRows();
    // paint_rows counts a partly visible bottom row too; the second condition ends the loop early
    // when the data has fewer rows.
    for (int i = 0; i < l.paint_rows && model_.TopRow() + i < total; ++i) {
      PaintRow(painter, model_.TopRow() + i, l.text_top + HexViewModel::kTopBand + i * l.char_h);
    }
    painter.restore();
  }
  // Drawn after restore(), so the text clip does not cut it, and outside the length test, so an
  // empty view shows "data len 0".
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(QRect(5, 2, 195, 28), Qt::TextSingleLine,
                   QStringLiteral("data len %1").arg(model_.Length()));
}

// Draws the row in its normal colours first, then paints the selected part over it, then the
// caret. The caret must come last because it inverts what is already there.
void HexView::PaintRow(QPainter& painter, std::uint32_t row, int y) {
  const HexLayout& l = model_.GetLayout();
  const int left = l.text_left - model_.HScroll();
  const int flags = Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop;
  if (l.addr_w > 0) {
    painter.setPen(kAddressText);
    painter.drawText(QRect(left + l.addr_x, y, l.addr_w - HexViewModel::kColumnGap, l.char_h),
                     flags, QString::fromStdString(model_.AddressText(row)));
  }
  const QString hex = QString::fromStdString(model_.HexText(row));
  const int hex_left = left + l.hex_x;
  painter.setPen(kHexText);
  painter.drawText(QRect(hex_left, y, l.hex_w, l.char_h), flags, hex);
  if (model_.HasSelection()) {
    const std::uint32_t row_first = row * static_cast<std::uint32_t>(l.bpr);
    const std::uint32_t row_last = row_first + static_cast<std::uint32_t>(l.bpr) - 1;
    if (model_.SelStart() <= row_last && model_.SelEnd() >= row_first) {
      const int first = static_cast<int>(std::max(model_.SelStart(), row_first) - row_first);
      const int last = static_cast<int>(std::min(model_.SelEnd(), row_last) - row_first);
      const bool focused = hasFocus();
      const QColor back = focused ? palette().color(QPalette::Highlight) : kSelBackNoFocus;
      const QColor text = focused ? palette().color(QPalette::HighlightedText) : kSelTextNoFocus;
      // Each byte takes three cells: two digits and a gap. Bytes 2 to 4 of a row run from cell 6
      // to cell 14, and the matching text is 8 characters from index 6; the gap after the last
      // byte stays unfilled.
      const int x0 = hex_left + 3 * first * l.char_w;
      const int x1 = hex_left + (3 * last + 2) * l.char_w;
      painter.fillRect(QRect(x0, y + 1, x1 - x0 + 1, l.char_h - 1), back);
      painter.setPen(text);
      painter.drawText(QRect(x0, y, x1 - x0 + 1, l.char_h), flags,
                       hex.mid(3 * first, 3 * (last - first) + 2));
    }
  }
  if (l.ascii_w > 0) {
    painter.setPen(kAsciiText);
    painter.drawText(QRect(left + l.ascii_x, y, l.ascii_w, l.char_h), flags,
                     QString::fromLatin1(model_.AsciiText(row)));
  }
  // The caret: a painted bar over the nibble under the cursor.
  if (hasFocus() && model_.Cursor() / static_cast<std::uint32_t>(l.bpr) == row) {
    // With 16 bytes per row, cursor 18 on its low nibble is column 2 of row 1, so the bar covers
    // cell 3 * 2 + 1 = 7.
    const int c = static_cast<int>(model_.Cursor() % static_cast<std::uint32_t>(l.bpr));
    const int x = hex_left + (3 * c + (model_.HighNibble() ? 0 : 1)) * l.char_w;
    // XOR with white inverts the pixels, which keeps the digit readable under the bar. The normal
    // mode is restored because the same painter draws the following rows.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(QRect(x, y + 1, l.char_w, l.char_h - 1), Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
}

void HexView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) return Copy();
  if (event->matches(QKeySequence::SelectAll)) return SelectAll();
  const auto key = KeyOf(event->key());
  if (!key) return QAbstractScrollArea::keyPressEvent(event);
  model_.OnKey(*key, event->modifiers() & Qt::ShiftModifier);
  SyncScrollBars();
  viewport()->update();
}

void HexView::mousePressEvent(QMouseEvent* event) {
  // Focus is taken before the button test, so a right click or a click on an empty view also
  // focuses it.
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton || model_.Length() == 0) return;
  const QPoint pos = event->position().toPoint();
  model_.Press(pos.x(), pos.y());
  // Moves inside this box do not select, so a slightly shaky click leaves no selection. With a
  // distance of 10, a press at x = 100 gives a box from 95 to 104.
  const int cx = QApplication::startDragDistance();
  drag_start_ = QRect(pos.x() - cx / 2, pos.y() - cx / 2, cx, cx);
  viewport()->update();
}

void HexView::mouseMoveEvent(QMouseEvent* event) {
  // SetData clears the anchor, so moves after new bytes arrive in mid-drag select nothing until
  // the next press.
  if (!(event->buttons() & Qt::LeftButton) || model_.Length() == 0 ||
      model_.Anchor() == HexViewModel::kNone) {
    return;
  }
  const QPoint pos = event->position().toPoint();
  if (drag_start_.isValid() && drag_start_.contains(pos)) return;
  drag_start_ = QRect();  // from now on every move selects
  const QRect text = TextRect();
  const int bottom = text.top() + text.height();
  if (pos.y() < text.top() || pos.y() >= bottom) {
    auto_scroll_dir_ = pos.y() < text.top() ? -1 : 1;
    const int distance = pos.y() < text.top() ? text.top() - pos.y() + 1 : pos.y() - bottom + 1;
    auto_scroll_divider_ = AutoScrollDivider(distance);
    auto_scroll_point_ = pos;
    // The countdown is loaded only when the timer starts. Reloading it on each move would keep
    // postponing the scroll while the mouse is moving.
    if (!auto_scroll_.isActive()) {
      auto_scroll_countdown_ = auto_scroll_divider_;
      auto_scroll_.start();
    }
  } else {
    auto_scroll_.stop();
  }
  model_.DragTo(pos.x(), pos.y());
  viewport()->update();
}

// Keeps a drag going while the mouse rests outside the text and sends no move events. Rows scroll
// before DragTo because the hit test depends on the top row; the stored point then reaches a new
// row. A divider of 7 gives one row per 8 ticks, or 40 ms.
void HexView::AutoScrollTick() {
  if (model_.Length() == 0) return auto_scroll_.stop();
  if (auto_scroll_countdown_ > 0) {
    --auto_scroll_countdown_;
    return;
  }
  auto_scroll_countdown_ = auto_scroll_divider_;
  model_.ScrollRows(auto_scroll_dir_);
  model_.DragTo(auto_scroll_point_.x(), auto_scroll_point_.y());
  SyncScrollBars();
  viewport()->update();
}

// Selection and anchor survive the release, so a following Shift+arrow extends the dragged range.
void HexView::mouseReleaseEvent(QMouseEvent*) {
  auto_scroll_.stop();
  viewport()->update();
}

void HexView::mouseDoubleClickEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint pos = event->position().toPoint();
  // Press is not called here: it would clear the selection and leave the byte unselected.
  model_.SelectByteAt(pos.x(), pos.y());
  viewport()->update();
}

void HexView::wheelEvent(QWheelEvent* event) {
  // A wheel notch is 120 units, positive when turned away from the user, so +120 becomes -1: one
  // row up.
  model_.ScrollRows(event->angleDelta().y() / -120);
  SyncScrollBars();
  viewport()->update();
}

void HexView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The caret and the selection colours depend on hasFocus(), so both focus events need a repaint.
  viewport()->update();
}

void HexView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

}  // namespace qn
