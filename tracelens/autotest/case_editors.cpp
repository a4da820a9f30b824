/*
 * Two modal editors for test cases: one edits a single case with its expected AT replies and
 * primitives, the other edits a top case and opens the first for each case it adds or modifies.
 * Each dialog works on its own copy, and a case goes back into the top case only when its dialog
 * was accepted, so a cancelled edit changes nothing there. In the case editor, list changes go
 * into the copy at once, while name, command and time-out are written on a valid Save. Row n of an
 * expected list and element n of its vector are the same entry, so both must change together.
 */
#include "tracelens/autotest/case_editors.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <climits>
#include <functional>

namespace qn {

namespace {

using autotest::ItemCaseInfo;
using autotest::RevItem;
using autotest::RevMsgItem;

// These titles are also what Button() compares against to tell the two groups apart.
constexpr const char* kAtGroup = "ReceiveAT";
constexpr const char* kMsgGroup = "ReceivePrimative";
constexpr int kFirstSleep = 1000;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Shows `value` in `box`. A negative wait from the file (it runs as none) widens the range, so
// that OK without an edit keeps it.
void SetMs(QSpinBox* box, int value) {
  // The minimum must be set before the value, because a spin box clamps to its range: -5 gives a
  // minimum of -5 and shows -5, while 20 gives min(20, 0) = 0. A later non-negative value
  // therefore brings the minimum back to 0.
  box->setMinimum(std::min(value, 0));
  box->setValue(value);
}

QSpinBox* MsBox(QWidget* parent, int value) {
  auto* box = new QSpinBox(parent);
  // A new spin box stops at 99, so the range is widened before the first value goes in; otherwise
  // 1000 ms would show as 99.
  box->setRange(0, INT_MAX);
  SetMs(box, value);
  return box;
}

// A field that holds a text of any length: QLineEdit's default limit of 32767 characters would
// cut a longer text from the file, and OK without an edit would save it cut.
QLineEdit* TextField(QWidget* parent, const std::string& text = {}) {
  auto* field = new QLineEdit(parent);
  // The limit has to be raised before setText, which cuts the text to the limit in force at that
  // moment.
  field->setMaxLength(INT_MAX);
  field->setText(Text(text));
  return field;
}

// Position of the selected entry, or -1.
int Selection(const QListWidget& list) {
  // Asks for the selection and not the current row, since a list can have a current row while
  // nothing is selected.
  const QList<QListWidgetItem*> selected = list.selectedItems();
  return selected.isEmpty() ? -1 : list.row(selected.front());
}

// The overloads let the list templates below serve both kinds of entry; a primitive is shown by
// its name, not its id.
QString EntryText(const RevItem& item) { return ExpectedEntryText(item.SleepTime, item.CmdText); }
QString EntryText(const RevMsgItem& item) {
  return ExpectedEntryText(item.SleepTime, item.MsgName);
}

template <typename Item>
void ShowEntries(QListWidget& list, const std::vector<Item>& items) {
  list.clear();
  for (const Item& item : items) list.addItem(EntryText(item));
}

// Insert before the selected entry; nothing without a selection.
template <typename Item>
void InsertBeforeSelection(QListWidget& list, std::vector<Item>& items, Item item) {
  const int p = Selection(list);
  // The -1 of an empty selection ends here, so an insert into an empty list does nothing; the
  // first entry has to come from add.
  if (p < 0 || p >= static_cast<int>(items.size())) return;
  // The row text is built before the item is moved into the vector, as a moved-from item may have
  // lost its text.
  list.insertItem(p, EntryText(item));
  items.insert(items.begin() + p, std::move(item));
}

// Swaps the selected entry with its neighbour `step` (-1 up, +1 down) and keeps it selected;
// nothing at either end.
template <typename Item>
void MoveSelection(QListWidget& list, std::vector<Item>& items, int step) {
  const int p = Selection(list);
  const int q = p + step;
  // p needs its own test: without a selection p is -1, and a step down gives q = 0, which would
  // pass the range check on q. With three entries, p = 2 and step 1 give q = 3, which is refused.
  if (p < 0 || q < 0 || q >= static_cast<int>(items.size())) return;
  std::swap(items[static_cast<std::size_t>(p)], items[static_cast<std::size_t>(q)]);
  // The rows stay where they are and only their texts are rewritten from the swapped vector
  // elements.
  list.item(p)->setText(EntryText(items[static_cast<std::size_t>(p)]));
  list.item(q)->setText(EntryText(items[static_cast<std::size_t>(q)]));
  // The selection follows the entry to q, so repeated clicks on an arrow keep moving the same
  // entry.
  list.clearSelection();
  list.setCurrentRow(q);
}

template <typename Item>
void DeleteSelection(QListWidget& list, std::vector<Item>& items) {
  const int p = Selection(list);
  if (p < 0 || p >= static_cast<int>(items.size())) return;
  // takeItem detaches the row and hands its ownership to the caller, hence the delete.
  delete list.takeItem(p);
  items.erase(items.begin() + p);
}

}  // namespace

// A wait of 1000 and the text "OK" give "sleep time:1000 ms OK". The text is appended after arg()
// has run, so a "%1" inside it stays as it is.
QString ExpectedEntryText(int sleep_time, const std::string& text) {
  return QStringLiteral("sleep time:%1 ms ").arg(sleep_time) + Text(text);
}

// The fields read item_, not the parameter, which has been moved from by then. Members are
// initialised in declaration order, so item_ must stay declared ahead of the three fields.
COneTestCase::COneTestCase(ItemCaseInfo item, PrimitiveList primitives, AutoTestPrompts prompts,
                           QWidget* parent)
    : QDialog(parent),
      item_(std::move(item)),
      primitives_(std::move(primitives)),
      prompts_(std::move(prompts)),
      case_name_(TextField(this, item_.CaseName)),
      send_at_(TextField(this, item_.SendCmd)),
      timeout_(MsBox(this, item_.CaseWaitTime)) {
  setWindowTitle("Add Test Case");
  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel("CaseName:", this), 0, 0);
  fields->addWidget(case_name_, 0, 1);
  fields->addWidget(new QLabel("SendAT:", this), 1, 0);
  fields->addWidget(send_at_, 1, 1);
  fields->addWidget(new QLabel("Timeout:", this), 2, 0);
  fields->addWidget(timeout_, 2, 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("Save", QDialogButtonBox::AcceptRole);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  // The two build calls create the list widgets, so they must run before FillLists() below uses
  // them.
  layout->addWidget(BuildAtGroup());
  layout->addWidget(BuildMsgGroup());
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &COneTestCase::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &COneTestCase::reject);
  FillLists();
}

