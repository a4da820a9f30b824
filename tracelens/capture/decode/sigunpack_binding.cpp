/*
 * Loads the signalling decoder library with dlopen, resolves its exports into two tables of
 * function pointers, and routes each public call through one of them. The public wrappers only
 * pick a table; the private helpers they share take the lock, test the slot, make the call and
 * copy any text. Load must succeed before the wrappers give anything but empty results, and Unload
 * returns the object to that state, after which it can be loaded again. A separate mutex guards
 * the process-wide instance.
 */
#include "tracelens/capture/decode/sigunpack_binding.h"

#include <dlfcn.h>

#include <memory>
#include <string_view>

#include "platform/program_folder.h"

namespace qn {
namespace {

// A null result becomes "", since constructing a std::string from a null pointer is undefined.
std::string Copy(const char* text) { return text ? std::string(text) : std::string(); }

// Joins base and suffix into the export name, so "GetPDUStr" with "Ber" looks up "GetPDUStrBer".
// dlsym gives null for an absent export, which leaves that slot unbound.
template <typename Fn>
Fn Symbol(void* handle, std::string_view base, const char* suffix) {
  const std::string name = std::string(base) + suffix;
  return reinterpret_cast<Fn>(dlsym(handle, name.c_str()));
}

std::unique_ptr<CSigunpackBinding>& Instance() {
  static std::unique_ptr<CSigunpackBinding> instance;
  return instance;
}
std::mutex& InstanceMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::filesystem::path SigunpackLibraryPath(const std::filesystem::path& folder) {
  return folder / "libsigunpack.so";
}

// With the program in /opt/x/bin, /opt/x/lib is tried first. The error_code overload makes a
// missing or unreadable directory count as false instead of throwing.
std::filesystem::path SuiteSigunpackPath() {
  const std::filesystem::path programs = ExecutableDir();
  const std::filesystem::path lib = (programs / "../lib").lexically_normal();
  std::error_code absent;
  return SigunpackLibraryPath(std::filesystem::is_directory(lib, absent) ? lib : programs);
}

CSigunpackBinding* CSigunpackBinding::GetInstance() {
  std::lock_guard lock(InstanceMutex());
  if (!Instance()) Instance() = std::make_unique<CSigunpackBinding>();
  return Instance().get();
}

// Destroys the binding, which unloads its library, so pointers obtained earlier from GetInstance
// must no longer be used.
void CSigunpackBinding::ReleaseInstance() {
  std::lock_guard lock(InstanceMutex());
  Instance().reset();
}

CSigunpackBinding::~CSigunpackBinding() {
  std::lock_guard lock(mutex_);
  UnloadLocked();
}

// Needs handle_ set and mutex_ held. The message-type export has a different signature in each
// family, so just one of the two slots is filled, and MsgType tells the families apart by which
// one is set.
void CSigunpackBinding::BindFamily(Family& family, const char* suffix) {
  if (*suffix) {
    family.get_operation_name = Symbol<PduTextFn>(handle_, "GetRRCMsgType", suffix);
  } else {
    family.get_msg_type = Symbol<MsgTypeFn>(handle_, "GetRRCMsgType", suffix);
  }
  family.decode = Symbol<DecodeFn>(handle_, "MsgDecodeOnline", suffix);
  family.pdu_str = Symbol<PduTextFn>(handle_, "GetPDUStr", suffix);
  family.pdu_dir = Symbol<PduTextFn>(handle_, "GetPDUDir", suffix);
  family.free_mem = Symbol<FreeFn>(handle_, "FreeMem", suffix);
  family.struct_name = Symbol<PduTextFn>(handle_, "GetStructName", suffix);
}

int CSigunpackBinding::Load(const std::filesystem::path& library_path) {
  std::lock_guard lock(mutex_);
  if (handle_) return 0;
  // RTLD_NOW makes unresolved functions fail here rather than at a later call; RTLD_LOCAL keeps
  // the library's symbols out of the lookups of libraries loaded afterwards.
  handle_ = dlopen(library_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) return 0;
  init_ = Symbol<InitFn>(handle_, "Init", "");
  unint_ = Symbol<InitFn>(handle_, "Unint", "");
  BindFamily(plain_, "");
  BindFamily(second_, "Ber");
  if (init_) init_();
  return 1;
}

int CSigunpackBinding::Unload() {
  std::lock_guard lock(mutex_);
  UnloadLocked();
  return 1;
}

// The caller holds mutex_. Unint has to run before dlclose, while its code is still mapped, and
// the slots are cleared so that no wrapper jumps into a closed library. The null handle makes a
// repeat call, such as the destructor's after Unload, do nothing.
void CSigunpackBinding::UnloadLocked() {
  if (!handle_) return;
  if (unint_) unint_();
  dlclose(handle_);
  handle_ = nullptr;
  init_ = unint_ = nullptr;
  plain_ = {};
  second_ = {};
}

bool CSigunpackBinding::IsLoaded() const {
  std::lock_guard lock(mutex_);
  return handle_ != nullptr;
}

std::string CSigunpackBinding::MsgType(const Family& family, unsigned short pdu,
                                       const unsigned char* data, int len) {
  std::lock_guard lock(mutex_);
  if (family.get_msg_type) return Copy(family.get_msg_type(pdu, data, len));
  return family.get_operation_name ? Copy(family.get_operation_name(pdu)) : std::string();
}

int CSigunpackBinding::Decode(const Family& family, unsigned short pdu, const unsigned char* data,
                              int len, void** out) {
  std::lock_guard lock(mutex_);
  return family.decode ? family.decode(pdu, data, len, out) : 0;
}

// Takes a pointer to member rather than the function pointer itself, so the slot is read under the
// lock and cannot go stale through a concurrent Unload.
std::string CSigunpackBinding::PduText(PduTextFn Family::*slot, const Family& family,
                                       unsigned short pdu) {
  std::lock_guard lock(mutex_);
  const PduTextFn fn = family.*slot;
  return fn ? Copy(fn(pdu)) : std::string();
}

void CSigunpackBinding::Free(const Family& family, void* root) {
  std::lock_guard lock(mutex_);
  if (family.free_mem) family.free_mem(root);
}

std::string CSigunpackBinding::GetRRCMsgType(unsigned short pdu, const unsigned char* data,
                                             int len) {
  return MsgType(plain_, pdu, data, len);
}
int CSigunpackBinding::MsgDecodeOnline(unsigned short pdu, const unsigned char* data, int len,
                                       void** out) {
  return Decode(plain_, pdu, data, len, out);
}
std::string CSigunpackBinding::GetPDUStr(unsigned short pdu) {
  return PduText(&Family::pdu_str, plain_, pdu);
}
std::string CSigunpackBinding::GetPDUDir(unsigned short pdu) {
  return PduText(&Family::pdu_dir, plain_, pdu);
}
std::string CSigunpackBinding::GetStructName(unsigned short pdu) {
  return PduText(&Family::struct_name, plain_, pdu);
}
void CSigunpackBinding::FreeMem(void* root) { Free(plain_, root); }

// data and len go no further than MsgType, because second_ has only the slot that takes the
// number.
std::string CSigunpackBinding::GetRRCMsgTypePer(unsigned short pdu, const unsigned char* data,
                                                int len) {
  return MsgType(second_, pdu, data, len);
}
int CSigunpackBinding::MsgDecodeOnlinePer(unsigned short pdu, const unsigned char* data, int len,
                                          void** out) {
  return Decode(second_, pdu, data, len, out);
}
std::string CSigunpackBinding::GetPDUStrPer(unsigned short pdu) {
  return PduText(&Family::pdu_str, second_, pdu);
}
std::string CSigunpackBinding::GetPDUDirPer(unsigned short pdu) {
  return PduText(&Family::pdu_dir, second_, pdu);
}
std::string CSigunpackBinding::GetStructNamePer(unsigned short pdu) {
  return PduText(&Family::struct_name, second_, pdu);
}
void CSigunpackBinding::FreeMemPer(void* root) { Free(second_, root); }

}  // namespace qn
