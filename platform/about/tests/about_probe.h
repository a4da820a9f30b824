// Checks a window's About item as a user meets it: the entry "关于 <program>(&A)..." of the
// window's context menu opens the modal About box with the program's caption, text and "确定",
// which that button closes.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "platform/about/about_box.h"

namespace qn::testing {

inline void ExpectAboutItemShowsTheAboutBox(QWidget& window, const QString& program) {
  EXPECT_EQ(window.contextMenuPolicy(), Qt::ActionsContextMenu);
  QAction* item = nullptr;
  for (QAction* action : window.actions()) {
    if (action->text() == QString::fromUtf8("关于 ") + program + "(&A)...") item = action;
  }
  ASSERT_NE(item, nullptr);
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = true;
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("关于 ") + program);
    EXPECT_EQ(box->Text()->text(), program + QString::fromUtf8("，1.0 版"));
    EXPECT_EQ(box->OkButton()->text(), QString::fromUtf8("确定"));
    box->OkButton()->click();
    EXPECT_FALSE(box->isVisible());
  });
  item->trigger();
  EXPECT_TRUE(shown);
}

}  // namespace qn::testing
