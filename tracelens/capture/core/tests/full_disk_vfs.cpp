/*
 * Registers a copy of SQLite's default file system whose opened files are wrapped, so that writes
 * can be refused on demand. SQLite calls Open for each file; it lets the default system open the
 * real file and puts kMethods in front of it. From then on each call passes through to the real
 * file, except that Write first asks the owning FullDiskVfs whether the file is watched and the
 * disk full. The owner's flag and counter are shared by all files it opens.
 */
#include "tracelens/capture/core/tests/full_disk_vfs.h"

#include <cstring>

namespace qn::testing {
namespace {

// Our file: the default system's file follows it in the same block.
struct ShimFile {
  // Must stay the first member: SQLite sees only this part, and Shim casts its pointer back to the
  // whole.
  sqlite3_file base;
  FullDiskVfs* owner;
  bool watched;
  sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

// Valid only for files that Open has set up, since the cast checks nothing.
ShimFile* Shim(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file); }
sqlite3_vfs* RealVfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int Close(sqlite3_file* f) { return Shim(f)->Real()->pMethods->xClose(Shim(f)->Real()); }
int Read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
  return Shim(f)->Real()->pMethods->xRead(Shim(f)->Real(), out, n, at);
}
int Write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
  ShimFile* shim = Shim(f);
  // Refused before the real file is touched, so its old bytes stay. Only writes are refused;
  // truncating, syncing and locking still work on a full disk.
  if (shim->watched && shim->owner->Full()) {
    shim->owner->CountRefused();
    return SQLITE_FULL;
  }
  return shim->Real()->pMethods->xWrite(shim->Real(), in, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Shim(f)->Real()->pMethods->xTruncate(Shim(f)->Real(), size);
}
int Sync(sqlite3_file* f, int flags) { return Shim(f)->Real()->pMethods->xSync(Shim(f)->Real(), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Shim(f)->Real()->pMethods->xFileSize(Shim(f)->Real(), size);
}
int Lock(sqlite3_file* f, int level) { return Shim(f)->Real()->pMethods->xLock(Shim(f)->Real(), level); }
int Unlock(sqlite3_file* f, int level) {
  return Shim(f)->Real()->pMethods->xUnlock(Shim(f)->Real(), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Shim(f)->Real()->pMethods->xCheckReservedLock(Shim(f)->Real(), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Shim(f)->Real()->pMethods->xFileControl(Shim(f)->Real(), op, arg);
}
int SectorSize(sqlite3_file* f) { return Shim(f)->Real()->pMethods->xSectorSize(Shim(f)->Real()); }
int DeviceCharacteristics(sqlite3_file* f) {
  return Shim(f)->Real()->pMethods->xDeviceCharacteristics(Shim(f)->Real());
}

// Version 1: no shared memory (no WAL) and no memory-mapped pages, so every write comes here.
const sqlite3_io_methods kMethods = {
    1,    Close,     Read,        Write,      Truncate,          Sync,        FileSize,
    Lock, Unlock,    CheckReservedLock, FileControl, SectorSize, DeviceCharacteristics,
};

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  ShimFile* shim = Shim(file);
  // SQLite calls xClose on a file whose pMethods is set, even after a failed open, so it stays
  // null until the real file has methods.
  shim->base.pMethods = nullptr;
  shim->owner = nullptr;
  sqlite3_vfs* real = RealVfs(vfs);
  // The default system gets its own vfs, not ours, because our copy's pAppData has been replaced.
  const int rc = real->xOpen(real, name, shim->Real(), flags, out_flags);
  if (shim->Real()->pMethods) {
    shim->base.pMethods = &kMethods;
    // The cast holds because vfs is the first member of Registered.
    shim->owner = reinterpret_cast<FullDiskVfs::Registered*>(vfs)->owner;
    shim->watched = shim->owner->Watches(name);
  }
  return rc;
}

}  // namespace

FullDiskVfs::FullDiskVfs(std::string folder) : folder_(std::move(folder)) {
  sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  registered_.vfs = *real;
  // SQLite allocates szOsFile bytes per file, so this must cover both the wrapper and the real
  // file that Real() finds behind it.
  registered_.vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + real->szOsFile;
  registered_.vfs.zName = "qn-full-disk";
  registered_.vfs.pAppData = real;
  registered_.vfs.xOpen = Open;
  registered_.vfs.pNext = nullptr;
  registered_.owner = this;
  sqlite3_vfs_register(&registered_.vfs, 1);
}

// Connections opened through it must be closed before this, as their files still point to this
// object.
FullDiskVfs::~FullDiskVfs() { sqlite3_vfs_unregister(&registered_.vfs); }

// A plain prefix test, so a journal beside a watched store is watched too; a file opened without a
// name is not.
bool FullDiskVfs::Watches(const char* path) const {
  return path && std::strncmp(path, folder_.c_str(), folder_.size()) == 0;
}

}  // namespace qn::testing
