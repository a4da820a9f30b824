/*
 * Checks the hex view's model without a widget: layout arithmetic, caret moves, selection,
 * copying, row texts and mouse hits. ViewModel fixes the character size and a page of whole rows,
 * and Sequence fills in bytes equal to their offsets, so expected positions and texts can be
 * worked out by hand. Selection ends are inclusive, and a caret position pairs a byte index with a
 * flag for its high digit.
 */
#include "tracelens/ui/details/hex_view_model.h"

#include <gtest/gtest.h>

#include <numeric>

namespace qn {
namespace {

constexpr int kCharW = 8, kCharH = 16;

std::vector<std::uint8_t> Sequence(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

// The view's settings (4 digits, 16 bytes per row) with `rows` full rows of text.
HexViewModel ViewModel(std::size_t bytes, int rows = 10) {
  HexViewModel model;
  model.SetAddressDigits(4);
  model.SetBytesPerRow(16);
  // The inset is counted twice, for top and bottom, so that exactly `rows` rows fit.
  model.Layout(kCharW, kCharH, 2000, rows * kCharH + 2 * HexViewModel::kInset);
  model.SetData(Sequence(bytes));
  return model;
}

TEST(HexViewLayout, ColumnsFollowTheCharacterWidth) {
  const HexLayout l = ViewModel(32).GetLayout();
  EXPECT_EQ(l.addr_w, 4 * kCharW + 20);
  EXPECT_EQ(l.hex_x, 4 * kCharW + 20);
  // Sixteen pairs and the 15 spaces between them are 47 characters, and 20 pixels of gap follow.
  // With 8-pixel characters the text column starts at 52 + 396 = 448.
  EXPECT_EQ(l.hex_w, 47 * kCharW + 20);
  EXPECT_EQ(l.ascii_x, 51 * kCharW + 40);
  EXPECT_EQ(l.ascii_w, 16 * kCharW);
}

TEST(HexViewLayout, HiddenColumnsTakeNoRoom) {
  HexViewModel model = ViewModel(32);
  model.SetShowAddress(false);
  model.SetShowAscii(false);
  EXPECT_EQ(model.GetLayout().hex_x, 0);
  EXPECT_EQ(model.GetLayout().ascii_w, 0);
  // 376 rather than 396: the gap after the hex column goes away with the text column.
  EXPECT_EQ(model.GetLayout().content_right, 47 * kCharW);
}

TEST(HexViewLayout, LastRowStaysInSightAtTheBottom) {
  // 100 bytes are 7 rows; with 3 full rows the top row stops at 4.
  HexViewModel model = ViewModel(100, 3);
  EXPECT_EQ(model.GetLayout().max_top_row, 4u);
  model.SetTopRow(50);
  EXPECT_EQ(model.TopRow(), 4u);
  // 4 - 10 is below zero and has to stop at 0, not wrap in an unsigned row number.
  model.ScrollRows(-10);
  EXPECT_EQ(model.TopRow(), 0u);
}

struct KeyCase {
  const char* name;
  std::uint32_t cursor;
  bool high;
  HexKey key;
  std::uint32_t want_cursor;
  bool want_high;
};

TEST(HexViewKeys, MoveTheCaretByTheKeyTable) {
  // 40 bytes, 16 per row, 10 painted rows (a page moves 9 rows).
  const KeyCase cases[] = {
      {"home", 20, false, HexKey::kHome, 0, true},
      {"end", 3, true, HexKey::kEnd, 39, false},
      {"left on a high nibble", 5, true, HexKey::kLeft, 4, false},
      {"left on a low nibble", 5, false, HexKey::kLeft, 5, true},
      {"left at byte 0 stays", 0, true, HexKey::kLeft, 0, true},
      {"right on a high nibble", 5, true, HexKey::kRight, 5, false},
      {"right on a low nibble", 5, false, HexKey::kRight, 6, true},
      {"right at the last byte stays", 39, false, HexKey::kRight, 39, false},
      {"down a row", 5, true, HexKey::kDown, 21, true},
      {"down past the end", 30, true, HexKey::kDown, 39, false},
      {"up from the first row", 5, false, HexKey::kUp, 0, true},
      {"page down", 2, true, HexKey::kPageDown, 39, false},
      {"page up", 38, true, HexKey::kPageUp, 0, true},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    HexViewModel model = ViewModel(40);
    model.MoveCursor(c.cursor, c.high, false);
    ASSERT_EQ(model.Cursor(), c.cursor);
    model.OnKey(c.key, false);
    EXPECT_EQ(model.Cursor(), c.want_cursor);
    EXPECT_EQ(model.HighNibble(), c.want_high);
    EXPECT_FALSE(model.HasSelection());
  }
}

TEST(HexViewKeys, ShiftSelectsFromWhereItWasFirstHeld) {
  HexViewModel model = ViewModel(40);
  // The caret goes from 2 high to 2 low, 3 high and 19 high, then back to 3 high, 2 low and 2
  // high. Byte 2, where Shift was first held, stays one end all along.
  model.MoveCursor(2, true, false);
  model.OnKey(HexKey::kRight, true);
  model.OnKey(HexKey::kRight, true);
  model.OnKey(HexKey::kDown, true);
  EXPECT_EQ(model.SelStart(), 2u);
  EXPECT_EQ(model.SelEnd(), 19u);
  model.OnKey(HexKey::kUp, true);
  model.OnKey(HexKey::kLeft, true);
  model.OnKey(HexKey::kLeft, true);
  EXPECT_EQ(model.SelStart(), 2u);  // back across the anchor: ordered again
  EXPECT_EQ(model.SelEnd(), 2u);
  model.OnKey(HexKey::kRight, false);
  EXPECT_FALSE(model.HasSelection());
}

TEST(HexViewKeys, WithoutDataNothingMoves) {
  HexViewModel model = ViewModel(0);
  // The last byte would be at length - 1, which wraps for length 0; the caret has to stay at 0.
  model.OnKey(HexKey::kEnd, true);
  model.Press(100, 100);
  model.SelectAll();
  EXPECT_EQ(model.Cursor(), 0u);
  EXPECT_FALSE(model.HasSelection());
  EXPECT_EQ(model.CopyText(), "");
}

TEST(HexViewCopy, TextLinesStartAtTheirColumnAndBinaryHoldsTheCount) {
  HexViewModel model = ViewModel(32);
  // Bytes 14 to 18. Each pair takes three characters, so byte 14 starts at column 14 * 3 = 42,
  // while the second line starts its row at column 0. The binary form puts the count 5 first, as
  // four little-endian bytes.
  model.SetSelection(0x0E, 0x12, false);
  EXPECT_EQ(model.CopyText(), std::string(42, ' ') + "0E 0F\n10 11 12\n");
  EXPECT_EQ(model.CopyBinary(),
            (std::vector<std::uint8_t>{5, 0, 0, 0, 0x0E, 0x0F, 0x10, 0x11, 0x12}));
}

TEST(HexViewCopy, NothingWithoutSelection) {
  HexViewModel model = ViewModel(32);
  EXPECT_EQ(model.CopyText(), "");
  EXPECT_TRUE(model.CopyBinary().empty());
}

TEST(HexViewHighlight, ClipsToTheDataAndScrollsIntoView) {
  HexViewModel model = ViewModel(200, 3);
  // 100 + 500 runs past the data, so the end is byte 199. Its row is 199 / 16 = 12, and with three
  // rows in sight the top is 12 - 2 = 10.
  model.Highlight(100, 500);
  EXPECT_EQ(model.SelStart(), 100u);
  EXPECT_EQ(model.SelEnd(), 199u);
  EXPECT_EQ(model.TopRow(), 10u);  // the row of byte 199 at the bottom of the page
  model.Highlight(300, 4);         // past the end: nothing changes
  EXPECT_EQ(model.SelStart(), 100u);
  model.Highlight(0, 0);  // length 0 clears, never selects everything
  EXPECT_FALSE(model.HasSelection());
  model.Highlight(10, 0);
  EXPECT_FALSE(model.HasSelection());
  model.Highlight(20, 1);
  EXPECT_EQ(model.SelStart(), 20u);
  EXPECT_EQ(model.SelEnd(), 20u);
}

TEST(HexViewData, MaskedDataLeavesTheCallersBytesAlone) {
  const std::vector<std::uint8_t> sender = {0x01, 0x41, 0x7F};
  HexViewModel model = ViewModel(0);
  model.SetData(sender, true);
  EXPECT_EQ(model.Data(), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(model.HexText(0), "FF FF FF");
  EXPECT_EQ(model.AsciiText(0), "...");
  EXPECT_EQ(sender, (std::vector<std::uint8_t>{0x01, 0x41, 0x7F}));
}

TEST(HexViewData, RowTexts) {
  HexViewModel model = ViewModel(0);
  const std::vector<std::uint8_t> bytes = {'A', 0x00, 'z', 0x7F, 0x20};
  // 0x00 and 0x7F have no printable form and show as dots, while 0x20 stays a space. The row of
  // five ends without padding.
  model.SetData(bytes);
  EXPECT_EQ(model.AddressText(0), "0000");
  EXPECT_EQ(model.HexText(0), "41 00 7A 7F 20");
  EXPECT_EQ(model.AsciiText(0), "A.z. ");
  model.SetData(Sequence(40));
  EXPECT_EQ(model.AddressText(2), "0020");
  EXPECT_EQ(model.HexText(2), "20 21 22 23 24 25 26 27");
}

TEST(HexViewMouse, HitTestAndDrag) {
  HexViewModel model = ViewModel(64);
  const HexLayout& l = model.GetLayout();
  const int row_y = l.text_top + HexViewModel::kTopBand + 1;
  const int pair_x = l.text_left + l.hex_x;  // first digit of byte 0
  EXPECT_EQ(model.HitTest(pair_x, row_y), std::make_pair(0u, true));
  EXPECT_EQ(model.HitTest(pair_x + kCharW, row_y), std::make_pair(0u, false));
  // Three characters to the right is the next pair and one row down adds 16, so 1 + 16 = 17. The
  // point 20 rows down lies below the four rows of data and gives the last byte's low digit.
  EXPECT_EQ(model.HitTest(pair_x + 3 * kCharW, row_y + kCharH), std::make_pair(17u, true));
  EXPECT_EQ(model.HitTest(pair_x, row_y + 20 * kCharH), std::make_pair(63u, false));
  model.Press(pair_x + 3 * kCharW, row_y + kCharH);
  model.DragTo(pair_x, row_y);
  EXPECT_EQ(model.SelStart(), 0u);
  EXPECT_EQ(model.SelEnd(), 17u);
  model.SelectByteAt(pair_x + 6 * kCharW, row_y);
  EXPECT_EQ(model.SelStart(), 2u);
  EXPECT_EQ(model.SelEnd(), 2u);
}

TEST(HexViewMouse, AutoScrollSpeedByDistance) {
  // These pairs fit 7 - distance / 5 in whole numbers, with 1 as the least: 29 / 5 = 5 gives 2,
  // and 500 still gives 1.
  const std::pair<int, int> cases[] = {{1, 7}, {4, 7}, {5, 6}, {29, 2}, {30, 1}, {500, 1}};
  for (const auto& [distance, divider] : cases) {
    EXPECT_EQ(AutoScrollDivider(distance), divider) << distance;
  }
}

}  // namespace
}  // namespace qn
