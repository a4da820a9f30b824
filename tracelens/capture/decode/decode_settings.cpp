/*
 * Turns two shared settings into the start-up load of the decode library. Both reads add their
 * refusals to one list, and LoadConfiguredDecodeLibrary reports the whole list and stops before it
 * calls the loader, so a default that replaced a refused value is never used for a load. The
 * compile-time checks tie the key table's defaults to the constants in the decode headers.
 */
#include "tracelens/capture/decode/decode_settings.h"

#include <string_view>

#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/decode/decode_library_file.h"

namespace qn {
namespace {

// Expects decimal digits only and checks nothing: "60" runs through 6 to 60, which equals 0x3C.
constexpr int DecimalValue(std::string_view text) {
  int value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return value;
}

constexpr const SharedIniKey& kReleaseKey = SharedKey("DownInfo", "ReleaseVer3GPP");
constexpr const SharedIniKey& kScrambleKey =
    SharedKey(kDecodeScrambleSection, kDecodeScrambleKeyName);

// The packer and the viewer must agree on the key a fresh installation uses.
static_assert(DecimalValue(kScrambleKey.default_value) == kDefaultDecodeScrambleKey);
static_assert(DecimalValue(kReleaseKey.default_value) == kDefaultReleaseVer3GPP);

}  // namespace

DecodeLibrarySettings ReadDecodeLibrarySettings() {
  DecodeLibrarySettings settings;
  settings.release = ReadSharedInt(kReleaseKey, kReleaseVer3GPPRange, settings.refusals);
  settings.scramble_key = static_cast<std::uint8_t>(
      ReadSharedNumberOrHex(kScrambleKey, kDecodeScrambleKeyRange, settings.refusals));
  return settings;
}

int LoadConfiguredDecodeLibrary(DecodeLibraryLoader& loader, DecodeNotifier& notifier,
                                const std::filesystem::path& program_dir) {
  const DecodeLibrarySettings settings = ReadDecodeLibrarySettings();
  for (const std::string& refusal : settings.refusals) {
    notifier.Notify(DecodeNoticeId::kOpenFail, refusal);
  }
  if (!settings.refusals.empty()) return 0;
  return loader.LoadDecodeLibrary(program_dir, settings.release, settings.scramble_key);
}

}  // namespace qn
