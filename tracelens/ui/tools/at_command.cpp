/*
 * Converts between AT text and the records that carry it, and keeps the console's log. Outgoing
 * text passes CheckAtInput, then BuildAtTextPayload wraps it for SendAtText or BuildAtFrame.
 * ReceivedAtText reads the same payload layout back, and AtLogLine formats either direction for
 * AtConsoleLog, which locks a mutex around each access.
 */
#include "tracelens/ui/tools/at_command.h"

#include "platform/byte_reader.h"

namespace qn {
namespace {

constexpr int kPcToUeClass = 6;
constexpr std::size_t kRecordHead = 32;

// Unlike std::isspace, this ignores the locale and accepts the negative char values that UTF-8
// bytes can have.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. The bytes C3 A9 therefore
    // count as one character.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

AtInput CheckAtInput(std::string_view input) {
  while (!input.empty() && IsBlank(input.front())) input.remove_prefix(1);
  while (!input.empty() && IsBlank(input.back())) input.remove_suffix(1);
  if (input.empty()) return {AtInputCheck::kEmpty, {}};
  if (CharacterCount(input) > kMaxAtInputChars) return {AtInputCheck::kTooLong, {}};
  return {AtInputCheck::kSend, std::string(input)};
}

Bytes BuildAtTextPayload(std::string_view text, bool ble) {
  std::string body(text);
  if (!ble) body += "\r\n";
  Bytes payload;
  // The cast relies on text that passed CheckAtInput: 512 * 4 + 2 = 2050 bytes at most. "AT" for
  // the modem gives length 4, flags 0, then 41 54 0D 0A.
  PutU16(payload, static_cast<std::uint16_t>(body.size()));
  PutU16(payload, ble ? 1 : 0);
  PutText(payload, body);
  return payload;
}

std::optional<Bytes> BuildAtFrame(std::string_view text, bool ble) {
  // The text is at most 512 characters (2048 UTF-8 bytes), so the payload always fits.
  return BuildUeFrame(kPcToUeClass, ble ? kAtTextBle : kAtTextUe, BuildAtTextPayload(text, ble));
}

std::string ReceivedAtText(std::span<const std::uint8_t> record) {
  // With at least 36 bytes present, both ReadU16 calls below have their data.
  if (record.size() < kRecordHead + 4) return {};
  ByteReader reader(record.subspan(kRecordHead));
  std::uint16_t length = 0;
  std::uint16_t flags = 0;
  reader.ReadU16(length);
  reader.ReadU16(flags);
  // The length comes from the record and may exceed what arrived: 100 with 10 bytes left takes 10.
  std::size_t take = std::min<std::size_t>(length, reader.Remaining());
  std::string_view text(reinterpret_cast<const char*>(reader.Data() + reader.Position()), take);
  while (!text.empty() && text.front() == '\r') text.remove_prefix(1);
  while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return std::string(text);
}

std::string AtLogLine(bool sent, const std::tm& local_time, std::string_view text) {
  char stamp[16];
  // The stamp is 10 characters plus the terminator, which fits the 16 bytes.
  std::strftime(stamp, sizeof stamp, " %H:%M:%S ", &local_time);
  std::string line = sent ? "<---- " : "----> ";
  line += stamp;
  line += text;
  line += "\r\n";
  return line;
}

std::tm LocalTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's struct rather than a shared one, which matters because two
  // threads stamp log lines.
  localtime_r(&now, &local);
  return local;
}

UeCommandResult SendAtText(UeCommandTarget* target, std::string_view text, bool ble) {
  if (!target) return UeCommandResult::kNotConnected;
  return SendUeCommand(*target, kPcToUeClass, ble ? kAtTextBle : kAtTextUe,
                       BuildAtTextPayload(text, ble), false, 0)
      .result;
}

void AtConsoleLog::Append(std::string line) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(line));
  // Each call adds one entry, so dropping one is enough to restore the limit.
  if (entries_.size() > kMaxAtLogEntries) entries_.pop_front();
}

void AtConsoleLog::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

std::string AtConsoleLog::Text() const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (const std::string& entry : entries_) text += entry;
  return text;
}

}  // namespace qn
