/*
 * Builds the page of a log tab and carries a row click from the list to the detail panes. A click
 * becomes a position, the list's pager turns that into a row, and a short-lived RecordDetails
 * fills the panes before the air-locate signal goes out. A page built without detail panes leaves
 * the splitters, hex view and decoders null, which the methods here test for.
 */
#include "tracelens/ui/details/log_tab.h"

#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "tracelens/ui/details/hex_view.h"
#include "tracelens/ui/loglist/dyn_splitter_wnd.h"
#include "tracelens/ui/loglist/log_list_view.h"

namespace qn {

PaneSizes LogTabPaneSizes(int width, int height) {
  const auto part = [](int whole, double fraction) {
    return std::max(static_cast<int>(whole * fraction), 0);
  };
  // A width of 1000 gives max(300, min(640, 500)) = 500, 1600 gives 640 and 3000 gives 900, so the
  // fixed width wins only in the middle range.
  const int detail = std::max(part(width, 0.3), std::min(kReadableDetailWidth, part(width, 0.5)));
  return {std::max(width - detail, 0), detail, part(height, 0.7), part(height, 0.3)};
}

LogTab::LogTab(bool detail_panes, DetailDecoders* decoders, QWidget* parent)
    : QWidget(parent), list_(new LogListView), export_context_(DefaultExportContext(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The list's menu asks for its exports; they run over the list's table here.
  connect(list_, &LogListView::SaveAsTextRequested, this, &LogTab::SaveAsText);
  connect(list_, &LogListView::ExportRawDataRequested, this, &LogTab::ExportRawData);
  if (!detail_panes) {
    layout->addWidget(list_);
    return;
  }
  if (!decoders) {
    own_decoders_ = std::make_unique<BoundDetailDecoders>();
    decoders = own_decoders_.get();
  }
  decoders_ = decoders;
  outer_ = new CDynSplitterWnd(Qt::Horizontal, this);
  inner_ = new CDynSplitterWnd(Qt::Vertical, outer_);
  outer_->addWidget(list_);
  outer_->addWidget(inner_);
  hex_ = new HexView(inner_);
  inner_->addWidget(hex_);
  layout->addWidget(outer_);
  connect(list_->Table(), &QTableView::clicked, this,
          [this](const QModelIndex& index) {
            OnRowClicked(list_->Model()->PositionOf(index.row()));
          });
}

LogTab::~LogTab() = default;

void LogTab::SetStructView(IStructView* view, QWidget* pane) {
  if (!inner_) return;  // no detail panes
  struct_view_ = view;
  // The same pane passed again must return here, or the delete below would destroy the widget
  // about to be inserted. A null pane changes the view and keeps the present window.
  if (!pane || pane == struct_pane_) return;
  delete struct_pane_;
  struct_pane_ = pane;
  inner_->insertWidget(0, pane);
  LayoutPanes();
}

void LogTab::ResetPanes() {
  if (struct_view_) struct_view_->ClearStructView();
  if (hex_) hex_->ClearHexView();
}

void LogTab::OnRowClicked(std::int64_t position) {
  RowPager* pager = list_->Model()->Pager();
  const ListRow* row = pager ? pager->RowAt(position) : nullptr;
  if (!row) return;
  // Set before ShowDetails, so that it applies to the bytes about to be shown; with no source
  // given the mode is off.
  if (hex_) hex_->SetMiniMode(mini_mode_ && mini_mode_());
  if (decoders_) {
    // The payload comes from the store the list shows, read at the click.
    RecordDetails details(pager->Db(), *decoders_);
    details.SetViews(struct_view_, hex_);
    details.ShowDetails(row->Row);
  }
  emit AirLocateRequested(row->Row.IndexId);
}

ListExportContext LogTab::ExportContextNow() const {
  // A copy, so the store's pointer and row count last for one export and the settings reached
  // through ExportSettings stay as they were.
  ListExportContext context = export_context_;
  if (RowPager* pager = list_->Model()->Pager()) {
    context.db = &pager->Db();
    context.table = pager->Table();
    context.row_count = pager->RowCount();
  }
  return context;
}

void LogTab::SaveAsText() { SaveListAsText(ExportContextNow()); }

void LogTab::ExportRawData() { ExportListRawData(ExportContextNow()); }

void LogTab::ExportPcap(bool air, const QString& default_name) {
  ExportListPcap(ExportContextNow(), air ? PcapSource::kAir : PcapSource::kIpReport, default_name);
}

void LogTab::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutPanes();
}

void LogTab::LayoutPanes() {
  if (!outer_) return;
  const PaneSizes sizes = LogTabPaneSizes(width(), height());
  outer_->setSizes({sizes.list_w, sizes.detail_w});
  // Until a structure pane is inserted, the hex view is the sole child and fills the splitter
  // whatever size it is given.
  inner_->setSizes({sizes.struct_h, sizes.hex_h});
}

}  // namespace qn
