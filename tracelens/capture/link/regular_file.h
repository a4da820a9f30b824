// Reading a log another program writes: only a regular file is read, it is opened without
// waiting (a FIFO or a device put in its place is refused at once, never waited on), and it is
// read from a given place in pieces, however large the file has grown.
#pragma once

#include <cstdint>
#include <string>

namespace qn {

// A regular file opened for reading; fd -1 when the path names no regular file or it cannot
// be opened (`why` says which).
class RegularFile {
 public:
  explicit RegularFile(const std::string& path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  int fd() const { return fd_; }
  const std::string& why() const { return why_; }

 private:
  int fd_ = -1;
  std::string why_;
};

// Up to `size` bytes of `fd` from `offset` into `bytes`, read in pieces (fewer at its end or
// on an error).
void ReadAt(int fd, std::uint64_t offset, std::uint64_t size, std::string& bytes);

}  // namespace qn
