#include "jotline/jotline.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

#include "jotline/log_writer.h"
#include "platform/display_text.h"

namespace qn {
namespace {

// The longest text of one line, in bytes of UTF-8.
constexpr std::size_t kMaxTextBytes = 1023;

int QueueText(std::string_view bytes) {
  std::string text = EscapeControls(DisplayText(bytes));
  text.resize(Utf8CutLength(text, kMaxTextBytes));
  LogWriter::Instance().Queue(std::move(text));
  return 0;
}

}  // namespace

int WriteJotline(const char* format, ...) {
  if (!format) return 0;
  char buffer[kMaxTextBytes + 1];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0) return 0;
  std::string_view text(buffer);
  // A cut inside a UTF-8 character would make the whole line read as code page 936.
  if (std::size_t(length) > kMaxTextBytes && IsValidUtf8(WithoutIncompleteUtf8Tail(text))) {
    text = WithoutIncompleteUtf8Tail(text);
  }
  return QueueText(text);
}

int WriteJotline(const wchar_t* format, ...) {
  if (!format) return 0;
  // Zeroed, because vswprintf leaves a cut-off result unterminated.
  wchar_t buffer[kMaxTextBytes + 1] = {};
  va_list args;
  va_start(args, format);
  std::vswprintf(buffer, kMaxTextBytes + 1, format, args);
  va_end(args);
  buffer[kMaxTextBytes] = L'\0';
  std::string text;
  for (const wchar_t* c = buffer; *c; ++c) AppendUtf8(text, static_cast<std::uint32_t>(*c));
  return QueueText(text);
}

int WriteJotlineText(std::string_view text) { return QueueText(text); }

}  // namespace qn
