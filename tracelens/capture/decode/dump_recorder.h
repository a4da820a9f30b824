// DumpRecorder: what record decoding needs from the memory-dump recorder, which collects the
// blocks of one modem memory dump and writes them as one ".bin" file into the capture folder.
// RawDumpRecorder hands the calls to the link's CRawRecorder; tests record them.
//
// Calls come from the store's writer thread only, in the order the blocks arrive:
//   SetTarget on a dump's first block, Append per block of data, Save on its last block,
//   Discard when a new dump starts before the open one ended.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tracelens/capture/link/raw_recorder.h"

namespace qn {

class DumpRecorder {
 public:
  virtual ~DumpRecorder() = default;
  // `name` is the dump name as the modem sent it: the recorder makes it a safe file name
  // inside `folder`.
  virtual void SetTarget(std::string_view name, const std::string& folder) = 0;
  virtual void Append(std::span<const std::uint8_t> data) = 0;
  // Writes the bytes held to a new file and empties the buffer; says whether it was written.
  virtual DumpSaveResult Save() = 0;
  // Empties the buffer without writing it.
  virtual void Discard() = 0;
};

// The store's recorder. A dump that cannot be written, or that was cut at the recorder's
// limit, is written to the application log.
class RawDumpRecorder final : public DumpRecorder {
 public:
  explicit RawDumpRecorder(CRawRecorder& recorder) : recorder_(recorder) {}
  void SetTarget(std::string_view name, const std::string& folder) override;
  void Append(std::span<const std::uint8_t> data) override;
  DumpSaveResult Save() override;
  void Discard() override;

 private:
  CRawRecorder& recorder_;
};

}  // namespace qn
