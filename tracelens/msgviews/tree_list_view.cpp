/*
 * Shows rows of type, name and value in a tree and turns clicks, keys and menu choices into
 * commands on it. InsertItem creates a row and SetItemText fills its cells. On the way out,
 * TreeListModel::data converts the value text while the hex display is on, so the screen and the
 * copied lines agree. The inner tree sees mouse and key events first and passes them to the view
 * through two callbacks. The keys and the context menu end in the same On... methods, and ItemOf
 * guards the row accessors against indexes of another model.
 */
#include "tracelens/msgviews/tree_list_view.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "tracelens/msgviews/tree_list_text.h"

namespace qn {
namespace {

constexpr int kItemDataRole = Qt::UserRole;

// Only the Control bit is tested, so Ctrl+Shift+C counts as well. The keys must match the cases of
// RunKeyCommand: a key added only there would never reach it.
bool IsCommandKey(const QKeyEvent& event) {
  if (!(event.modifiers() & Qt::ControlModifier)) return false;
  switch (event.key()) {
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_E:
    case Qt::Key_H:
    case Qt::Key_S:
      return true;
    default:
      return false;
  }
}

// The tree inside the view: reports a left click on a row's label or right of it (never on the
// expander or the indentation), treats a click right of the last column as a click on the
// label, and hands the Ctrl command keys to the view.
class ClickReportingTree final : public QTreeView {
 public:
  ClickReportingTree(std::function<void(const QModelIndex&)> on_click,
                     std::function<bool(int)> on_command_key, QWidget* parent)
      : QTreeView(parent),
        on_click_(std::move(on_click)),
        on_command_key_(std::move(on_command_key)) {}

