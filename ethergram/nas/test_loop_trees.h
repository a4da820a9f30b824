// Top-level dumpers of the UE test-loop control messages (3GPP TS 36.509 clause 6), called by
// the name dispatch.
#pragma once

#include <cstdint>

#include "ethergram/core/air_struct_tree.h"
#include "ethergram/core/dump_context.h"

namespace qn::ethergram::nas {

// Only the loop set-up of the test loop mode: A, B, G and H have one, C to F and values above 7
// leave the root without items. Neither header nor mode is shown.
void DumpCloseUeTestLoop(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
// The header branch, then the test loop mode.
void DumpActivateTestMode(const std::uint8_t* data, AirStructRoot& root,
                          const DumpContext& context);
// The six messages of the header alone.
void DumpTestLoopHeaderOnly(const std::uint8_t* data, AirStructRoot& root,
                            const DumpContext& context);

}  // namespace qn::ethergram::nas
