// The text of a network name (TS 24.008 10.5.3.5a) decoded by its coding scheme, as UTF-8: the
// GSM 7-bit default alphabet packed in septets (TS 23.038 6.1.2 and 6.2.1, with its extension
// table) or UCS2.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qn::ethergram::nas {

inline constexpr unsigned kNameCodingGsm7 = 0;
inline constexpr unsigned kNameCodingUcs2 = 1;

// The septets packed in `octets`, of which the last `spare_bits` bits are unused, read in the
// GSM 7-bit default alphabet; an escape selects the extension table for the next septet (a code
// that table lacks shows the default alphabet's character).
std::string Gsm7Text(std::span<const std::uint8_t> octets, unsigned spare_bits);

// Big-endian 16-bit units up to the first zero unit; a unit without a character of its own (a
// surrogate) shows U+FFFD, and an odd last octet is ignored.
std::string Ucs2Text(std::span<const std::uint8_t> octets);

// The text in coding scheme `scheme`; none for a reserved scheme.
std::optional<std::string> NetworkNameText(std::span<const std::uint8_t> octets, unsigned scheme,
                                           unsigned spare_bits);

}  // namespace qn::ethergram::nas
