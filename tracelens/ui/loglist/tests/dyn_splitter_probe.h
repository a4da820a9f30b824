// Checks a window's splitter as a user meets it: a CDynSplitterWnd whose bars are white with a
// red frame inside, and whose active pane moves to the pane the user clicks into.
#pragma once

#include <gtest/gtest.h>

#include <QSplitter>
#include <QTest>
#include <vector>

#include "tracelens/ui/loglist/dyn_splitter_wnd.h"

namespace qn::testing {

// `click_targets[i]`: a widget inside pane i that takes the focus on a click (null: pane i is
// not clicked). The splitter's window is shown.
inline void ExpectDynSplitter(QSplitter* splitter, const std::vector<QWidget*>& click_targets) {
  auto* dyn = qobject_cast<CDynSplitterWnd*>(splitter);
  ASSERT_NE(dyn, nullptr) << "a plain splitter";
  ASSERT_GE(dyn->count(), 2);
  const QImage bar = dyn->handle(1)->grab().toImage();
  const bool across_x = dyn->orientation() == Qt::Horizontal;  // a vertical bar
  const auto at = [&](int depth) {
    return across_x ? bar.pixelColor(depth, bar.height() / 2)
                    : bar.pixelColor(bar.width() / 2, depth);
  };
  EXPECT_EQ(at(0), QColor(Qt::white));
  EXPECT_EQ(at(CDynSplitterWnd::kBarFrameInset), QColor(Qt::red));
  for (std::size_t i = 0; i < click_targets.size(); ++i) {
    if (!click_targets[i]) continue;
    SCOPED_TRACE(i);
    QTest::mouseClick(click_targets[i], Qt::LeftButton, {}, click_targets[i]->rect().center());
    EXPECT_EQ(dyn->GetActivePane(), dyn->widget(static_cast<int>(i)));
  }
}

}  // namespace qn::testing
