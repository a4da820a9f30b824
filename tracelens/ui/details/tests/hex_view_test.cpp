/*
 * Drives a real HexView widget through messages, keys, its context menu, a mouse drag and
 * painting, and reads the outcome mostly from its Model. The fixture makes a fresh, shown view of
 * fixed size for each test, so neither mini mode nor column settings carry over. The drag test
 * needs the event loop to run, because its scrolling goes on after the last move event sent.
 */
#include "tracelens/ui/details/hex_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "tracelens/ui/details/tests/view_test_app.h"

namespace qn {
namespace {

class HexViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs the application object before the first widget is constructed.
    test::EnsureApplication();
    view = std::make_unique<HexView>();
    view->resize(700, 200);
    view->show();
  }
  std::unique_ptr<HexView> view;
};

TEST_F(HexViewTest, ShowsACopyAndClears) {
  std::vector<std::uint8_t> bytes(1000, 0x41);
  view->ShowMessageData(bytes);
  bytes.assign(1000, 0x00);  // the sender reuses its buffer
  EXPECT_EQ(view->Model().HexText(0).substr(0, 5), "41 41");
  EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
  view->ClearHexView();
  EXPECT_EQ(view->Model().Length(), 0u);
  EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
}

TEST_F(HexViewTest, MiniModeMasksOnlyTheViewsCopy) {
  view->SetMiniMode(true);
  const std::vector<std::uint8_t> bytes = {0x12, 0x34};
  view->ShowMessageData(bytes);
  EXPECT_EQ(view->Model().HexText(0), "FF FF");
  EXPECT_EQ(bytes[0], 0x12);
}

TEST_F(HexViewTest, KeysMoveTheCaretAndCopyGivesBothForms) {
  std::vector<std::uint8_t> bytes(32);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  view->ShowMessageData(bytes);
  view->setFocus();
  QTest::keyClick(view.get(), Qt::Key_End);
  EXPECT_EQ(view->Model().Cursor(), 31u);
  QTest::keyClick(view.get(), Qt::Key_Home);
  // From byte 0, the first step goes to its low digit and the second to the high digit of byte 1,
  // so the selection ends at 1.
  QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(view->Model().SelEnd(), 1u);
  QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view->Model().SelEnd(), 31u);
  view->HighlightBytes(0x0E, 5);
  // The caller owns the returned object, so the unique_ptr deletes it here.
  std::unique_ptr<QMimeData> data(view->SelectionMimeData());
  ASSERT_TRUE(data);
  EXPECT_EQ(data->text().toStdString(), std::string(42, ' ') + "0E 0F\n10 11 12\n");
  // The length 9 is given because the data holds zero bytes; a constructor reading up to the first
  // one would stop after 0x05.
  EXPECT_EQ(data->data(kBinaryDataMime), QByteArray("\x05\x00\x00\x00\x0E\x0F\x10\x11\x12", 9));
}

TEST_F(HexViewTest, MenuChangesBytesPerRowAndColumns) {
  view->ShowMessageData(std::vector<std::uint8_t>(64, 1));
  std::unique_ptr<QMenu> menu(view->BuildContextMenu());
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  // The order matters below, where entries are picked by position: 2 is the bytes-per-line submenu
  // and 3 the address toggle.
  EXPECT_EQ(texts, QStringList({"&Copy       CTRL+C", "&Select All CTRL+A", "&Set Bytes/line",
                                "&Show Address", "&Show Ascii"}));
  QMenu* per_line = menu->actions()[2]->menu();
  ASSERT_TRUE(per_line);
  per_line->actions()[1]->trigger();  // "&32 Bytes"
  EXPECT_EQ(view->Model().GetLayout().bpr, 32);
  menu->actions()[3]->trigger();  // hide the address
  EXPECT_FALSE(view->Model().ShowAddress());
  EXPECT_EQ(view->Model().GetLayout().hex_x, 0);
}

TEST_F(HexViewTest, DragBelowTheTextScrollsOnTheTimer) {
  view->resize(700, 120);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  view->ShowMessageData(std::vector<std::uint8_t>(4000, 7));
  const HexLayout& l = view->Model().GetLayout();
  QWidget* port = view->viewport();
  const QPoint start(l.text_left + l.hex_x + 2, l.text_top + HexViewModel::kTopBand + 2);
  QTest::mousePress(port, Qt::LeftButton, {}, start);
  // Built by hand so that the move carries the left button as held while naming no button of its
  // own, as in a drag. It lies 40 pixels below the viewport and no further move follows, so the
  // top row has to keep advancing on the timer.
  QMouseEvent move(QEvent::MouseMove, QPointF(start.x(), port->height() + 40),
                   QPointF(port->mapToGlobal(QPoint(start.x(), port->height() + 40))), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(port, &move);
  EXPECT_TRUE(QTest::qWaitFor([&] { return view->Model().TopRow() > 2; }, 5000));
  EXPECT_TRUE(view->Model().HasSelection());
  QTest::mouseRelease(port, Qt::LeftButton, {}, start);
  const std::uint32_t top = view->Model().TopRow();
  QTest::qWait(30);
  EXPECT_EQ(view->Model().TopRow(), top);  // the release stopped the scrolling
}

TEST_F(HexViewTest, PaintsWithAndWithoutData) {
  view->grab();
  view->ShowMessageData(std::vector<std::uint8_t>(40, 0x30));
  // Bytes 3 to 22, so the selection crosses from the first row into the second.
  view->HighlightBytes(3, 20);
  const QImage image = view->grab().toImage();
  EXPECT_FALSE(image.isNull());
}

}  // namespace
}  // namespace qn
