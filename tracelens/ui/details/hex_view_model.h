// HexViewModel: the state and arithmetic of the read-only hex view, without a window: the
// bytes shown (a private copy), the layout of the address, hex and ASCII columns, caret,
// selection, scrolling, keyboard moves, hit tests and the two clipboard forms of a selection.
//
// Layout (w, h: the font's cell; every x relative to the text area's left edge):
//   text area   the client rectangle inset by 5 pixels on every side
//   rows        start 30 pixels below the text area's top (the band of the "data len" text)
//   address     x 0, width w * digits + 20 when shown, else 0
//   hex         x = address width, width (3 * bpr - 1) * w + 20
//   ASCII       x = hex x + hex width, width bpr * w when shown, else 0
// Invariants:
//   (1) The model owns its bytes: the caller's buffer may change or go right after SetData.
//   (2) Selection ends, cursor and anchor are offsets inside the data or kNone.
//   (3) The top row never passes max(0, total rows - full rows): the last row stays in sight.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qn {

enum class HexKey { kPageUp, kPageDown, kEnd, kHome, kLeft, kUp, kRight, kDown };

struct HexLayout {
  int char_w = 8, char_h = 16;
  int text_left = 0, text_top = 0, text_w = 0, text_h = 0;
  int full_rows = 0, paint_rows = 0, last_row_h = 0;
  int bpr = 16;
  int addr_x = 0, addr_w = 0, hex_x = 0, hex_w = 0, ascii_x = 0, ascii_w = 0;
  int content_right = 0;
  std::uint32_t max_top_row = 0;
  int max_hscroll = 0;
};

class HexViewModel {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  static constexpr int kInset = 5;
  static constexpr int kTopBand = 30;
  static constexpr int kColumnGap = 20;

  // Replaces the bytes (copied; every byte 0xFF when `masked`). Selection, anchor and drag are
  // cleared, the caret goes to byte 0.
  void SetData(std::span<const std::uint8_t> bytes, bool masked = false);
  void Clear() { SetData({}); }
  const std::vector<std::uint8_t>& Data() const { return data_; }
  std::uint32_t Length() const { return static_cast<std::uint32_t>(data_.size()); }

  // Settings (the view: 4 digits, 16 bytes per row, both columns shown).
  void SetBytesPerRow(int bpr);
  void SetShowAddress(bool show);
  void SetShowAscii(bool show);
  void SetAddressDigits(int digits);
  int BytesPerRowSetting() const { return bpr_setting_; }
  bool ShowAddress() const { return show_address_; }
  bool ShowAscii() const { return show_ascii_; }
  int AddressDigits() const { return address_digits_; }

  // Recomputes the layout for a client area of `client_w` x `client_h` and a font cell.
  void Layout(int char_w, int char_h, int client_w, int client_h);
  const HexLayout& GetLayout() const { return layout_; }

  // Selection (inclusive). A start at or past the end is ignored; an end past it stops at the
  // last byte.
  void SetSelection(std::uint32_t start, std::uint32_t end, bool make_visible);
  // Selects `length` bytes from `offset`; length 0 clears the selection.
  void Highlight(std::uint32_t offset, std::uint32_t length);
  void ClearSelection();
  void SelectAll();
  bool HasSelection() const { return sel_start_ != kNone && sel_end_ != kNone; }
  std::uint32_t SelStart() const { return sel_start_; }
  std::uint32_t SelEnd() const { return sel_end_; }

  std::uint32_t Cursor() const { return cursor_; }
  bool HighNibble() const { return high_nibble_; }
  std::uint32_t Anchor() const { return anchor_; }

  // Keyboard: the key table of the view; `shift` extends the selection from the anchor.
  void OnKey(HexKey key, bool shift);
  void MoveCursor(std::int64_t delta, bool high, bool shift);

  // Mouse: the byte and nibble under a point of the client area (data required).
  std::pair<std::uint32_t, bool> HitTest(int x, int y) const;
  // A press: caret to the hit, selection cleared, anchor at the caret.
  void Press(int x, int y);
  // A drag to the point: selection from the anchor to the hit.
  void DragTo(int x, int y);
  // A double click: the byte under the point alone is selected.
  void SelectByteAt(int x, int y);

  // Scrolling.
  std::uint32_t TopRow() const { return top_row_; }
  void SetTopRow(std::int64_t row);
  void ScrollRows(std::int64_t n) { SetTopRow(static_cast<std::int64_t>(top_row_) + n); }
  int HScroll() const { return hscroll_; }
  void SetHScroll(int px);
  void MakeVisible(std::uint32_t first, std::uint32_t last);

  // Copy: one line per row the selection touches, the bytes as upper-case hex pairs at their
  // column (3 characters per byte), each line ended by "\n"; and the binary form, a
  // little-endian u32 count followed by the bytes. Both empty without a selection.
  std::string CopyText() const;
  std::vector<std::uint8_t> CopyBinary() const;

  // Texts of a painted row: address ("%0*X"), hex pairs and ASCII ('.' for unprintable).
  std::string AddressText(std::uint32_t row) const;
  std::string HexText(std::uint32_t row) const;
  std::string AsciiText(std::uint32_t row) const;
  std::uint32_t TotalRows() const;

 private:
  void Relayout();
  void ClampScroll();

  std::vector<std::uint8_t> data_;
  int bpr_setting_ = 16;
  int address_digits_ = 8;
  bool show_address_ = true;
  bool show_ascii_ = true;
  HexLayout layout_;
  int client_w_ = 0, client_h_ = 0;
  std::uint32_t sel_start_ = kNone, sel_end_ = kNone;
  std::uint32_t cursor_ = 0;
  bool high_nibble_ = true;
  std::uint32_t anchor_ = kNone;
  std::uint32_t drag_end_ = kNone;
  std::uint32_t top_row_ = 0;
  int hscroll_ = 0;
};

// Divider of the auto-scroll while a drag is `distance` pixels outside the text area: a row
// scrolls every (divider + 1) timer ticks of 5 ms; 1 from 30 pixels on, 7 at 1 to 4 pixels.
int AutoScrollDivider(int distance);

}  // namespace qn
