/*
 * Appends one leaf from the structure's first byte, read without checking for null.
 */
#include "ethergram/core/dumper_conventions.h"
#include "ethergram/core/root_dumper.h"

namespace qn::ethergram {

void DumpPlaceholder(const std::uint8_t* data, AirStructRoot& root, const DumpContext&) {
  AddNullSeq(root.items, "placehold", data[0]);
}

}  // namespace qn::ethergram
