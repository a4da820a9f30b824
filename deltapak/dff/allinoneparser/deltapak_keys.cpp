/*
 * Supplies the HMAC key and the signature key pair, from built-in values or from an ini file.
 * LoadDeltapakKeys parses the numbers strictly, bounds the modulus, and returns the keys only
 * after KeysMatch has sent every byte value through both exponents.
 */
#include "deltapak/dff/allinoneparser/deltapak_keys.h"

#include <charconv>

#include "platform/ini_file.h"

namespace qn::deltapak {
namespace {

constexpr char kSection[] = "Deltapak";
constexpr char kDefaultHmacKey[] = "Qn7dpk";
constexpr std::uint64_t kDefaultModulus = 1601840333;  // 40009 * 40037
// The product of the two exponents is 1 modulo 400440072, the least common multiple of 40008 and
// 40036, so each exponent undoes the other.
constexpr std::uint64_t kDefaultPrivateExponent = 339536639;
constexpr std::uint64_t kDefaultPublicExponent = 263;

// Empty text gives the fallback, while nullopt means malformed text. "12x" fails because parsing
// stops before the end, and "-1" fails because the unsigned parse takes no sign.
std::optional<std::uint64_t> ReadNumber(const IniFile& ini, const char* key,
                                        std::uint64_t fallback) {
  const std::string text = ini.GetString(kSection, key, "");
  if (text.empty()) return fallback;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

DeltapakKeys DefaultDeltapakKeys() {
  return {kDefaultHmacKey,
          {kDefaultModulus, kDefaultPrivateExponent},
          {kDefaultModulus, kDefaultPublicExponent}};
}

bool KeysMatch(const DeltapakKeys& keys) {
  for (std::uint64_t b = 0; b < 256; ++b) {
    const std::uint64_t value = ModExp(b, keys.private_key.exponent, keys.private_key.modulus);
    if (ModExp(value, keys.public_key.exponent, keys.public_key.modulus) != b) return false;
  }
  return true;
}

std::optional<DeltapakKeys> LoadDeltapakKeys(const std::filesystem::path& path) {
  const IniFile ini(path);
  DeltapakKeys keys = DefaultDeltapakKeys();
  keys.hmac_key = ini.GetString(kSection, "HmacKey", kDefaultHmacKey);
  const auto modulus = ReadNumber(ini, "SignModulus", kDefaultModulus);
  const auto private_exponent = ReadNumber(ini, "SignPrivateExponent", kDefaultPrivateExponent);
  const auto public_exponent = ReadNumber(ini, "SignPublicExponent", kDefaultPublicExponent);
  if (!modulus || !private_exponent || !public_exponent) return std::nullopt;
  // Must come before KeysMatch, whose products rely on the upper bound. That bound also lets each
  // signature value fit its 32-bit slot.
  if (*modulus < 256 || *modulus >= (std::uint64_t{1} << 31)) return std::nullopt;
  keys.private_key = {*modulus, *private_exponent};
  keys.public_key = {*modulus, *public_exponent};
  if (!KeysMatch(keys)) return std::nullopt;
  return keys;
}

}  // namespace qn::deltapak
