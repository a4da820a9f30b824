#include "ethergram/core/lazy_sigunpack_binding.h"

namespace qn::ethergram {

LazySigunpackBinding::LazySigunpackBinding(std::filesystem::path program_dir)
    : program_dir_(std::move(program_dir)) {}

CSigunpackBinding& LazySigunpackBinding::Get() {
  std::call_once(bound_, [this] { binding_.Load(SigunpackLibraryPath(program_dir_)); });
  return binding_;
}

LazySigunpackBinding& LazySigunpackBinding::Process() {
  // A function-local static: destroyed, and so unbound, when Ethergram is unloaded.
  static LazySigunpackBinding binding(SuiteSigunpackPath().parent_path());
  return binding;
}

}  // namespace qn::ethergram