// One group of expected entries: its list, the input of a new entry with its time-out, and the
// six list commands in the order add, insert, delete sel, delete all, up, down.
QGroupBox* COneTestCase::BuildGroup(const char* title, const char* input_label, QWidget* input,
                                    QListWidget*& list, QSpinBox*& sleep,
                                    const std::array<std::function<void()>, 6>& commands) {
  // list and sleep are references to the dialog's members and are filled in here. The input
  // arrives without a parent and is handed to the group, which then owns it.
  auto* group = new QGroupBox(title, this);
  auto* grid = new QGridLayout(group);
  list = new QListWidget(group);
  sleep = MsBox(group, kFirstSleep);
  input->setParent(group);
  grid->addWidget(new QLabel("ReceiveList", group), 0, 0);
  grid->addWidget(list, 1, 0, 1, 6);
  grid->addWidget(new QLabel(input_label, group), 2, 0);
  grid->addWidget(input, 2, 1, 1, 2);
  grid->addWidget(new QLabel("SleepTime:", group), 2, 3);
  grid->addWidget(sleep, 2, 4);
  // Caption i belongs to commands[i], so a change of order here must be made in both callers too.
  // The six buttons fill columns 0 to 5, the width that the list spans.
  constexpr const char* kCaptions[] = {"add", "insert", "delete sel", "delete all", "↑", "↓"};
  for (std::size_t i = 0; i < commands.size(); ++i) {
    auto* button = new QPushButton(kCaptions[i], group);
    // Push buttons in a dialog are auto-default, so Enter in a text field could otherwise trigger
    // a list command.
    button->setAutoDefault(false);
    grid->addWidget(button, 3, static_cast<int>(i));
    connect(button, &QPushButton::clicked, this, commands[i]);
  }
  return group;
}

