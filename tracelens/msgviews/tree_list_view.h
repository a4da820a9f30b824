// CTreeListView: a tree whose rows carry the three texts type, name and value under a header,
// the base of the structure view. Every row keeps a 32-bit item data, (byte offset relative to
// its parent row << 16) | byte length, in Qt::UserRole of its first column.
//
// What the user has of it:
//   - the value column decorates numbers when they are stored (DecorateValueText) and shows them
//     in hexadecimal while the hex display is on (FormatHexValue);
//   - a context menu "&Collapse All", "&Expand All", "&Copy All", "&Copy Selected" (enabled only
//     with a selected row) and, when enabled, "Add Column"; a right click on a row selects it
//     first;
//   - Ctrl+A collapse all, Ctrl+E expand all, Ctrl+C copy all, Ctrl+S copy selected, Ctrl+H the
//     hex display; expanding and collapsing touch only the first top-level row's subtree;
//   - a left click on a row's label or anywhere right of it reports the row (ItemClicked) before
//     the row is selected; a click on the expander or the indentation reports nothing.
#pragma once

#include <QStandardItemModel>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class QMenu;
class QTreeView;

namespace qn {

class IHexView;

// The value column's model: while the hex display is on, column 2 shows FormatHexValue of the
// stored text (Qt::DisplayRole); the stored text stays in the item.
class TreeListModel final : public QStandardItemModel {
  Q_OBJECT
 public:
  using QStandardItemModel::QStandardItemModel;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool HexValues() const { return hex_values_; }
  void SetHexValues(bool on);

 private:
  bool hex_values_ = false;
};

class CTreeListView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumns = 3;  // type, name, value
  static constexpr int kValueColumn = 2;

  explicit CTreeListView(QWidget* parent = nullptr);
  ~CTreeListView() override;

  QTreeView* GetTreeCtrl() const { return tree_; }
  TreeListModel* Model() const { return model_; }

  // The header text and width of column `column` (0 .. 2).
  void InsertColumn(int column, const QString& heading, int width);
  // Each column as wide as its texts (the type column with the indentation of its deepest row),
  // within kMinColumnWidth and that column's bound of kMaxColumnWidths, so that a deep tree
  // keeps its names and values in sight. The widths InsertColumn gave hold until a fill.
  void FitColumnsToContents();
  static constexpr int kMinColumnWidth = 60;
  static constexpr int kMaxColumnWidths[kColumns] = {300, 200, 600};
  static constexpr int kIndentation = 12;  // pixels a level

  // Rows are addressed by their index in column 0. A new row below `parent` (invalid: a
  // top-level row), with `label` as its column-0 text; reported by ItemInserted.
  QModelIndex InsertItem(const QModelIndex& parent, const std::string& label,
                         std::uint32_t item_data = 0);
  void DeleteAllItems();
  // Column texts (UTF-8). Column 2 is decorated when stored; a column out of range or an index
  // that is not a row of this tree is ignored (empty text when read).
  void SetItemText(const QModelIndex& item, int column, const std::string& text);
  std::string GetItemText(const QModelIndex& item, int column) const;
  std::uint32_t GetItemData(const QModelIndex& item) const;
  // The high 16 bits of the item data summed over the row and every row above it: the row's
  // byte offset in the whole structure.
  unsigned GetItemByteOffset(const QModelIndex& item) const;
  // The selected (caret) row, invalid without one.
  QModelIndex SelectedItem() const;
  void SelectItem(const QModelIndex& item);

  // The hex view the structure view highlights bytes in (null: none).
  void SetLinkedView(IHexView* view) { linked_view_ = view; }
  IHexView* GetLinkedView() const { return linked_view_; }
  // Whether the context menu holds "Add Column".
  void SetAddColumnEnabled(bool enabled) { add_column_enabled_ = enabled; }
  // Where copies go; by default the system clipboard.
  void SetClipboardSink(std::function<void(const QString&)> sink) { clipboard_ = std::move(sink); }

  // The commands of the menu and the keys.
  void OnCollapseAll();
  void OnExpandAll();
  void OnCopyAll();
  void OnCopySelected();
  void OnToggleHex();
  bool HexValues() const { return model_->HexValues(); }

  // The context menu as it opens now (the caller owns it).
  QMenu* BuildContextMenu();
  // What a copy of `item` writes: type, two spaces, name, two spaces, value (shown as the value
  // column shows it).
  QString FormatItemLine(const QModelIndex& item) const;

 signals:
  void ItemInserted(const QModelIndex& item);
  // A left click on a row's label or right of it; sent before the selection changes.
  void ItemClicked(const QModelIndex& item, std::uint32_t item_data);
  void AddColumnRequested();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QStandardItem* ItemOf(const QModelIndex& item) const;
  bool RunKeyCommand(int key);
  void CopyText(const QString& text);

  TreeListModel* model_;
  QTreeView* tree_;
  IHexView* linked_view_ = nullptr;
  bool add_column_enabled_ = false;
  std::function<void(const QString&)> clipboard_;
};

}  // namespace qn
