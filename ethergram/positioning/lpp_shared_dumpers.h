// The LPP member trees both message forms show alike (TS 36.355 ECGI, segmentation information,
// EPDU name and EPDU body), and the dumpers of the two LPP forms the name dispatch calls.
#pragma once

#include <cstdint>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/dumper_conventions.h"

namespace qn::ethergram::positioning {

// Member dumpers over the structures of sigunpack/generated/per_structs.h.
// ST_ECGI_DYN: MCC, MNC, cell identity.
void DumpEcgi(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// "n", "aucEpduName" below 32 chars; the Pointed form keeps the chars behind a pointer.
void DumpEpduName(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpPointedEpduName(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// "n", "*pucEpduBody" in hex.
void DumpEpduBody(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The segmentation information.
void DumpCommIesReqAssistDataSeq1(const std::uint8_t* data, Nodes& out, const DumpContext& context);

// Top-level dumpers: the embedded form (PDU 9) and the pointer-linked form (PDU 10).
void DumpLppMsg(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpLppMsgDyn(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);

}  // namespace qn::ethergram::positioning