QWidget* COneTestCase::BuildAtGroup() {
  // The input must exist before the call. The lambdas capture only this and read the members when
  // clicked, so it does not matter that the list is still being created when they are made.
  at_command_ = TextField(nullptr);
  return BuildGroup(kAtGroup, "ATCommand:", at_command_, at_list_, at_sleep_,
                    {[this] { AddAt(); }, [this] { InsertAt(); }, [this] { DeleteAt(); },
                     [this] { DeleteAllAt(); }, [this] { MoveAt(-1); }, [this] { MoveAt(1); }});
}

QWidget* COneTestCase::BuildMsgGroup() {
  message_ = new QComboBox;
  // The combo box has no line edit until it is editable, so this comes before the uses of
  // lineEdit().
  message_->setEditable(true);
  message_->lineEdit()->setMaxLength(INT_MAX);
  // Without this, Enter would add the typed text to the box as an item of its own, though it names
  // no known primitive.
  message_->setInsertPolicy(QComboBox::NoInsert);
  for (const MsgIdName& primitive : primitives_) {
    message_->addItem(Text(primitive.strName), primitive.nId);
  }
  if (message_->count() > 0) message_->setCurrentIndex(0);
  // textEdited fires for the user's typing but not for text set by code, so the filter can rewrite
  // the field without calling itself again.
  connect(message_->lineEdit(), &QLineEdit::textEdited, this, &COneTestCase::FilterPrimitives);
  return BuildGroup(kMsgGroup, "Message:", message_, msg_list_, msg_sleep_,
                    {[this] { AddMsg(); }, [this] { InsertMsg(); }, [this] { DeleteMsg(); },
                     [this] { DeleteAllMsg(); }, [this] { MoveMsg(-1); }, [this] { MoveMsg(1); }});
}

// Both groups have the same captions, so the group title is needed to pick one. Buttons outside a
// group, such as Save, are not found; no match gives null.
QPushButton* COneTestCase::Button(const QString& group, const QString& text) const {
  for (auto* box : findChildren<QGroupBox*>()) {
    if (box->title() != group) continue;
    for (auto* button : box->findChildren<QPushButton*>()) {
      if (button->text() == text) return button;
    }
  }
  return nullptr;
}

void COneTestCase::FillLists() {
  ShowEntries(*at_list_, item_.RevCmdItems);
  ShowEntries(*msg_list_, item_.RevMsgItems);
}

bool COneTestCase::CheckAtFields() {
  // This box starts at 1000 and so has a minimum of 0, which makes 0 the one value below 1 that
  // can occur.
  if (at_sleep_->value() == 0) {
    prompts_.tell(this, "AT Sleep is less 1");
    return false;
  }
  // An empty expected reply would make the runner refuse to start the case, so it is kept out
  // here.
  if (at_command_->text().isEmpty()) {
    prompts_.tell(this, "Send AT is empty");
    return false;
  }
  return true;
}

void COneTestCase::AddAt() {
  if (!CheckAtFields()) return;
  RevItem item{at_command_->text().toStdString(), at_sleep_->value()};
  at_list_->addItem(EntryText(item));
  item_.RevCmdItems.push_back(std::move(item));
}

void COneTestCase::InsertAt() {
  if (!CheckAtFields()) return;
  InsertBeforeSelection(*at_list_, item_.RevCmdItems,
                        RevItem{at_command_->text().toStdString(), at_sleep_->value()});
}

void COneTestCase::DeleteAt() {
  if (prompts_.ask(this, "delete item ?")) DeleteSelection(*at_list_, item_.RevCmdItems);
}

void COneTestCase::DeleteAllAt() {
  if (!prompts_.ask(this, "delete all ?")) return;
  at_list_->clear();
  item_.RevCmdItems.clear();
}

void COneTestCase::MoveAt(int step) { MoveSelection(*at_list_, item_.RevCmdItems, step); }

// Compares the whole text, case included, with the full list and not the filtered one, so a
// half-typed name is refused even if the popup shows a match. Of equal names the first wins. The
// pointer refers into primitives_; null means the user has already been told.
const MsgIdName* COneTestCase::LookUpPrimitive() {
  const std::string text = message_->currentText().toStdString();
  for (const MsgIdName& primitive : primitives_) {
    if (primitive.strName == text) return &primitive;
  }
  prompts_.tell(this, "please select message");
  return nullptr;
}

