// Per-user protection of small secrets kept in settings files (a remembered decode code).
// A text is sealed with AES-256-GCM under a key that belongs to the user: 32 random bytes in
// "<config home>/qn7300/user.key" ($XDG_CONFIG_HOME, else ~/.config), a file of mode 0600 in a
// folder of mode 0700, made at the first use. Another user, or the same user on another
// machine, cannot open what was sealed here; a changed byte makes the seal fail to open.
// The sealed form is printable so that an ini file can hold it:
//   "qnprot1:" base64( nonce (12 bytes) | ciphertext (as long as the text) | tag (16 bytes) )
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qn {

inline constexpr std::string_view kProtectedPrefix = "qnprot1:";

// The key file's path for the current environment.
std::string UserKeyPath();

// The sealed form of `plain`; nullopt when the key could not be made or read.
std::optional<std::string> ProtectUserData(std::string_view plain);

// True when `stored` has the sealed form's prefix.
bool IsProtectedForm(std::string_view stored);

// The text sealed in `stored`; nullopt when `stored` is not in sealed form, is damaged or was
// sealed under another key.
std::optional<std::string> UnprotectUserData(std::string_view stored);

}  // namespace qn
