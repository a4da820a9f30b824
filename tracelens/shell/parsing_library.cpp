/*
 * Switches the decode library by way of two ini values and undoes the switch when it fails.
 * SwitchParsingLibrary takes a copy of the present values before the first write, since nothing
 * else remembers them. A failure text that is still empty means success; otherwise the copy goes
 * back into the ini and the user gets one message.
 */
#include "tracelens/shell/parsing_library.h"

#include <string>

#include "jotline/jotline.h"
#include "platform/ini_file.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/decode/decode_library.h"

namespace qn {

namespace {

constexpr std::string_view kSection = "DownInfo";
constexpr std::string_view kDownType = "DownType";
constexpr std::string_view kRelease = "ReleaseVer3GPP";

struct LibraryKeys {
  std::string down_type;
  std::string release;
};

// A key the ini lacks reads as "1", so a restore writes "1" for it.
LibraryKeys ReadKeys(const IniFile& ini) {
  return {ini.GetString(kSection, kDownType, "1"), ini.GetString(kSection, kRelease, "1")};
}

// Stops at the first failed write, which can leave a new down_type beside the old release; the
// restore therefore writes both.
std::error_code WriteKeys(const IniFile& ini, const LibraryKeys& keys) {
  if (auto error = ini.WriteString(kSection, kDownType, keys.down_type)) return error;
  return ini.WriteString(kSection, kRelease, keys.release);
}

}  // namespace

LibrarySwitch SwitchParsingLibrary(int current, int chosen, UserPrompt& prompt,
                                   const LibraryReload& reload) {
  if (prompt.Ask("Switch Parsing Library?", PromptButtons::kOkCancel) != PromptAnswer::kOk) {
    return LibrarySwitch::kCancelled;
  }
  const IniFile ini(SharedIniPath());
  const LibraryKeys previous = ReadKeys(ini);
  // Index 0 gives "2" and "0"; index 2 gives "1" and "2".
  const LibraryKeys wanted{chosen != 0 ? "1" : "2", std::to_string(chosen)};
  std::string failure;
  if (auto error = WriteKeys(ini, wanted)) {
    failure = "the settings file cannot be written (" + error.message() + ")";
  } else if (!reload()) {
    failure = "the library could not be loaded";
  }
  if (failure.empty()) return LibrarySwitch::kSwitched;

  const std::string text = "Parsing library " + std::string(ReleaseName(chosen)) + ": " + failure +
                           "; " + std::string(ReleaseName(current)) + " stays in use.";
  WriteJotlineText(text);
  // The reload runs only once both old values are back, because it loads what the ini names.
  if (WriteKeys(ini, previous) || !reload()) {
    const std::string lost = "The previous parsing library " + std::string(ReleaseName(current)) +
                             " could not be loaded again.";
    WriteJotlineText(lost);
    prompt.TellError(text + "\n" + lost);
  } else {
    prompt.TellError(text);
  }
  return LibrarySwitch::kRestored;
}

}  // namespace qn
