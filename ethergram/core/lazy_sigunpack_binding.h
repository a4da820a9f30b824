// Ethergram's own binding to the signalling decoder, bound on first use rather than while the
// library loads: loading a further library and calling its Init from a static initialiser would
// run inside the system loader's lock. The decoder counts Init and Unint, so releasing this
// binding (when Ethergram is unloaded) leaves the viewer's own binding decoding.
#pragma once

#include <filesystem>
#include <mutex>

#include "tracelens/capture/decode/sigunpack_binding.h"

namespace qn::ethergram {

class LazySigunpackBinding {
 public:
  // Binds <program_dir>/libsigunpack.so on the first Get().
  explicit LazySigunpackBinding(std::filesystem::path program_dir);
  // Unbinds (Unint, then close) when it was bound.
  ~LazySigunpackBinding() = default;
  LazySigunpackBinding(const LazySigunpackBinding&) = delete;
  LazySigunpackBinding& operator=(const LazySigunpackBinding&) = delete;

  // The binding, loaded once; a missing library is not retried and leaves every slot empty,
  // so its calls give empty results.
  CSigunpackBinding& Get();

  // Ethergram's binding, of the decoder the suite built beside the program (SuiteSigunpackPath);
  // released when Ethergram is unloaded.
  static LazySigunpackBinding& Process();

 private:
  std::filesystem::path program_dir_;
  std::once_flag bound_;
  CSigunpackBinding binding_;
};

}  // namespace qn::ethergram
