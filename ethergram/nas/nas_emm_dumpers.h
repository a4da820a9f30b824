// Top-level dumpers of the EMM messages (3GPP TS 24.301 clause 8.2), called by the name dispatch.
#pragma once

#include <cstdint>

#include "ethergram/core/air_struct_tree.h"
#include "ethergram/core/dump_context.h"
#include "ethergram/nas/nas_member_rows.h"

namespace qn::ethergram::nas {

void DumpAttachReq(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpAttachReject(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpAttachAccept(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpAttachComplete(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpTauReq(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpTauAccept(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
// The header's three leaves straight among the root's items, without a header branch.
void DumpTauComplete(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpTauReject(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);

// The mandatory part of ATTACH REQUEST: header, EPS attach type and NAS key set identifier.
void DumpAttachReqMv(const std::uint8_t* data, Nodes& out, const DumpContext& context);

}  // namespace qn::ethergram::nas
