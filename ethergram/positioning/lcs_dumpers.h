// The LCS trees: the arguments and results of the TS 24.080 location operations 0 to 5 as the
// BER decoder fills them (sigunpack/lcs_structures.h). Operation 6's result is one placeholder
// byte and shows the placeholder tree.
#pragma once

#include <cstdint>

#include "ethergram/core/air_struct_tree.h"
#include "ethergram/core/dump_context.h"

namespace qn::ethergram::positioning {

void DumpLcsMolrArgBer(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpLcsMolrResBer(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpLocatNotificationArgBer(const std::uint8_t* data, AirStructRoot& root,
                                 const DumpContext& context);
void DumpLocatNotificationResBer(const std::uint8_t* data, AirStructRoot& root,
                                 const DumpContext& context);
void DumpLcsPeriodLocatCancellationArgBer(const std::uint8_t* data, AirStructRoot& root,
                                          const DumpContext& context);
void DumpLcsPeriodTriggeredInvokeArgBer(const std::uint8_t* data, AirStructRoot& root,
                                        const DumpContext& context);

}  // namespace qn::ethergram::positioning
