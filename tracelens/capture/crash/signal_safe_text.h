// SignalSafeText: builds short texts inside a signal handler.
// Invariants:
//   (1) No heap, no locks, no stdio, no locale: only stores into its own fixed array, so it may
//       be used where only async-signal-safe calls are allowed.
//   (2) The text is always NUL-terminated; an append that does not fit is cut and marks the
//       text as overflowed, never writes past the array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qn {

template <std::size_t kCapacity>
class SignalSafeText {
  static_assert(kCapacity > 1);

 public:
  SignalSafeText() { text_[0] = '\0'; }

  SignalSafeText& Append(std::string_view part) {
    for (char c : part) Put(c);
    return *this;
  }
  SignalSafeText& AppendDecimal(std::uint64_t value) {
    char digits[20];
    std::size_t n = 0;
    do {
      digits[n++] = char('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n > 0) Put(digits[--n]);
    return *this;
  }
  SignalSafeText& AppendSigned(std::int64_t value) {
    if (value < 0) {
      Put('-');
      return AppendDecimal(0 - std::uint64_t(value));
    }
    return AppendDecimal(std::uint64_t(value));
  }
  // "0x" and the lower-case hex digits, without leading zeros.
  SignalSafeText& AppendHex(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    Append("0x");
    int shift = 60;
    while (shift > 0 && ((value >> shift) & 0xF) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) Put(kDigits[(value >> shift) & 0xF]);
    return *this;
  }

  const char* CStr() const { return text_; }
  std::string_view View() const { return {text_, size_}; }
  std::size_t Size() const { return size_; }
  bool Overflowed() const { return overflowed_; }

 private:
  void Put(char c) {
    if (size_ + 1 >= kCapacity) {
      overflowed_ = true;
      return;
    }
    text_[size_++] = c;
    text_[size_] = '\0';
  }

  char text_[kCapacity];
  std::size_t size_ = 0;
  bool overflowed_ = false;
};

}  // namespace qn
