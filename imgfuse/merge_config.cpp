/*
 * Loads the merge settings from one ini section and saves them there again. Two tables pair each
 * key with its member, so loading and saving walk the same path keys. Loading records which
 * numbers were refused, and saving uses that list to leave those entries alone. The decode code
 * takes its own route: it is opened on loading and sealed on saving.
 */
#include "imgfuse/merge_config.h"

#include <optional>
#include <utility>

#include "imgfuse/user_data_protection.h"
#include "jotline/jotline.h"
#include "platform/display_text.h"
#include "platform/ini_file.h"

namespace qn {
namespace {

// The private-profile reads of these texts went into a 512-character buffer.
constexpr std::size_t kMaxTextBytes = 511;

// The eight path texts with their members, in file order.
constexpr std::pair<const char*, std::string MergeConfig::*> kMergePaths[] = {
    {"DownFile", &MergeConfig::DownFile},   {"MergeFolder", &MergeConfig::MergeFolder},
    {"MergeFile", &MergeConfig::MergeFile}, {"SplitFolder", &MergeConfig::SplitFolder},
    {"SplitFile", &MergeConfig::SplitFile}, {"OldImage", &MergeConfig::OldImage},
    {"NewImage", &MergeConfig::NewImage},   {"DiffFile", &MergeConfig::DiffFile},
};

// The numbers, with their members.
constexpr std::pair<const char*, int MergeConfig::*> kMergeNumbers[] = {
    {"DownPort", &MergeConfig::DownPort}, {"Remember", &MergeConfig::Remember}};

// Writes a number unless its value in the file was refused: the user's text stays.
bool WriteNumber(const IniFile& ini, const MergeConfig& config, const char* key, int value) {
  // A skipped key counts as success, so a refused number does not make the whole save report a
  // failure.
  for (const std::string& refused : config.refused_keys) {
    if (refused == key) return true;
  }
  // The write's result tests true on failure, hence the negation here and at the other writes.
  return !ini.WriteInt(kMergeInfoSection, key, value);
}

std::string ReadText(const IniFile& ini, const char* key) {
  std::string value = ini.GetString(kMergeInfoSection, key, "");
  value.resize(Utf8CutLength(value, kMaxTextBytes));
  return value;
}

// The code held by a stored Decode value: a sealed value opened, a clear one as it stands.
std::string StoredCode(const std::string& stored, const std::string& path) {
  // A clear value is accepted as it stands; the next save with Remember set writes it back sealed.
  if (!IsProtectedForm(stored)) return stored;
  if (std::optional<std::string> code = UnprotectUserData(stored)) return *code;
  WriteJotline("%s: the remembered decode code cannot be opened by this user", path.c_str());
  return "";
}

}  // namespace

MergeConfig LoadMergeConfig(const std::string& folder) {
  const IniFile ini(folder + kMergeConfigFile);
  NumericSettings numbers(ini);
  MergeConfig config;
  for (const auto& [key, member] : kMergeNumbers) {
    // Get returns just a number, so a refusal shows only as growth of the refusal list across the
    // call. The member's own initial value serves as the default.
    const std::size_t refused = numbers.Refusals().size();
    config.*member = numbers.Get(kMergeInfoSection, key, config.*member);
    if (numbers.Refusals().size() != refused) config.refused_keys.push_back(key);
  }
  for (const auto& [key, member] : kMergePaths) config.*member = ReadText(ini, key);
  config.Decode = StoredCode(ReadText(ini, "Decode"), ini.Path().string());
  config.refusals = numbers.Refusals();
  return config;
}

bool SaveMergeConfig(const std::string& folder, const MergeConfig& config) {
  const IniFile ini(folder + kMergeConfigFile);
  bool saved = WriteNumber(ini, config, "DownPort", config.DownPort);
  for (const auto& [key, member] : kMergePaths) {
    // The write stands to the left of the && so that it still runs after an earlier one failed;
    // with the operands swapped, the first failure would skip all later keys.
    saved = !ini.WriteString(kMergeInfoSection, key, config.*member) && saved;
  }
  saved = WriteNumber(ini, config, "Remember", config.Remember) && saved;
  std::string stored;
  // Without Remember, or with an empty code, stored stays empty and the write below replaces
  // whatever Decode held before. The same happens when sealing fails, so the code is not written
  // in clear text, and the save then reports false.
  if (config.Remember != 0 && !config.Decode.empty()) {
    const std::optional<std::string> sealed = ProtectUserData(config.Decode);
    if (!sealed)
      WriteJotline("%s: the decode code cannot be sealed, written empty", ini.Path().c_str());
    saved = sealed.has_value() && saved;
    stored = sealed.value_or("");
  }
  saved = !ini.WriteString(kMergeInfoSection, "Decode", stored) && saved;
  if (!saved) WriteJotline("%s not fully written", ini.Path().c_str());
  return saved;
}

}  // namespace qn
