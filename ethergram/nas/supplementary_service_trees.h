// Top-level dumpers of the call-independent supplementary-service messages (3GPP TS 24.080
// clause 2): REGISTER in both directions, FACILITY and RELEASE COMPLETE, called by the name
// dispatch.
#pragma once

#include <cstdint>

#include "ethergram/core/air_struct_tree.h"
#include "ethergram/core/dump_context.h"

namespace qn::ethergram::nas {

void DumpRegisterMsToNetwork(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context);
void DumpRegisterNetworkToMs(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context);
void DumpFacility(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpReleaseComplete(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);

}  // namespace qn::ethergram::nas