 protected:
  bool event(QEvent* event) override {
    // Ctrl+A and Ctrl+C are the view's commands here, not the item view's select all and copy.
    if (event->type() == QEvent::ShortcutOverride &&
        IsCommandKey(*static_cast<QKeyEvent*>(event))) {
      // Accepting the override makes Qt deliver the key as an ordinary key press, which
      // keyPressEvent then handles, instead of firing a shortcut bound to the same keys.
      event->accept();
      return true;
    }
    return QTreeView::event(event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (IsCommandKey(*event) && on_command_key_(event->key())) {
      event->accept();
      return;
    }
    QTreeView::keyPressEvent(event);
  }

  // Presses of other buttons, or below the last row, go straight to QTreeView. For a left press
  // the order matters: on_click_ runs before the base class moves the selection, so a listener
  // still finds the previously selected row.
  void mousePressEvent(QMouseEvent* event) override {
    QPoint point = event->position().toPoint();
    const QModelIndex row = RowAt(point.y());
    if (row.isValid() && event->button() == Qt::LeftButton) {
      const QRect label = visualRect(row);  // column 0 right of the indentation and expander
      // With an indentation of 12 and a label starting at x = 36, the expander covers 24 to 35,
      // and a press at 23 or less is swallowed.
      if (point.x() < label.left()) {
        // The expander (the last step of the indentation, on a row with children) opens or
        // closes the row; the rest of the indentation does nothing, as no row is hit there.
        if (model()->hasChildren(row) && point.x() >= label.left() - indentation())
          QTreeView::mousePressEvent(event);
        return;
      }
      // The last section is not stretched, so a wide view leaves an area where indexAt finds
      // nothing although the height matches a row. The press is moved to the middle of the label
      // to make the base class select that row.
      const bool right_of_columns = !indexAt(point).isValid();
      if (right_of_columns) point.setX(label.left() + label.width() / 2);
      on_click_(row);
      if (right_of_columns) {
        // Only the local position is replaced; the scene and global positions stay those of the
        // real press.
        QMouseEvent moved(event->type(), QPointF(point), event->scenePosition(),
                          event->globalPosition(), event->button(), event->buttons(),
                          event->modifiers());
        QTreeView::mousePressEvent(&moved);
        return;
      }
    }
    QTreeView::mousePressEvent(event);
  }

 private:
  // The row (column 0) at height y of the viewport, wherever x lies.
  QModelIndex RowAt(int y) const {
    // columnViewportPosition follows horizontal scrolling, so the probe stays in column 0. Below
    // the last row the result is invalid.
    return indexAt(QPoint(columnViewportPosition(0), y)).siblingAtColumn(0);
  }

  std::function<void(const QModelIndex&)> on_click_;
  std::function<bool(int)> on_command_key_;
};

}  // namespace

// Only the display role of the value column is converted, so the stored text survives switching
// back. With the hex display on, "10 255" is shown as "0x0a 0xff ".
QVariant TreeListModel::data(const QModelIndex& index, int role) const {
  QVariant stored = QStandardItemModel::data(index, role);
  if (!hex_values_ || role != Qt::DisplayRole || index.column() != CTreeListView::kValueColumn)
    return stored;
  const QString text = stored.toString();
  if (text.isEmpty()) return stored;
  return QString::fromStdString(FormatHexValue(text.toStdString()));
}

void TreeListModel::SetHexValues(bool on) {
  if (on == hex_values_) return;
  // Every value cell shows differently now; the views read them again.
  emit layoutAboutToBeChanged();
  // The flag changes between the two layout signals. A model reset would also refresh the cells,
  // but would lose the expanded rows and the selection.
  hex_values_ = on;
  emit layoutChanged();
}

// The model and the tree are children of the view, which deletes them. The callbacks capture this
// and are held by the tree, so they do not outlive the view's child objects.
CTreeListView::CTreeListView(QWidget* parent)
    : QWidget(parent),
      model_(new TreeListModel(0, kColumns, this)),
      tree_(new ClickReportingTree(
          [this](const QModelIndex& row) { emit ItemClicked(row, GetItemData(row)); },
          [this](int key) { return RunKeyCommand(key); }, this)),
      clipboard_([](const QString& text) { QGuiApplication::clipboard()->setText(text); }) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  tree_->setModel(model_);
  // SelectedItem depends on whole-row selection, because selectedRows lists only rows selected in
  // full.
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setUniformRowHeights(true);    // structure trees run to hundreds of rows
  tree_->setIndentation(kIndentation);  // dedicated RRC messages go 16 levels deep
  tree_->header()->setStretchLastSection(false);
  // The view's own menu, not the tree's.
  tree_->setContextMenuPolicy(Qt::NoContextMenu);
}

CTreeListView::~CTreeListView() = default;

// The model already has its three columns; this only sets the heading and width of one, and the
// model takes ownership of the heading item.
void CTreeListView::InsertColumn(int column, const QString& heading, int width) {
  if (column < 0 || column >= kColumns) return;
  model_->setHorizontalHeaderItem(column, new QStandardItem(heading));
  tree_->setColumnWidth(column, width);
}

void CTreeListView::FitColumnsToContents() {
  for (int column = 0; column < kColumns; ++column) {
    tree_->resizeColumnToContents(column);  // the texts and the header's
    const int wanted = tree_->columnWidth(column);
    // A type column that needs 420 pixels is cut to 300, and one that needs 35 gets 60.
    tree_->setColumnWidth(column, std::clamp(wanted, kMinColumnWidth, kMaxColumnWidths[column]));
  }
}

QModelIndex CTreeListView::InsertItem(const QModelIndex& parent, const std::string& label,
                                      std::uint32_t item_data) {
  // An invalid parent means top level, while a parent from another model yields no item: nothing
  // is inserted or signalled and the result is invalid.
  QStandardItem* above = parent.isValid() ? ItemOf(parent) : model_->invisibleRootItem();
  if (!above) return {};
  QList<QStandardItem*> cells;
  // Every column gets an item, even when empty, so that SetItemText later finds a cell to write
  // to.
  for (int column = 0; column < kColumns; ++column) {
    auto* cell = new QStandardItem;
    cell->setEditable(false);
    cells.append(cell);
  }
  cells[0]->setText(QString::fromStdString(label));
  cells[0]->setData(item_data, kItemDataRole);
  // Label and item data are set before the row joins the model, which then owns the cells.
  // Listeners of ItemInserted can read both, but the name and value are still empty at that point.
  above->appendRow(cells);
  const QModelIndex inserted = cells[0]->index();
  emit ItemInserted(inserted);
  return inserted;
}

// Removing the rows keeps the headings and columns, which clearing the model would drop.
void CTreeListView::DeleteAllItems() { model_->removeRows(0, model_->rowCount()); }

// Accepts an index in any column and returns the row's first cell; null for an invalid index or
// one of another model.
QStandardItem* CTreeListView::ItemOf(const QModelIndex& item) const {
  if (!item.isValid() || item.model() != model_) return nullptr;
  return model_->itemFromIndex(item.siblingAtColumn(0));
}

void CTreeListView::SetItemText(const QModelIndex& item, int column, const std::string& text) {
  if (column < 0 || column >= kColumns || !ItemOf(item)) return;
  QStandardItem* cell = model_->itemFromIndex(item.siblingAtColumn(column));
  if (!cell) return;
  // The value must come in undecorated: "12[0x0C]" stored again would gain a second suffix.
  cell->setText(QString::fromStdString(column == kValueColumn ? DecorateValueText(text) : text));
}

// Reads the item directly, not through the model's data, so the value comes back with its suffix
// and never in the hex display form.
std::string CTreeListView::GetItemText(const QModelIndex& item, int column) const {
  if (column < 0 || column >= kColumns || !ItemOf(item)) return {};
  const QStandardItem* cell = model_->itemFromIndex(item.siblingAtColumn(column));
  return cell ? cell->text().toStdString() : std::string();
}

std::uint32_t CTreeListView::GetItemData(const QModelIndex& item) const {
  const QStandardItem* row = ItemOf(item);
  return row ? row->data(kItemDataRole).toUInt() : 0;
}

// A row with data 0x00080004 below a top-level row with 0x00100020 gives 8 + 16 = 24. An index
// that is not a row of this tree gives 0.
unsigned CTreeListView::GetItemByteOffset(const QModelIndex& item) const {
  unsigned offset = 0;
  for (QModelIndex row = ItemOf(item) ? item.siblingAtColumn(0) : QModelIndex(); row.isValid();
       row = row.parent())
    offset += GetItemData(row) >> 16;
  return offset;
}

QModelIndex CTreeListView::SelectedItem() const {
  const QModelIndexList rows = tree_->selectionModel()->selectedRows(0);
  return rows.isEmpty() ? QModelIndex() : rows.first();
}

void CTreeListView::SelectItem(const QModelIndex& item) {
  if (!ItemOf(item)) return;
  // The Rows flag selects all columns; without it SelectedItem would not report the row.
  tree_->selectionModel()->setCurrentIndex(
      item.siblingAtColumn(0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

namespace {

// Children are closed before their parent, since collapsing a row alone leaves its descendants
// marked as expanded and they would reappear open with it.
void CollapseBranch(QTreeView& tree, const QModelIndex& item) {
  const QAbstractItemModel* model = item.model();
  if (!model->hasChildren(item)) return;
  for (int row = 0; row < model->rowCount(item); ++row)
    CollapseBranch(tree, model->index(row, 0, item));
  tree.collapse(item);
}

}  // namespace

void CTreeListView::OnCollapseAll() {
  const QModelIndex first = model_->index(0, 0);
  if (!first.isValid()) return;
  // Painting is held back while the branch closes row by row, and must be switched on again before
  // returning.
  setUpdatesEnabled(false);
  CollapseBranch(*tree_, first);
  setUpdatesEnabled(true);
}

void CTreeListView::OnExpandAll() {
  const QModelIndex first = model_->index(0, 0);
  if (!first.isValid()) return;
  setUpdatesEnabled(false);
  tree_->expandRecursively(first);
  setUpdatesEnabled(true);
}

// Reads through the model, so the hex display applies. With it on, a value such as "abc" is copied
// as empty text.
QString CTreeListView::FormatItemLine(const QModelIndex& item) const {
  const auto text = [&](int column) {
    return model_->data(item.siblingAtColumn(column)).toString();
  };
  return text(0) + "  " + text(1) + "  " + text(kValueColumn);
}

void CTreeListView::OnCopyAll() {
  const QModelIndex first = model_->index(0, 0);
  if (!first.isValid()) return;
  QString text;
  // Walks the model depth first, so collapsed rows are copied too. Each level adds four spaces: a
  // row at depth 2 starts with eight. The lambda is a std::function because it calls itself.
  const std::function<void(const QModelIndex&, int)> add = [&](const QModelIndex& item, int depth) {
    text += QString(4 * depth, ' ') + FormatItemLine(item) + "\r\n";
    for (int row = 0; row < model_->rowCount(item); ++row)
      add(model_->index(row, 0, item), depth + 1);
  };
  add(first, 0);
  CopyText(text);
}

// Writes the bare line without indentation or line end, and leaves the clipboard alone when no row
// is selected.
void CTreeListView::OnCopySelected() {
  const QModelIndex selected = SelectedItem();
  if (selected.isValid()) CopyText(FormatItemLine(selected));
}

void CTreeListView::OnToggleHex() {
  model_->SetHexValues(!model_->HexValues());
  tree_->viewport()->update();
}

// An empty sink discards the copy.
void CTreeListView::CopyText(const QString& text) {
  if (clipboard_) clipboard_(text);
}

// True means the key was a command, even if it had nothing to do, such as Ctrl+S without a
// selection; the tree then does not handle it.
bool CTreeListView::RunKeyCommand(int key) {
  switch (key) {
    case Qt::Key_A:
      OnCollapseAll();
      return true;
    case Qt::Key_C:
      OnCopyAll();
      return true;
    case Qt::Key_E:
      OnExpandAll();
      return true;
    case Qt::Key_H:
      OnToggleHex();
      return true;
    case Qt::Key_S:
      OnCopySelected();
      return true;
    default:
      return false;
  }
}

// The key names are only part of the labels; the keys themselves are handled by RunKeyCommand. The
// state of "Copy Selected" is fixed here, so the selection must be settled first.
QMenu* CTreeListView::BuildContextMenu() {
  auto* menu = new QMenu(this);
  menu->addAction("&Collapse All     CTRL+A", this, &CTreeListView::OnCollapseAll);
  menu->addAction("&Expand All           CTRL+E", this, &CTreeListView::OnExpandAll);
  menu->addAction("&Copy All             CTRL+C", this, &CTreeListView::OnCopyAll);
  QAction* copy_selected =
      menu->addAction("&Copy Selected       CTRL+S", this, &CTreeListView::OnCopySelected);
  copy_selected->setEnabled(SelectedItem().isValid());
  if (add_column_enabled_) menu->addAction("Add Column", this, &CTreeListView::AddColumnRequested);
  return menu;
}

void CTreeListView::contextMenuEvent(QContextMenuEvent* event) {
  // A right click on a row, on its label, its indentation or right of it, selects the row first.
  const QPoint point = tree_->viewport()->mapFrom(this, event->pos());
  // A right click on the header lies outside the viewport: the menu opens but the selection stays.
  if (tree_->viewport()->rect().contains(point)) {
    const QModelIndex row =
        tree_->indexAt(QPoint(tree_->columnViewportPosition(0), point.y())).siblingAtColumn(0);
    if (row.isValid()) SelectItem(row);
  }
  QMenu* menu = BuildContextMenu();
  // popup returns at once, so the menu has to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Focus goes back to the tree, where the Ctrl keys are handled.
  connect(menu, &QMenu::aboutToHide, tree_, [this] { tree_->setFocus(); });
  menu->popup(event->globalPos());
}

}  // namespace qn
