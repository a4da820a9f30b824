/*
 * Ticks check boxes in the advanced extract dialog and checks the FilterSpec that GetCondition()
 * builds from them. The dialog gets two maps from dictionary value to name, whose order gives the
 * rows of the level and thread lists; the type list is fixed, and one type can stand for several
 * record classes. The tests look for mix-ups between row number and value, between columns, and
 * between accepting and cancelling.
 */
#include "tracelens/ui/loglist/extract_advance_dialog.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

using Ints = std::vector<int>;

// Dictionary values with gaps: a tick must give the value, never the place in the list.
const CExtrAdv::NameMap kLevels{{0, "ERROR"}, {2, "INFO"}, {5, "DEBUG"}};
// Row 2 is NAS with value 7 and row 3 is LPHY with value 40, so a row number returned by mistake
// cannot pass as a value.
const CExtrAdv::NameMap kModules{{1, "PCTOOL"}, {3, "LRRC"}, {7, "NAS"}, {40, "LPHY"}};

class ExtractAdvanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureApplication();
    dialog = std::make_unique<CExtrAdv>(kLevels, kModules);
    dialog->show();
  }
  // Ticks the row as a user would: a click on its check box.
  static void Tick(QListWidget* list, int row) {
    // An ASSERT leaves only this helper, not the calling test, which goes on after the failure is
    // recorded.
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr);
    list->scrollToItem(item);
    const QRect rect = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + rect.height() / 2, rect.center().y()));
    ASSERT_EQ(item->checkState(), Qt::Checked);
  }
  static QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }

  std::unique_ptr<CExtrAdv> dialog;
};

TEST_F(ExtractAdvanceTest, ShowsTheTypesAndTheDictionaryNamesInValueOrder) {
  EXPECT_EQ(dialog->windowTitle(), "Extract Advance");
  EXPECT_EQ(Texts(dialog->Types()),
            (QStringList{"StringLog", "Primitive", "Protocol", "SystemCmd", "Memory Dump"}));
  EXPECT_EQ(Texts(dialog->Levels()), (QStringList{"ERROR", "INFO", "DEBUG"}));
  EXPECT_EQ(Texts(dialog->Sources()), (QStringList{"PCTOOL", "LRRC", "NAS", "LPHY"}));
  // Both thread lists are filled from the one module map.
  EXPECT_EQ(Texts(dialog->Destinations()), Texts(dialog->Sources()));
  QStringList groups;
  for (const QGroupBox* group : dialog->findChildren<QGroupBox*>()) groups << group->title();
  EXPECT_EQ(groups, (QStringList{"Type", "Level", "Source Thread", "Destination Thread"}));
}

TEST_F(ExtractAdvanceTest, UntouchedExtractClosesWithAnEmptyCondition) {
  QTest::mouseClick(dialog->ExtractButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // No tick means no restriction, and the dialog still closes as accepted.
  EXPECT_TRUE(dialog->GetCondition().Empty());
}

TEST_F(ExtractAdvanceTest, TicksBecomeValuesPerColumn) {
  Tick(dialog->Types(), 3);         // SystemCmd
  Tick(dialog->Levels(), 0);        // ERROR = 0
  Tick(dialog->Sources(), 2);       // NAS = 7, third in the list
  Tick(dialog->Destinations(), 3);  // LPHY = 40
  Tick(dialog->Destinations(), 1);  // LRRC = 3
  QTest::mouseClick(dialog->ExtractButton(), Qt::LeftButton);
  const FilterSpec spec = dialog->GetCondition();
  // The single SystemCmd tick gives two record classes, 7 and 9.
  EXPECT_EQ(spec.record_classes, (Ints{7, 9}));
  EXPECT_EQ(spec.levels, Ints{0});
  EXPECT_EQ(spec.sources, Ints{7});
  // LPHY was ticked before LRRC, yet 3 comes before 40: the order of ticking leaves no trace in
  // the result.
  EXPECT_EQ(spec.destinations, (Ints{3, 40}));  // list order
  EXPECT_TRUE(spec.words.empty());
  EXPECT_TRUE(spec.trace_ids.empty());
  EXPECT_TRUE(spec.layer_modules.empty());
}

TEST_F(ExtractAdvanceTest, TypesAddTheirRecordClasses) {
  Tick(dialog->Types(), 0);   // StringLog
  Tick(dialog->Types(), 2);   // Protocol
  Tick(dialog->Types(), 4);   // Memory Dump
  Tick(dialog->Levels(), 2);  // DEBUG = 5, third in the list
  // Three ticked types merge into one ascending list of four classes.
  EXPECT_EQ(dialog->GetCondition().record_classes, (Ints{1, 2, 5, 10}));
  EXPECT_EQ(dialog->GetCondition().levels, Ints{5});
  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

}  // namespace
}  // namespace qn
