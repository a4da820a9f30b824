// The form of a top-level dumper, the function the name dispatch calls for a structure name. The
// dispatch names the root after the structure; the dumper appends the structure's top-level
// nodes. `data` is the decoded structure, never null.
#pragma once

#include <cstdint>

#include "ethergram/core/air_struct_tree.h"
#include "ethergram/core/dump_context.h"

namespace qn::ethergram {

using RootDumper = void (*)(const std::uint8_t* data, AirStructRoot& root,
                            const DumpContext& context);

// The tree of a structure that shows only the byte stored in its place: one leaf "NULL_SEQ"
// "placehold" with that byte. The one-byte structure STB_LCS_PERIOD_TRIGGERED_INVOKE_RES always
// shows this tree; so does every structure whose tree is not built yet.
void DumpPlaceholder(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);

}  // namespace qn::ethergram
