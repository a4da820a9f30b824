// A pseudo-terminal pair standing in for a serial device: the code under test opens the
// slave by its path; the test plays the device on the master descriptor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/pty_link.h"

namespace qn::testing {

class PtyPair {
 public:
  PtyPair();  // the master is raw and non-blocking; Ok() tells whether it was made
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Ok() const { return master_ >= 0 && !slave_path_.empty(); }
  int master() const { return master_; }
  const std::string& slave_path() const { return slave_path_; }

  // Hangs up the line, as a device that is unplugged.
  void CloseMaster();
  // Writes every byte to the master; false on error.
  bool WriteMaster(const std::vector<std::uint8_t>& bytes);
  // Reads from the master until `count` bytes came or `timeout_ms` passed without a byte.
  std::vector<std::uint8_t> ReadMaster(std::size_t count, int timeout_ms);

 private:
  int master_ = -1;
  testkit::PtyLink link_;
  std::string slave_path_;  // the link to the slave
};

}  // namespace qn::testing