void COneTestCase::AddMsg() {
  if (msg_sleep_->value() == 0) {
    prompts_.tell(this, "AT Sleep is less 1");
    return;
  }
  const MsgIdName* primitive = LookUpPrimitive();
  if (!primitive) return;
  RevMsgItem item{primitive->nId, primitive->strName, msg_sleep_->value()};
  msg_list_->addItem(EntryText(item));
  item_.RevMsgItems.push_back(std::move(item));
}

void COneTestCase::InsertMsg() {
  const MsgIdName* primitive = LookUpPrimitive();
  if (!primitive) return;
  InsertBeforeSelection(*msg_list_, item_.RevMsgItems,
                        RevMsgItem{primitive->nId, primitive->strName, msg_sleep_->value()});
}

void COneTestCase::DeleteMsg() {
  if (prompts_.ask(this, "delete item ?")) DeleteSelection(*msg_list_, item_.RevMsgItems);
}

void COneTestCase::DeleteAllMsg() {
  if (!prompts_.ask(this, "delete all ?")) return;
  msg_list_->clear();
  item_.RevMsgItems.clear();
}

void COneTestCase::MoveMsg(int step) {
  if (!LookUpPrimitive()) return;
  MoveSelection(*msg_list_, item_.RevMsgItems, step);
}

// Narrows the box to the names that contain the typed text in either case: "ab" keeps "xAb1", and
// an empty text brings back the full list.
void COneTestCase::FilterPrimitives(const QString& text) {
  const QString wanted = text.toUpper();
  // Clearing and refilling changes the current item several times; listeners of the combo box must
  // not see those steps.
  message_->blockSignals(true);
  message_->clear();
  for (const MsgIdName& primitive : primitives_) {
    const QString name = Text(primitive.strName);
    if (name.toUpper().contains(wanted)) message_->addItem(name, primitive.nId);
  }
  // clear() and the first addItem() both overwrite the edit field, so the typed text is put back
  // once the list is complete.
  message_->setEditText(text);
  message_->lineEdit()->setCursorPosition(static_cast<int>(text.size()));
  message_->blockSignals(false);
  // No popup opens when nothing matches or while the dialog is not on screen.
  if (message_->count() > 0 && isVisible()) message_->showPopup();
}

// Both checks come before the first write, so a refused Save leaves the dialog open and these
// item_ fields as they were. The expected lists need no copying, as each list command has already
// changed them.
void COneTestCase::accept() {
  if (case_name_->text().isEmpty()) {
    prompts_.tell(this, "case name is empty");
    return;
  }
  if (send_at_->text().isEmpty()) {
    prompts_.tell(this, "Send AT is empty");
    return;
  }
  item_.CaseName = case_name_->text().toStdString();
  item_.SendCmd = send_at_->text().toStdString();
  item_.CaseWaitTime = timeout_->value();
  QDialog::accept();
}

// A new top case starts with an empty name and a delay of 1000 ms; an existing one has its name,
// delay and cases loaded from the copy in top_.
CEditorTopCase::CEditorTopCase(autotest::CaseBook& book, autotest::CaseInfo top, bool is_new,
                               PrimitiveList primitives, AutoTestPrompts prompts, QWidget* parent)
    : QDialog(parent),
      book_(book),
      top_(std::move(top)),
      primitives_(std::move(primitives)),
      prompts_(std::move(prompts)),
      run_case_([](COneTestCase& dialog) { return dialog.exec() == QDialog::Accepted; }),
      name_(TextField(this)),
      delay_(MsBox(this, kFirstSleep)),
      cases_(new QTableWidget(0, 4, this)) {
  setWindowTitle("Case Editor");
  cases_->setHorizontalHeaderLabels({"No.", "CaseName", "SendAT", "Delay(ms)"});
  const int widths[] = {50, 250, 250, 100};
  for (int c = 0; c < 4; ++c) cases_->setColumnWidth(c, widths[c]);
  cases_->setSelectionBehavior(QAbstractItemView::SelectRows);
  cases_->setSelectionMode(QAbstractItemView::SingleSelection);
  cases_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cases_->verticalHeader()->setVisible(false);
  if (!is_new) {
    name_->setText(Text(top_.caseInfoName));
    // Goes through SetMs again so that a negative delay from the file can be shown and saved
    // unchanged.
    SetMs(delay_, top_.caseInfoWait);
    FillCases();
  }
  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel("Case Name", this), 0, 0);
  fields->addWidget(name_, 0, 1);
  fields->addWidget(new QLabel("Delay", this), 0, 2);
  fields->addWidget(delay_, 0, 3);
  auto* buttons = new QHBoxLayout;
  const std::pair<const char*, void (CEditorTopCase::*)()> commands[] = {
      {"Add AT", &CEditorTopCase::AddCase},
      {"Delete Select", &CEditorTopCase::DeleteSelected},
      {"Modify Select", &CEditorTopCase::ModifySelected},
      {"Save", &CEditorTopCase::accept}};
  for (const auto& [text, slot] : commands) {
    auto* button = new QPushButton(text, this);
    // Enter in the name field must not start one of these commands.
    button->setAutoDefault(false);
    buttons->addWidget(button);
    connect(button, &QPushButton::clicked, this, slot);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(cases_);
  layout->addLayout(buttons);
}

