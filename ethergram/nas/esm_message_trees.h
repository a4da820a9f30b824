// Top-level dumpers of the ESM messages (3GPP TS 24.301 clause 8.3), called by the name dispatch.
// Every member is shown, carried or not: an element the message did not carry is all zero.
#pragma once

#include <cstdint>

#include "ethergram/core/air_struct_tree.h"
#include "ethergram/core/dump_context.h"

namespace qn::ethergram::nas {

void DumpPdnConnectivityReq(const std::uint8_t* data, AirStructRoot& root,
                            const DumpContext& context);
void DumpPdnConnectivityReject(const std::uint8_t* data, AirStructRoot& root,
                               const DumpContext& context);
void DumpPdnDisconnectReq(const std::uint8_t* data, AirStructRoot& root,
                          const DumpContext& context);
void DumpPdnDisconnectReject(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context);
void DumpActivateDefaultBearerReq(const std::uint8_t* data, AirStructRoot& root,
                                  const DumpContext& context);
void DumpActivateDefaultBearerAccept(const std::uint8_t* data, AirStructRoot& root,
                                     const DumpContext& context);
// The bearer rejects show their ESM cause after the header.
void DumpActivateDefaultBearerReject(const std::uint8_t* data, AirStructRoot& root,
                                     const DumpContext& context);
void DumpActivateDedicatedBearerReq(const std::uint8_t* data, AirStructRoot& root,
                                    const DumpContext& context);
void DumpActivateDedicatedBearerAccept(const std::uint8_t* data, AirStructRoot& root,
                                       const DumpContext& context);
// One root item: the header and the ESM cause (its option elements are never filled).
void DumpActivateDedicatedBearerReject(const std::uint8_t* data, AirStructRoot& root,
                                       const DumpContext& context);
void DumpModifyBearerReq(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpModifyBearerAccept(const std::uint8_t* data, AirStructRoot& root,
                            const DumpContext& context);
void DumpModifyBearerReject(const std::uint8_t* data, AirStructRoot& root,
                            const DumpContext& context);
// The first branch shows the ESM cause after the header.
void DumpDeactivateBearerReq(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context);
void DumpDeactivateBearerAccept(const std::uint8_t* data, AirStructRoot& root,
                                const DumpContext& context);
void DumpBearerResourceAllocReq(const std::uint8_t* data, AirStructRoot& root,
                                const DumpContext& context);
void DumpBearerResourceAllocReject(const std::uint8_t* data, AirStructRoot& root,
                                   const DumpContext& context);
void DumpBearerResourceModificationReq(const std::uint8_t* data, AirStructRoot& root,
                                       const DumpContext& context);
void DumpBearerResourceModificationReject(const std::uint8_t* data, AirStructRoot& root,
                                          const DumpContext& context);
// ESM INFORMATION REQUEST and ESM DUMMY MESSAGE: the header branch alone.
void DumpEsmHeaderOnly(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpEsmInfoResponse(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpNotification(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
// The header branch and the ESM cause leaf.
void DumpEsmStatus(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpEsmDataTransport(const std::uint8_t* data, AirStructRoot& root,
                          const DumpContext& context);

}  // namespace qn::ethergram::nas
