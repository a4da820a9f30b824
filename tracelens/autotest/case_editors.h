// The case editors of the AutoTest form, both modal and both working on a copy, so that Cancel
// drops every edit made in them:
//   CEditorTopCase ("Case Editor")    a top case's name, delay and cases;
//   COneTestCase   ("Add Test Case")  one case: name, AT command, delay, the expected AT
//                                     replies and the expected primitives, each list with
//                                     add, insert, delete, delete all, up and down.
// Ids come from the case book's high-water marks (NextTopCaseId, NextCaseId), so an id is
// never handed out twice, also after the case that held it was deleted.
// The primitive choice offers the names of an injected list (the decode dictionary's in the
// program); typing filters it, ignoring case.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <vector>

#include "tracelens/autotest/autotest_prompts.h"
#include "tracelens/autotest/case_model.h"
#include "tracelens/capture/decode/decode_dict.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace qn {

using PrimitiveList = std::vector<MsgIdName>;

// "sleep time:%d ms " followed by the expected text or primitive name.
QString ExpectedEntryText(int sleep_time, const std::string& text);

class COneTestCase final : public QDialog {
  Q_OBJECT
 public:
  COneTestCase(autotest::ItemCaseInfo item, PrimitiveList primitives, AutoTestPrompts prompts,
               QWidget* parent = nullptr);

  // The edited case; after OK it holds the fields.
  const autotest::ItemCaseInfo& Case() const { return item_; }

  // The AT group.
  void AddAt();
  void InsertAt();
  void DeleteAt();
  void DeleteAllAt();
  void MoveAt(int step);
  // The primitive group.
  void AddMsg();
  void InsertMsg();
  void DeleteMsg();
  void DeleteAllMsg();
  void MoveMsg(int step);
  // The combo's text as typed: the names containing it, ignoring case.
  void FilterPrimitives(const QString& text);

  void accept() override;

  QLineEdit* CaseName() const { return case_name_; }
  QLineEdit* SendAt() const { return send_at_; }
  QSpinBox* Timeout() const { return timeout_; }
  QListWidget* AtList() const { return at_list_; }
  QLineEdit* AtCommand() const { return at_command_; }
  QSpinBox* AtSleep() const { return at_sleep_; }
  QListWidget* MsgList() const { return msg_list_; }
  QComboBox* Message() const { return message_; }
  QSpinBox* MsgSleep() const { return msg_sleep_; }
  QPushButton* Button(const QString& group, const QString& text) const;

 private:
  QGroupBox* BuildGroup(const char* title, const char* input_label, QWidget* input,
                        QListWidget*& list, QSpinBox*& sleep,
                        const std::array<std::function<void()>, 6>& commands);
  QWidget* BuildAtGroup();
  QWidget* BuildMsgGroup();
  void FillLists();
  bool CheckAtFields();
  // The primitive named exactly by the combo's text; tells "please select message" when none.
  const MsgIdName* LookUpPrimitive();

  autotest::ItemCaseInfo item_;
  PrimitiveList primitives_;
  AutoTestPrompts prompts_;
  QLineEdit* case_name_;
  QLineEdit* send_at_;
  QSpinBox* timeout_;
  QListWidget* at_list_;
  QLineEdit* at_command_;
  QSpinBox* at_sleep_;
  QListWidget* msg_list_;
  QComboBox* message_;
  QSpinBox* msg_sleep_;
};

class CEditorTopCase final : public QDialog {
  Q_OBJECT
 public:
  // `book` gives the case ids and is not changed otherwise; `top` is the top case to edit.
  CEditorTopCase(autotest::CaseBook& book, autotest::CaseInfo top, bool is_new,
                 PrimitiveList primitives, AutoTestPrompts prompts, QWidget* parent = nullptr);

  const autotest::CaseInfo& TopCase() const { return top_; }

  // "Add AT", "Modify Select", "Delete Select". The case dialog runs through `run_case`, which
  // the program leaves as exec() and tests replace to drive it.
  void AddCase();
  void ModifySelected();
  void DeleteSelected();
  void accept() override;

  using CaseDialogRunner = std::function<bool(COneTestCase& dialog)>;
  void SetCaseDialogRunner(CaseDialogRunner run_case) { run_case_ = std::move(run_case); }

  QLineEdit* CaseName() const { return name_; }
  QSpinBox* Delay() const { return delay_; }
  QTableWidget* Cases() const { return cases_; }

 private:
  void FillCases();
  int SelectedRow() const;

  autotest::CaseBook& book_;
  autotest::CaseInfo top_;
  PrimitiveList primitives_;
  AutoTestPrompts prompts_;
  CaseDialogRunner run_case_;
  QLineEdit* name_;
  QSpinBox* delay_;
  QTableWidget* cases_;
};

}  // namespace qn
