#include <cstdint>
#include <iterator>

#include "ethergram/core/air_struct_dispatch.h"
#include "ethergram/core/ethergram.h"
#include "ethergram/core/lazy_sigunpack_binding.h"

namespace qn::ethergram {

int ParseAirStructByName(const std::string& structName, char* data, AirStructRoot& root,
                         int release) noexcept {
  try {
    const DumpContext context{release, &LazySigunpackBinding::Process()};
    // Built apart and handed over whole, so a failure leaves the caller's root untouched.
    AirStructRoot tree;
    if (!DispatchAirStruct(structName, reinterpret_cast<const std::uint8_t*>(data), tree, context))
      return 0;
    root.items.reserve(root.items.size() + tree.items.size());  // the last step that can fail
    root.name = std::move(tree.name);
    root.items.insert(root.items.end(), std::make_move_iterator(tree.items.begin()),
                      std::make_move_iterator(tree.items.end()));
    return 1;
  } catch (...) {  // an allocation failure while building the tree
    return 0;
  }
}

}  // namespace qn::ethergram
