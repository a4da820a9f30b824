/*
 * Opens a path and then checks the open descriptor rather than the path, so the file tested is the
 * one later read.
 */
#include "tracelens/capture/link/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qn {
namespace {
constexpr std::uint64_t kReadPiece = 64 * 1024;
}  // namespace

// O_NONBLOCK: opening a FIFO for reading would wait for a writer; on a regular file it
// changes nothing.
RegularFile::RegularFile(const std::string& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {
  struct stat status {};
  if (fd_ < 0) {
    why_ = std::strerror(errno);
  } else if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    why_ = "not a regular file";
    ::close(fd_);
    // Keeps the destructor from closing the descriptor a second time.
    fd_ = -1;
  }
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

void ReadAt(int fd, std::uint64_t offset, std::uint64_t size, std::string& bytes) {
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    // A request for 100000 bytes takes a piece of 65536, then one of 34464.
    const std::size_t piece = std::min<std::uint64_t>(bytes.size() - got, kReadPiece);
    const ssize_t n = ::pread(fd, bytes.data() + got, piece, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    // End of file and a read error both stop here, keeping what was read.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Cuts off the zero filling that a short read leaves.
  bytes.resize(got);
}

}  // namespace qn
