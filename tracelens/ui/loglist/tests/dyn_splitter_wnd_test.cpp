/*
 * Checks the splitter in a shown window with two line edits as panes and a third edit outside it.
 * Synthetic mouse events drag the bar to prove that the panes resize during the drag, focus
 * changes prove which pane counts as active, and grabbed images prove the colours of bar and
 * border. Sizes and pixel positions are taken from the running widget and its constants, so the
 * tests hold for whatever width the layout hands out.
 */
#include "tracelens/ui/loglist/dyn_splitter_wnd.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

// A mouse event on `bar` at `x` in the splitter's coordinates (the bar moves while dragged).
void SendMouse(QWidget* bar, QEvent::Type type, int x, Qt::MouseButtons held) {
  // The position goes through the parent because the bar itself moves during a drag: an x in the
  // bar's own coordinates would mean a different place after each move.
  const QPoint global = bar->parentWidget()->mapToGlobal(QPoint(x, bar->height() / 2));
  const QPointF local = bar->mapFromGlobal(global);
  // Qt reports no causing button for a move; the buttons still down travel separately in `held`,
  // which is empty on the release.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, local, QPointF(global), button, held, Qt::NoModifier);
  QApplication::sendEvent(bar, &event);
}

class DynSplitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(420, 200);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(splitter);
    layout->addWidget(outside);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setSizes({200, 200});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // Member initializers run in declaration order and before SetUp(), so the application has to
  // come from a member placed ahead of the first QWidget; creating it in SetUp() would be too
  // late.
  struct Application {
    Application() { testing::EnsureApplication(); }
  } application;  // before the widgets
  QWidget window;
  // The raw pointers need no delete: SetUp() puts these widgets under `window`, which destroys its
  // children.
  CDynSplitterWnd* splitter = new CDynSplitterWnd(Qt::Horizontal);
  QLineEdit* left = new QLineEdit;
  QLineEdit* right = new QLineEdit;
  QLineEdit* outside = new QLineEdit;
};

TEST_F(DynSplitterTest, PanesFollowTheBarWhileDraggingAndStopAtTheEdge) {
  QSplitterHandle* bar = splitter->handle(1);
  // Read back instead of assuming 200, since setSizes() only shares out the width the splitter
  // really has.
  const int start = splitter->sizes()[0];
  const int grip = bar->x() + 2;
  SendMouse(bar, QEvent::MouseButtonPress, grip, Qt::LeftButton);
  SendMouse(bar, QEvent::MouseMove, grip + 50, Qt::LeftButton);
  // Before the button is released the panes already have their new sizes.
  EXPECT_EQ(splitter->sizes()[0], start + 50);
  // Moves count from the press point, not from the last move: going from +50 to -30 leaves the
  // pane 30 below its start, not 20 above it.
  SendMouse(bar, QEvent::MouseMove, grip - 30, Qt::LeftButton);
  EXPECT_EQ(splitter->sizes()[0], start - 30);
  SendMouse(bar, QEvent::MouseMove, grip + 5000, Qt::LeftButton);  // far beyond the right edge
  const QList<int> at_edge = splitter->sizes();
  SendMouse(bar, QEvent::MouseButtonRelease, grip + 5000, Qt::NoButton);
  EXPECT_EQ(at_edge[1], 0);
  // With the right pane at 0, the left pane, the bar and the border on both sides must fill the
  // whole width.
  EXPECT_EQ(at_edge[0] + splitter->handleWidth() + 2 * CDynSplitterWnd::kBorderWidth,
            splitter->width());
  EXPECT_EQ(splitter->sizes(), at_edge);
}

TEST_F(DynSplitterTest, TheActivePaneIsThePaneWithTheFocus) {
  right->setFocus();
  EXPECT_EQ(splitter->GetActivePane(), right);
  outside->setFocus();
  EXPECT_EQ(splitter->GetActivePane(), nullptr);
  splitter->SetActivePane(0);
  EXPECT_EQ(splitter->GetActivePane(), left);
  // A widget passed along wins over the index: 0 names the left pane, yet the right one becomes
  // active.
  splitter->SetActivePane(0, right);
  EXPECT_EQ(splitter->GetActivePane(), right);
}

TEST_F(DynSplitterTest, DrawsAWhiteBarWithARedFrameInsideAndAGreyBorder) {
  const QImage bar = splitter->handle(1)->grab().toImage();
  ASSERT_EQ(bar.width(), CDynSplitterWnd::kBarWidth);
  const int middle = bar.height() / 2;
  EXPECT_EQ(bar.pixelColor(0, middle), QColor(Qt::white));
  // The last white pixel before the frame and the first red one are both checked, which pins the
  // frame to exactly the inset.
  EXPECT_EQ(bar.pixelColor(CDynSplitterWnd::kBarFrameInset - 1, middle), QColor(Qt::white));
  EXPECT_EQ(bar.pixelColor(CDynSplitterWnd::kBarFrameInset, middle), QColor(Qt::red));
  EXPECT_EQ(bar.pixelColor(bar.width() - 1 - CDynSplitterWnd::kBarFrameInset, middle),
            QColor(Qt::red));
  EXPECT_EQ(bar.pixelColor(bar.width() - 1, middle), QColor(Qt::white));

  const QImage whole = splitter->grab().toImage();
  const QColor grey(196, 196, 196);
  EXPECT_EQ(whole.pixelColor(0, whole.height() / 2), grey);
  EXPECT_EQ(whole.pixelColor(1, whole.height() / 2), grey);
  EXPECT_EQ(whole.pixelColor(whole.width() / 2, whole.height() - 1), grey);
}

}  // namespace
}  // namespace qn
