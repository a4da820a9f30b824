/*
 * Seals short texts into a printable form and opens them again, with one key file per user.
 * ProtectUserData gets the key from UserKey, encrypts behind a random nonce, appends the tag and
 * encodes the whole as base64 after the prefix. UnprotectUserData takes the same steps backwards
 * and gives no text unless the tag matches. UserKey reads the file through ReadKey and calls
 * MakeKey only when there is none. The byte layout is written out in both directions, so a change
 * to one needs the same change in the other.
 */
#include "imgfuse/user_data_protection.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "jotline/jotline.h"
#include "platform/program_folder.h"

namespace qn {
namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
using Key = std::array<unsigned char, kKeySize>;

// Lets the unique_ptr free the context on every return path, including those after a failed step.
struct CipherFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// The first parent_path() only removes the trailing slash: "/c/prog/" becomes "/c/prog", then
// "/c", and the result is "/c/qn7300".
std::filesystem::path KeyFolder() {
  // ConfigDir() is "<config home>/<program>/": the key is the user's, not one program's.
  return std::filesystem::path(ConfigDir()).parent_path().parent_path() / "qn7300";
}

bool ReadKey(const std::filesystem::path& path, Key& key) {
  // O_NOFOLLOW makes the open fail when the key's name is a symbolic link.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat info {};
  // The checks use the open descriptor, so they apply to the very file that is read. Mode 0600
  // passes, 0640 does not, and the size must be exactly 32 bytes.
  const bool owned = ::fstat(fd, &info) == 0 && info.st_uid == ::getuid() &&
                     (info.st_mode & (S_IRWXG | S_IRWXO)) == 0 && info.st_size == kKeySize;
  const bool read = owned && ::read(fd, key.data(), key.size()) == kKeySize;
  ::close(fd);
  return read;
}

// Writes a fresh key beside the final name and links it into place, so that two processes
// making the key at once agree on one of them and nobody ever reads a half-written file.
bool MakeKey(const std::filesystem::path& path) {
  Key key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return false;
  // The temporary file lies in the key's own folder because a hard link cannot cross file systems.
  // mkstemp replaces the X's in place, so the string then holds the real name for link and unlink.
  std::string temporary = path.string() + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());  // mode 0600
  if (fd < 0) return false;
  // The bytes are synced before the link, so the final name does not appear ahead of its content.
  const bool written = ::write(fd, key.data(), key.size()) == kKeySize && ::fsync(fd) == 0;
  ::close(fd);
  // EEXIST counts as success: another process was first, and its key stays. The caller must
  // therefore read the file back and not use the key generated here.
  const bool linked = written && (::link(temporary.c_str(), path.c_str()) == 0 || errno == EEXIST);
  ::unlink(temporary.c_str());
  return linked;
}

std::optional<Key> UserKey() {
  const std::filesystem::path folder = KeyFolder();
  const std::filesystem::path path = folder / "user.key";
  Key key{};
  if (ReadKey(path, key)) return key;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  ::chmod(folder.c_str(), S_IRWXU);
  // A file that exists but was refused is not replaced, since texts sealed under its key could not
  // be opened with a new one.
  if (!std::filesystem::exists(path, ec) && MakeKey(path) && ReadKey(path, key)) return key;
  WriteJotline("user key %s cannot be made or read", path.c_str());
  return std::nullopt;
}

std::string Base64(const std::vector<unsigned char>& bytes) {
  // Every started group of 3 bytes takes 4 characters: 28 bytes give 4 * (30 / 3) = 40. The NUL
  // that EVP_EncodeBlock adds falls on the string's own terminator.
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::optional<std::vector<unsigned char>> FromBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> bytes(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes.
  std::size_t size = static_cast<std::size_t>(n);
  // "QQ==" decodes to 3 bytes and its two padding characters bring that down to 1. "QR==" gives
  // the same byte, but is refused below because that byte encodes as "QQ==".
  for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i) --size;
  bytes.resize(size);
  // Only the one canonical text of these bytes: unused low bits of the last character must be
  // 0, so that no changed character decodes to the same seal.
  if (Base64(bytes) != text) return std::nullopt;
  return bytes;
}

}  // namespace

std::string UserKeyPath() { return (KeyFolder() / "user.key").string(); }

// Looks at the prefix alone, so a damaged text can pass here and still fail to open.
bool IsProtectedForm(std::string_view stored) { return stored.starts_with(kProtectedPrefix); }

std::optional<std::string> ProtectUserData(std::string_view plain) {
  const std::optional<Key> key = UserKey();
  if (!key) return std::nullopt;
  // For "hello" this is 12 + 5 + 16 = 33 bytes, which become 44 characters of base64 plus the 8 of
  // the prefix.
  std::vector<unsigned char> sealed(kNonceSize + plain.size() + kTagSize);
  // GCM must not use a nonce twice under one key, so each call draws a new one; sealing the same
  // text again gives a different result.
  if (RAND_bytes(sealed.data(), kNonceSize) != 1) return std::nullopt;
  Cipher context(EVP_CIPHER_CTX_new());
  int n = 0, tail = 0;
  // The first failing step skips the rest. GCM keeps the text's length, so the tag belongs right
  // after nonce and ciphertext, at 12 + plain.size().
  const bool done =
      context &&
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), sealed.data()) ==
          1 &&
      EVP_EncryptUpdate(context.get(), sealed.data() + kNonceSize, &n,
                        reinterpret_cast<const unsigned char*>(plain.data()),
                        static_cast<int>(plain.size())) == 1 &&
      EVP_EncryptFinal_ex(context.get(), sealed.data() + kNonceSize + n, &tail) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                          sealed.data() + kNonceSize + plain.size()) == 1;
  if (!done) return std::nullopt;
  return std::string(kProtectedPrefix) + Base64(sealed);
}

std::optional<std::string> UnprotectUserData(std::string_view stored) {
  if (!IsProtectedForm(stored)) return std::nullopt;
  std::optional<std::vector<unsigned char>> sealed =
      FromBase64(stored.substr(kProtectedPrefix.size()));
  // Without this check the unsigned subtraction below would wrap around. Exactly 28 bytes are
  // accepted and stand for an empty text.
  if (!sealed || sealed->size() < kNonceSize + kTagSize) return std::nullopt;
  const std::optional<Key> key = UserKey();
  if (!key) return std::nullopt;
  const std::size_t size = sealed->size() - kNonceSize - kTagSize;
  std::string plain(size, '\0');
  Cipher context(EVP_CIPHER_CTX_new());
  int n = 0, tail = 0;
  // The tag has to be set before EVP_DecryptFinal_ex, which compares it. Until that succeeds the
  // decrypted bytes are unverified, so they are not returned on failure.
  const bool opened =
      context &&
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key->data(), sealed->data()) ==
          1 &&
      EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &n,
                        sealed->data() + kNonceSize, static_cast<int>(size)) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize,
                          sealed->data() + kNonceSize + size) == 1 &&
      EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(plain.data()) + n,
                          &tail) == 1;
  if (!opened) return std::nullopt;
  return plain;
}

}  // namespace qn
