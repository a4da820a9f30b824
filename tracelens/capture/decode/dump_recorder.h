// DumpRecorder: what record decoding needs from the memory-dump recorder, which collects the
// blocks of one modem memory dump and writes them as one ".bin" file into the capture folder.
// The log store's recorder implements it; tests record the calls.
//
// Calls come from the store's writer thread only, in the order the blocks arrive:
//   SetTarget on a dump's first block, Append per block of data, Save on its last block,
//   Discard when a new dump starts before the open one ended.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qn {

class DumpRecorder {
 public:
  virtual ~DumpRecorder() = default;
  // Name and folder of the next file; `name` is already a safe file-name part (SafeDumpName).
  virtual void SetTarget(const std::string& name, const std::string& folder) = 0;
  virtual void Append(std::span<const std::uint8_t> data) = 0;
  // Writes the bytes held to a new file and empties the buffer.
  virtual void Save() = 0;
  // Empties the buffer without writing it.
  virtual void Discard() = 0;
};

// The dump name the modem sent, made fit to be part of a file name in the capture folder:
// every byte outside [A-Za-z0-9_.-] becomes '_', a leading '.' becomes '_', and an empty
// name becomes "dump". So "../../x" gives "_._.._x" and never leaves the folder.
std::string SafeDumpName(std::string_view name);

}  // namespace qn
