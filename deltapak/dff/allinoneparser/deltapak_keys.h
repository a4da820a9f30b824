// The key material of the delta builder: the HMAC-SHA1 key that guards all-in-one images and
// packages, and the per-byte signature key of the trailer. They are settings (section
// "Deltapak" of qnDownLoadCfg.ini in the program folder) whose defaults are the builder's own
// values; none of them is ever logged.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "deltapak/dff/allinoneparser/sha1.h"

namespace qn::deltapak {

struct DeltapakKeys {
  std::string hmac_key;
  SignatureKey private_key;
  SignatureKey public_key;
};

DeltapakKeys DefaultDeltapakKeys();

// Reads keys "HmacKey", "SignModulus", "SignPrivateExponent" and "SignPublicExponent" of
// section "Deltapak" in `ini`, each missing key taking its default. nullopt when a value is not
// a number, the modulus is not in 256..2^31-1 (products must fit 64 bits, every byte must be a
// residue), or the two exponents do not open each other's values for every byte 0..255.
std::optional<DeltapakKeys> LoadDeltapakKeys(const std::filesystem::path& ini);

// Whether the public exponent opens the private exponent's value for every byte value.
bool KeysMatch(const DeltapakKeys& keys);

}  // namespace qn::deltapak
