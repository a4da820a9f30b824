/*
 * Holds the bytes and computes everything the view draws or copies from them. Data, setting and
 * size changes end in the private Relayout, which rebuilds the columns and scroll limits from the
 * stored font cell and client size, then clamps the scroll position. Keys go through OnKey to
 * MoveCursor, and mouse points through HitTest; both update caret and selection as byte offsets.
 * Nothing here notifies the view, so the caller must sync its scroll bars and repaint after a
 * change.
 */
#include "tracelens/ui/details/hex_view_model.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "platform/byte_writer.h"

namespace qn {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

// A distance of 12 gives 12 / 5 = 2 and a divider of 5; negative distances count as 0 and give 7.
int AutoScrollDivider(int distance) { return 7 - std::min(std::max(distance, 0) / 5, 6); }

// The horizontal scroll is not reset, only clamped by Relayout, so it carries over from one record
// to the next.
void HexViewModel::SetData(std::span<const std::uint8_t> bytes, bool masked) {
  data_.assign(bytes.begin(), bytes.end());
  if (masked) std::fill(data_.begin(), data_.end(), std::uint8_t{0xFF});
  sel_start_ = sel_end_ = anchor_ = drag_end_ = kNone;
  cursor_ = 0;
  high_nibble_ = true;
  top_row_ = 0;
  Relayout();
}

void HexViewModel::SetBytesPerRow(int bpr) {
  // The value is used as a divisor for rows and columns, so it must not reach 0. The top row keeps
  // its number, not its byte: row 10 starts at byte 160 with 16 per row, but at 320 with 32.
  bpr_setting_ = std::max(bpr, 1);
  Relayout();
}

void HexViewModel::SetShowAddress(bool show) {
  show_address_ = show;
  Relayout();
}

void HexViewModel::SetShowAscii(bool show) {
  show_ascii_ = show;
  Relayout();
}

void HexViewModel::SetAddressDigits(int digits) {
  address_digits_ = std::clamp(digits, 1, 8);
  Relayout();
}

std::uint32_t HexViewModel::TotalRows() const {
  const auto bpr = static_cast<std::uint32_t>(bpr_setting_);
  // Rounds up: 17 bytes at 16 per row make 2 rows, and no bytes make 0.
  return (Length() + bpr - 1) / bpr;
}

void HexViewModel::Layout(int char_w, int char_h, int client_w, int client_h) {
  // Relayout and HitTest divide by the cell size, hence the minimum of 1.
  layout_.char_w = std::max(char_w, 1);
  layout_.char_h = std::max(char_h, 1);
  client_w_ = client_w;
  client_h_ = client_h;
  Relayout();
}

void HexViewModel::Relayout() {
  HexLayout& l = layout_;
  const int client_w = client_w_, client_h = client_h_;
  l.text_left = kInset;
  l.text_top = kInset;
  l.text_w = std::max(client_w - 2 * kInset, 0);
  l.text_h = std::max(client_h - 2 * kInset, 0);
  // A text height of 190 with 16-pixel rows gives 11 full rows and a rest of 14, so 12 rows are
  // painted and the last is 14 pixels high.
  l.paint_rows = l.text_h / l.char_h;
  l.full_rows = l.paint_rows;
  l.last_row_h = l.char_h;
  if (const int rest = l.text_h % l.char_h; rest > 0) {
    ++l.paint_rows;
    l.last_row_h = rest;
  }
  l.bpr = bpr_setting_;
  l.addr_x = 0;
  l.addr_w = show_address_ ? l.char_w * address_digits_ + kColumnGap : 0;
  l.hex_x = l.addr_x + l.addr_w;
  // The last byte has no gap cell after it: 16 bytes take 47 cells, or 376 pixels at 8 per cell.
  // content_right leaves out the column gap when ASCII is hidden, so scrolling ends at the last
  // digit.
  const int hex_text_w = (3 * l.bpr - 1) * l.char_w;
  l.hex_w = hex_text_w + kColumnGap;
  l.content_right = l.hex_x + hex_text_w;
  l.ascii_x = l.ascii_w = 0;
  if (show_ascii_) {
    l.ascii_x = l.hex_x + l.hex_w;
    l.ascii_w = l.bpr * l.char_w;
    l.content_right = l.ascii_x + l.ascii_w;
  }
  const std::uint32_t total = TotalRows();
  const auto full = static_cast<std::uint32_t>(l.full_rows);
  // Compared before subtracting because the unsigned difference would wrap when all rows fit.
  l.max_top_row = total > full ? total - full : 0;
  l.max_hscroll = std::max(l.content_right - l.text_w, 0);
  ClampScroll();
}

void HexViewModel::ClampScroll() {
  top_row_ = std::min(top_row_, layout_.max_top_row);
  hscroll_ = std::clamp(hscroll_, 0, layout_.max_hscroll);
}

// The signed 64-bit row lets ScrollRows pass a result below zero, which ends up as row 0.
void HexViewModel::SetTopRow(std::int64_t row) {
  top_row_ = static_cast<std::uint32_t>(std::clamp<std::int64_t>(row, 0, layout_.max_top_row));
}

void HexViewModel::SetHScroll(int px) { hscroll_ = std::clamp(px, 0, layout_.max_hscroll); }

void HexViewModel::SetSelection(std::uint32_t start, std::uint32_t end, bool make_visible) {
  // Also catches empty data, for which Length() - 1 below would wrap. The earlier selection stays
  // as it was, and anchor and caret are not touched in either case.
  if (start >= Length()) return;
  end = std::min(end, Length() - 1);
  if (end < start) std::swap(start, end);
  sel_start_ = start;
  sel_end_ = end;
  if (make_visible) MakeVisible(start, end);
}

void HexViewModel::Highlight(std::uint32_t offset, std::uint32_t length) {
  // A zero length selects nothing (offset - 1 would wrap or invert the range).
  if (length == 0) {
    ClearSelection();
    return;
  }
  // The added length is capped so that the sum cannot wrap past 32 bits; offset 10 with length 4
  // selects 10 to 13.
  SetSelection(offset, offset + std::min(length - 1, kNone - 1 - offset), true);
}

void HexViewModel::ClearSelection() { sel_start_ = sel_end_ = anchor_ = drag_end_ = kNone; }

void HexViewModel::SelectAll() {
  if (!data_.empty()) SetSelection(0, Length() - 1, false);
}

void HexViewModel::OnKey(HexKey key, bool shift) {
  // Must precede the move, so that the byte the caret leaves becomes the fixed end of the
  // selection.
  if (shift && anchor_ == kNone) anchor_ = cursor_;
  const std::int64_t bpr = layout_.bpr;
  // One row less than is painted, so consecutive pages overlap: 12 painted rows of 16 bytes move
  // the caret by 176.
  const std::int64_t page = std::max(layout_.paint_rows - 1, 0) * bpr;
  const std::int64_t cursor = cursor_;
  switch (key) {
    case HexKey::kPageUp:
      return MoveCursor(-page, high_nibble_, shift);
    case HexKey::kPageDown:
      return MoveCursor(page, high_nibble_, shift);
    case HexKey::kEnd:
      return MoveCursor(static_cast<std::int64_t>(Length()) - 1 - cursor, false, shift);
    case HexKey::kHome:
      return MoveCursor(-cursor, true, shift);
    case HexKey::kLeft:
      // Left and Right step by nibble: the byte changes only when leaving its high nibble to the
      // left or its low nibble to the right.
      return high_nibble_ ? MoveCursor(-1, false, shift) : MoveCursor(0, true, shift);
    case HexKey::kUp:
      return MoveCursor(-bpr, high_nibble_, shift);
    case HexKey::kRight:
      return high_nibble_ ? MoveCursor(0, false, shift) : MoveCursor(1, true, shift);
    case HexKey::kDown:
      return MoveCursor(bpr, high_nibble_, shift);
  }
}

void HexViewModel::MoveCursor(std::int64_t delta, bool high, bool shift) {
  if (data_.empty()) return;
  if (!shift) ClearSelection();
  std::int64_t target = static_cast<std::int64_t>(cursor_) + delta;
  // A move past either end stops at the outermost nibble. With 20 bytes, Down from byte 18 aims at
  // 34 and lands on the low nibble of byte 19.
  if (target < 0) {
    target = 0;
    high = true;
  } else if (target >= static_cast<std::int64_t>(Length())) {
    target = Length() - 1;
    high = false;
  }
  const auto to = static_cast<std::uint32_t>(target);
  if (shift && anchor_ != kNone) {
    drag_end_ = to;
    sel_start_ = std::min(anchor_, to);
    sel_end_ = std::max(anchor_, to);
  }
  MakeVisible(to, to);
  cursor_ = to;
  high_nibble_ = high;
}

std::pair<std::uint32_t, bool> HexViewModel::HitTest(int px, int py) const {
  const HexLayout& l = layout_;
  // Half a cell is added so that a point snaps to the nearest cell edge. With 8-pixel cells, hex_x
  // 52 and no scroll, px 110 becomes 109, then column 57 / 8 = 7: byte 2, low nibble.
  int x = px + hscroll_ + l.char_w / 2 - kInset;
  const int y = std::clamp(py - (l.text_top + kTopBand), 0, l.paint_rows * l.char_h);
  // Points over the address or ASCII column land on the row's first or last byte.
  x = std::clamp(x, l.hex_x, l.hex_x + l.hex_w - kColumnGap);
  const int column = (x - l.hex_x) / l.char_w;
  const bool high = column % 3 == 0;
  const std::uint64_t offset = static_cast<std::uint64_t>(column / 3) +
                               (static_cast<std::uint64_t>(y / l.char_h) + top_row_) * l.bpr;
  if (offset >= Length()) return {Length() == 0 ? 0 : Length() - 1, false};
  return {static_cast<std::uint32_t>(offset), high};
}

void HexViewModel::Press(int x, int y) {
  if (data_.empty()) return;
  std::tie(cursor_, high_nibble_) = HitTest(x, y);
  sel_start_ = sel_end_ = drag_end_ = kNone;
  anchor_ = cursor_;
}

void HexViewModel::DragTo(int x, int y) {
  // Without an anchor there was no press on the present bytes, so there is no fixed end to select
  // from. A drag that stays on one byte selects that byte.
  if (data_.empty() || anchor_ == kNone) return;
  std::tie(cursor_, high_nibble_) = HitTest(x, y);
  drag_end_ = cursor_;
  sel_start_ = std::min(anchor_, cursor_);
  sel_end_ = std::max(anchor_, cursor_);
}

void HexViewModel::SelectByteAt(int x, int y) {
  if (data_.empty()) return;
  std::tie(cursor_, high_nibble_) = HitTest(x, y);
  sel_start_ = sel_end_ = cursor_;
}

void HexViewModel::MakeVisible(std::uint32_t first, std::uint32_t last) {
  if (first > last) return;
  const HexLayout& l = layout_;
  const std::uint64_t bpr = l.bpr;
  const std::uint64_t top = top_row_ * bpr;
  const std::uint64_t page = static_cast<std::uint64_t>(l.full_rows) * bpr;
  if (first <= top && last >= top + page) {
    // The range covers the page.
  } else if (first <= top) {
    SetTopRow(first / bpr);
  } else if (last >= top + page) {
    // Makes the row of `last` the bottom full row. With 16 bytes per row, 10 full rows and last =
    // 200, (200 - 160 + 16) / 16 = 3, so rows 3 to 12 show and byte 200 is in row 12.
    SetTopRow(static_cast<std::int64_t>((last - page + bpr) / bpr));
  }
  int left = l.text_left + l.hex_x + 3 * static_cast<int>(first % bpr) * l.char_w - hscroll_;
  int right = l.text_left + l.hex_x + (3 * static_cast<int>(last % bpr) + 2) * l.char_w - hscroll_;
  // The ends may lie in different rows, so the later byte can be further left: byte 15 is in
  // column 15, byte 16 in column 0.
  if (left > right) std::swap(left, right);
  const int area_left = l.text_left, area_right = l.text_left + l.text_w;
  if (left <= area_left && right >= area_right) return;
  if (left < area_left) {
    SetHScroll(hscroll_ + left - area_left);
  } else if (right >= area_right) {
    SetHScroll(hscroll_ + right - l.text_w);
  }
}

std::string HexViewModel::CopyText() const {
  std::string text;
  if (!HasSelection()) return text;
  const auto bpr = static_cast<std::uint32_t>(layout_.bpr);
  for (std::uint32_t row = sel_start_ / bpr; row <= sel_end_ / bpr; ++row) {
    const std::uint32_t row_start = row * bpr;
    const std::uint32_t first = std::max(sel_start_, row_start);
    const std::uint32_t last = std::min(sel_end_, row_start + bpr - 1);
    // Starting from blanks keeps a partial first row at its column. At 16 per row, selecting 18 to
    // 33 gives a line with 6 leading blanks and 47 characters, then one of 5.
    std::string line(3 * bpr, ' ');
    for (std::uint32_t b = first; b <= last; ++b) {
      const std::uint32_t k = b - row_start;
      line[3 * k] = kHexDigits[data_[b] >> 4];
      line[3 * k + 1] = kHexDigits[data_[b] & 0x0F];
    }
    line.resize(3 * (last - row_start) + 2);
    text += line;
    text += '\n';
  }
  return text;
}

std::vector<std::uint8_t> HexViewModel::CopyBinary() const {
  std::vector<std::uint8_t> out;
  if (!HasSelection()) return out;
  // Both ends are included, so 18 to 33 counts 16 bytes.
  const std::uint32_t count = sel_end_ - sel_start_ + 1;
  PutU32(out, count);
  PutBytes(out, std::span(data_).subspan(sel_start_, count));
  return out;
}

std::string HexViewModel::AddressText(std::uint32_t row) const {
  char text[16];
  // The digit count is a minimum width: with 4 digits, row 3 of 16 bytes reads 0030, while offsets
  // above FFFF come out longer.
  std::snprintf(text, sizeof text, "%0*X", address_digits_,
                static_cast<unsigned>(row * static_cast<std::uint32_t>(layout_.bpr)));
  return text;
}

// Byte k of the row starts at character 3 * k, which PaintRow relies on to cut out the selected
// part. A short last row gives a shorter text, and a row past the data an empty one.
std::string HexViewModel::HexText(std::uint32_t row) const {
  std::string text;
  const std::uint64_t start = static_cast<std::uint64_t>(row) * layout_.bpr;
  const std::uint64_t end = std::min<std::uint64_t>(start + layout_.bpr, Length());
  for (std::uint64_t b = start; b < end; ++b) {
    if (b != start) text += ' ';
    text += kHexDigits[data_[b] >> 4];
    text += kHexDigits[data_[b] & 0x0F];
  }
  return text;
}

std::string HexViewModel::AsciiText(std::uint32_t row) const {
  std::string text;
  const std::uint64_t start = static_cast<std::uint64_t>(row) * layout_.bpr;
  const std::uint64_t end = std::min<std::uint64_t>(start + layout_.bpr, Length());
  for (std::uint64_t b = start; b < end; ++b) {
    // One character per byte keeps the column aligned: 41 00 7F reads "A..".
    text += data_[b] >= 0x20 && data_[b] <= 0x7E ? static_cast<char>(data_[b]) : '.';
  }
  return text;
}

}  // namespace qn
