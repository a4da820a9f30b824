/*
 * Reads and writes single settings of the shared ini file in the program folder, working on the
 * file anew at each call and keeping no state between calls. A numeric read is built as a small
 * callable that knows its key, range and fallback, then run by a common helper that gathers
 * refusals. Of the paired overloads, one logs a refusal and hands back its text, while the other
 * just appends to the caller's list.
 */
#include "tracelens/capture/config/shared_ini.h"

#include "jotline/jotline.h"
#include "platform/ini_file.h"
#include "platform/program_folder.h"

namespace qn {

namespace {

// One numeric read of the shared file by `get`, its refusals appended to `refusals`.
template <typename Get>
auto ReadSharedNumber(std::vector<std::string>& refusals, Get get) {
  // Both objects are made for this one read, so the refusals appended below are its own; what the
  // list held before is kept.
  const IniFile ini(SharedIniPath());
  NumericSettings numbers(ini);
  const auto value = get(numbers);
  refusals.insert(refusals.end(), numbers.Refusals().begin(), numbers.Refusals().end());
  return value;
}

// The same read, its refusal logged and handed to `refusal`.
template <typename Get>
auto ReadSharedNumberLogged(std::string* refusal, Get get) {
  std::vector<std::string> refusals;
  const auto value = ReadSharedNumber(refusals, get);
  LogSettingRefusals(refusals);
  // `refusal` is written just when there is one, so the caller should pass an empty string to be
  // able to tell.
  if (refusal && !refusals.empty()) *refusal = refusals.front();
  return value;
}

// The read of a whole number by `key`; the table's defaults are whole numbers for every
// integer key.
auto WholeNumberOf(const SharedIniKey& key, const IntRange& range) {
  const int fallback = ParseWholeNumber(key.default_value).value_or(0);
  // Key and range are captured by reference, so the callable must run before the caller's full
  // expression ends; a range passed as {} lives just that long. The fallback is a local and is
  // therefore copied.
  return [&key, &range, fallback](NumericSettings& numbers) {
    return numbers.Get(key.section, key.key, fallback, range);
  };
}

// The read of a number its writer may write in hex by `key`.
auto NumberOrHexOf(const SharedIniKey& key, const WideRange& range) {
  // Here the default is parsed against the caller's range, whereas WholeNumberOf parses it without
  // one.
  const std::int64_t fallback = ParseNumberOrHex(key.default_value, range).value_or(0);
  return [&key, &range, fallback](NumericSettings& numbers) {
    return numbers.GetNumberOrHex(key.section, key.key, fallback, range);
  };
}

}  // namespace

std::string SharedIniPath() { return GetExeDir() + std::string(kSharedIniName); }

int ReadSharedInt(const SharedIniKey& key, const IntRange& range, std::string* refusal) {
  return ReadSharedNumberLogged(refusal, WholeNumberOf(key, range));
}

// Nothing is logged on this path; the caller owns the list and has to report it.
int ReadSharedInt(const SharedIniKey& key, const IntRange& range,
                  std::vector<std::string>& refusals) {
  return ReadSharedNumber(refusals, WholeNumberOf(key, range));
}

std::int64_t ReadSharedNumberOrHex(const SharedIniKey& key, const WideRange& range,
                                   std::string* refusal) {
  return ReadSharedNumberLogged(refusal, NumberOrHexOf(key, range));
}

std::int64_t ReadSharedNumberOrHex(const SharedIniKey& key, const WideRange& range,
                                   std::vector<std::string>& refusals) {
  return ReadSharedNumber(refusals, NumberOrHexOf(key, range));
}

std::string ReadSharedString(const SharedIniKey& key) {
  return IniFile(SharedIniPath()).GetString(key.section, key.key, key.default_value);
}

std::error_code WriteSharedInt(const SharedIniKey& key, int value) {
  return IniFile(SharedIniPath()).WriteInt(key.section, key.key, value);
}

std::error_code WriteSharedString(const SharedIniKey& key, std::string_view value) {
  return IniFile(SharedIniPath()).WriteString(key.section, key.key, value);
}

bool KeepFoldersToDelete() {
  std::string refusal;
  // A refused value reads as its default, which alone might say "don't keep", so a refusal counts
  // as keep. The order matters: the read on the left fills `refusal` before the right side tests
  // it.
  return ReadSharedInt(SharedKey("sysCfg", "delCatch"), {}, &refusal) != 0 || !refusal.empty();
}

void LogSettingRefusals(const std::vector<std::string>& refusals) {
  for (const std::string& refusal : refusals) WriteJotlineText(refusal);
}

// One refusal per line, then the closing sentence. An empty list still yields that sentence, so
// callers should check for refusals first.
std::string RefusedSettingsText(const std::vector<std::string>& refusals) {
  std::string text;
  for (const std::string& refusal : refusals) text += refusal + "\n";
  return text + "Nothing was started: correct the setting and start the program again.";
}

}  // namespace qn
