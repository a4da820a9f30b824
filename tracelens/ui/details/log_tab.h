// LogTab: the page of a log tab: the list beside the structure view over the hex view, in two
// CDynSplitterWnd splitters (their active pane follows the focus), or the list alone (tabs
// without detail panes). A click on a row shows its details (RecordDetails) and asks the
// air-message window to select the message at that IndexId.
//
// Pane sizes with details, from the page's width W and height H (each product truncated): the
// detail column 0.3 W, but at least kReadableDetailWidth up to half the page, so that the
// structure view shows its Value column at the main window's default size; the list the rest;
// structure view 0.7 H over hex view 0.3 H. They are set again on every resize of the page.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "tracelens/ui/details/detail_views.h"
#include "tracelens/ui/details/record_details.h"
#include "tracelens/ui/export/list_exports.h"

class QModelIndex;
class QSplitter;

namespace qn {

class HexView;
class LogListView;

struct PaneSizes {
  int list_w = 0, detail_w = 0, struct_h = 0, hex_h = 0;
  bool operator==(const PaneSizes&) const = default;
};
inline constexpr int kReadableDetailWidth = 640;
PaneSizes LogTabPaneSizes(int width, int height);

class LogTab final : public QWidget {
  Q_OBJECT

 public:
  // `detail_panes` false: the list alone. `decoders` null: the program's decoders.
  explicit LogTab(bool detail_panes = true, DetailDecoders* decoders = nullptr,
                  QWidget* parent = nullptr);
  ~LogTab() override;

  LogListView* List() const { return list_; }
  HexView* Hex() const { return hex_; }
  // The window above the hex view (null until SetStructView gives one).
  QWidget* StructPane() const { return struct_pane_; }
  QSplitter* OuterSplitter() const { return outer_; }
  QSplitter* InnerSplitter() const { return inner_; }
  // The structure view that receives the clicked rows' structures (null: none). With detail
  // panes, a `pane` given (the view's window) goes above the hex view in place of the previous
  // one, and the tab owns it.
  void SetStructView(IStructView* view, QWidget* pane = nullptr);
  // Whether the decode library is in its reduced (mini) mode, asked at each click: the hex
  // view then shows every byte as 0xFF.
  void SetMiniModeSource(std::function<bool()> mini) { mini_mode_ = std::move(mini); }
  // A new store: both detail panes show nothing.
  void ResetPanes();
  // What a click on the list's row at `position` does.
  void OnRowClicked(std::int64_t position);

  // The list's exports, over the table it shows: the text and raw-data dialogs, and the
  // Wireshark file of the store's IP packets (`air`: ESM data transport, else IP reports).
  void SaveAsText();
  void ExportRawData();
  void ExportPcap(bool air, const QString& default_name);
  // Prompt, file dialog and progress window of the exports (tests replace them).
  ListExportContext& ExportSettings() { return export_context_; }

 signals:
  // The air-message window selects the message at or after this IndexId.
  void AirLocateRequested(qint64 index_id);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayoutPanes();
  ListExportContext ExportContextNow() const;

  std::unique_ptr<DetailDecoders> own_decoders_;
  DetailDecoders* decoders_ = nullptr;
  IStructView* struct_view_ = nullptr;
  LogListView* list_ = nullptr;
  QSplitter* outer_ = nullptr;
  QSplitter* inner_ = nullptr;
  QWidget* struct_pane_ = nullptr;
  HexView* hex_ = nullptr;
  ListExportContext export_context_;
  std::function<bool()> mini_mode_;
};

}  // namespace qn
