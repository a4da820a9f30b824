// The log list's context menu and its row marks: every entry is a slot of the list or a signal
// the host connects to its dialogs and exports; the colour palette sets the row colour of the
// clicked row's trace id.
#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTableView>

#include "tracelens/capture/config/app_config.h"
#include "tracelens/ui/loglist/colorref.h"
#include "tracelens/ui/loglist/log_list_view.h"

namespace qn {

namespace {

QIcon Swatch(std::uint32_t colorref) {
  QPixmap pixmap(16, 16);
  pixmap.fill(FromColorRef(colorref));
  return QIcon(pixmap);
}

}  // namespace

// Returns null without a pager, for a row outside 0 .. RowCount() - 1, or when the pager cannot
// give the row. The menu passes -1 for a click below the last row, so the row actions that look a
// row up here simply do nothing then.
const ListRow* LogListView::RowAtPosition(std::int64_t row) const {
  RowPager* pager = model_->Pager();
  return pager && row >= 0 && row < model_->RowCount() ? pager->RowAt(row) : nullptr;
}

// The clicked row becomes current before the menu opens. The entries get its position in the list
// and not its model row, because the window may move while exec() runs its own event loop and a
// model row would then stand for another position.
void LogListView::ShowContextMenu(const QPoint& pos) {
  const QModelIndex index = table_->indexAt(pos);
  if (index.isValid()) table_->setCurrentIndex(index);
  const std::unique_ptr<QMenu> menu =
      MakeContextMenu(index.isValid() ? model_->PositionOf(index.row()) : -1);
  menu->exec(table_->viewport()->mapToGlobal(pos));
  table_->setFocus();
}

bool LogListView::Connected() const { return CAppConfig::GetInstance()->m_bConnected.load() != 0; }

std::unique_ptr<QMenu> LogListView::MakeContextMenu(std::int64_t row) {
  auto menu = std::make_unique<QMenu>(this);
  // The entry flips follow_ as it is at the click. setChecked() does not emit triggered(), so
  // showing the present state does not call SetFollow().
  QAction* scroll = menu->addAction(tr("&Scroll"), this, [this] { SetFollow(!follow_); });
  scroll->setCheckable(true);
  scroll->setChecked(follow_);
  menu->addAction(tr("&Find"), this, &LogListView::FindRequested);
  QMenu* filter = menu->addMenu(tr("Filter"));
  filter->addAction(tr("Extract Item"), this, [this, row] { ExtractByItem(row); });
  filter->addAction(tr("Extract Type"), this, [this, row] { ExtractByType(row); });
  filter->addAction(tr("Extract Source"), this, [this, row] { ExtractBySource(row); });
  // While a capture runs, what needs the finished store is left out.
  if (!Connected()) {
    filter->addAction(tr("Extract raw data"), this, &LogListView::ExportRawDataRequested);
    filter->addAction(tr("Advance"), this, &LogListView::AdvancedExtractRequested);
  }
  menu->addAction(tr("Goto Line"), this, &LogListView::GotoLineRequested);
  menu->addSeparator();
  if (!Connected()) {
    menu->addAction(tr("&Bookmark Item"), this, [this, row] { BookmarkRow(row); });
    menu->addAction(tr("Primitive Message"), this, &LogListView::PrimitiveMessagesRequested);
  }
  menu->addAction(tr("&Copy Content"), this, &LogListView::CopyContent);
  if (!Connected()) menu->addAction(tr("&Save as txt"), this, &LogListView::SaveAsTextRequested);
  menu->addAction(tr("&Column Setting"), this, &LogListView::ColumnSettingsRequested);
  menu->addAction(tr("Color Clean"), this, [this, row] { ClearRowColour(row); });
  AddColourMenu(*menu, row);
  return menu;
}

void LogListView::AddColourMenu(QMenu& menu, std::int64_t row) {
  QMenu* colours = menu.addMenu(tr("Color"));
  // The row and colour are captured by value, since both locals are gone when an entry is
  // triggered.
  for (std::uint32_t colour : kRowPalette) {
    QAction* action = colours->addAction(Swatch(colour), QString(), this,
                                         [this, row, colour] { SetRowColour(row, colour); });
    action->setData(colour);
  }
  colours->addAction(tr("More color"), this, [this, row] {
    // A cancelled dialog returns an invalid colour, and the row then keeps the one it has.
    const QColor chosen = QColorDialog::getColor(Qt::white, this);
    if (chosen.isValid()) SetRowColour(row, ToColorRef(chosen));
  });
}

// The located row keeps its image across page loads until another row is located.
void LogListView::MarkLocated(std::int64_t row) {
  if (const ListRow* found = RowAtPosition(row)) model_->SetLocatedIndexId(found->Row.IndexId);
}

// try_emplace() keeps the first caption when the row is bookmarked already. The map is changed
// directly and tells no view, hence the explicit repaint.
void LogListView::BookmarkRow(std::int64_t row) {
  const ListRow* found = RowAtPosition(row);
  if (!found) return;
  model_->Bookmarks().try_emplace(found->Row.IndexId, found->Row.Content);
  model_->RefreshMarks();
}

// The colour belongs to the trace id: colouring one row of trace 7 colours the rows of trace 7
// alike. A row with TraceId -1 has no trace to key the colour by and is left alone.
void LogListView::SetRowColour(std::int64_t row, std::uint32_t colour) {
  const ListRow* found = RowAtPosition(row);
  if (!found || found->Row.TraceId == -1) return;
  std::map<int, int> colours = model_->TraceColours();
  colours[found->Row.TraceId] = static_cast<int>(colour);
  // Copied before the model signals its repaint, so the emit below does not depend on a row the
  // pager owns.
  const int trace_id = found->Row.TraceId;
  model_->SetTraceColours(std::move(colours));
  emit TraceColourChanged(trace_id, colour);
}

void LogListView::ClearRowColour(std::int64_t row) {
  const ListRow* found = RowAtPosition(row);
  if (!found || found->Row.TraceId == -1) return;
  std::map<int, int> colours = model_->TraceColours();
  const int trace_id = found->Row.TraceId;
  // A trace without a colour ends here, so neither a repaint nor a signal follows.
  if (colours.erase(trace_id) == 0) return;
  model_->SetTraceColours(std::move(colours));
  // -1 in place of a colour tells the listener that the trace has lost its colour.
  emit TraceColourChanged(trace_id, -1);
}

}  // namespace qn