void CEditorTopCase::FillCases() {
  // The table is rebuilt from top_.casesInfo after each change, so row i is again element i. The
  // old items go with their rows, and the selection is lost. "No." is the position plus one, not
  // the case id, so it shifts after a deletion.
  cases_->setRowCount(0);
  for (std::size_t i = 0; i < top_.casesInfo.size(); ++i) {
    const ItemCaseInfo& item = top_.casesInfo[i];
    const int row = static_cast<int>(i);
    cases_->insertRow(row);
    const QString cells[] = {QString::number(row + 1), Text(item.CaseName), Text(item.SendCmd),
                             QString::number(item.CaseWaitTime)};
    for (int c = 0; c < 4; ++c) cases_->setItem(row, c, new QTableWidgetItem(cells[c]));
  }
}

// One click selects a whole row, so any selected cell gives the row. No selection and a row past
// the last case both give -1, the single value callers test.
int CEditorTopCase::SelectedRow() const {
  const QList<QTableWidgetItem*> selected = cases_->selectedItems();
  const int row = selected.isEmpty() ? -1 : selected.front()->row();
  return row < static_cast<int>(top_.casesInfo.size()) ? row : -1;
}

void CEditorTopCase::AddCase() {
  // The top case being edited is a copy: its new cases took their ids from the book's mark
  // too, so the mark covers them.
  ItemCaseInfo item;
  const std::optional<int> id = autotest::NextCaseId(book_);
  // Without a free id no dialog opens, so the user does not fill in a case that could not be kept.
  if (!id) {
    prompts_.tell(this, autotest::kNoIdLeft);
    return;
  }
  item.CaseId = *id;
  COneTestCase dialog(std::move(item), primitives_, prompts_, this);
  if (!run_case_(dialog)) return;
  top_.casesInfo.push_back(dialog.Case());
  FillCases();
}

void CEditorTopCase::ModifySelected() {
  const int p = SelectedRow();
  if (p < 0) {
    prompts_.tell(this, "please select case");
    return;
  }
  // The dialog gets a copy and never writes its CaseId, so the case replaced below keeps its id
  // and its position.
  COneTestCase dialog(top_.casesInfo[static_cast<std::size_t>(p)], primitives_, prompts_, this);
  if (!run_case_(dialog)) return;
  top_.casesInfo[static_cast<std::size_t>(p)] = dialog.Case();
  FillCases();
}

void CEditorTopCase::DeleteSelected() {
  if (!prompts_.ask(this, "delete item ?")) return;
  // The selection is read after the question is answered, so the row erased is the one selected at
  // that moment.
  const int p = SelectedRow();
  if (p < 0) return;
  top_.casesInfo.erase(top_.casesInfo.begin() + p);
  FillCases();
}

// Writes only the name and delay, since added, modified and deleted cases are already in top_. The
// book itself is not changed here.
void CEditorTopCase::accept() {
  if (name_->text().isEmpty()) {
    prompts_.tell(this, "case name is empty");
    return;
  }
  top_.caseInfoName = name_->text().toStdString();
  top_.caseInfoWait = delay_->value();
  QDialog::accept();
}

}  // namespace qn
