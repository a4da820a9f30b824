// Element dumpers shared by the EMM message trees (3GPP TS 24.301 clause 9.9, TS 24.008 clause
// 10.5): the message header, the EPS mobile identity and its GUTI/IMSI/IMEI forms, the UE network
// capability, the ESM message container, the GUTI in TLV form, the tracking area identity, the
// one-octet EMM elements, the GPRS timers 2 and 3 and the extended DRX parameters. Each appends
// the element's nodes to the branch its caller made.
#pragma once

#include <cstdint>

#include "ethergram/nas/nas_member_rows.h"

namespace qn::ethergram::nas {

void DumpMsgHeader(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// One branch Imsi, Imei or Guti chosen by the type of identity, or no node for any other type.
void DumpEpsMobileIdentityLv(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpGutiLv(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpImsiImeiLv(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpUeNwCapabLv(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpEeaOctet(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpEiaOctet(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpUeaOctet(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpEsmMessageContainerLve(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpGutiTlv(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpTrackingAreaIdentity(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpLocationAreaIdentification(const std::uint8_t* data, Nodes& out,
                                    const DumpContext& context);
void DumpAddUpdateType(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpDeviceProperties(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpGutiType(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpMsNwFeatureSupport(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// GPRS timer 2 and GPRS timer 3 (one layout).
void DumpGprsTimer2(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpExtendedDrxParams(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The extended EMM cause of ATTACH REJECT (member names of its own, unlike the TAU reject's).
void DumpAttachExtendedEmmCause(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The value octet of a GPRS timer without its tag.
void DumpGprsTimerMv(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The ESM message container with its tag.
void DumpEsmMessageContainerIe(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The mobile identity after its length octet (TS 24.008 10.5.1.4): the six forms by type.
void DumpMobileIdLv(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The ESM message container of a 16-bit length and the NAS message container of an 8-bit
// length, each with its tag (CONTROL PLANE SERVICE REQUEST).
void DumpEsmMsgContainerIe(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpNasMsgContainerIe(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// AUTN (TS 24.301 9.9.3.2): SQN xor AK, AMF and MAC, all shown whatever the length says.
void DumpAuthParameterAutn(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// RES (TS 24.301 9.9.3.4): the length and all 16 octets of the structure.
void DumpAuthResponseParameter(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The UIA and GEA octets of the UE security capability (TS 24.301 9.9.3.36).
void DumpUiaOctet(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpGeaOctet(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// A wrapper whose only child is the header as a MsgHeader branch.
void DumpHeaderBranch(const std::uint8_t* data, Nodes& out, const DumpContext& context);

// A wrapper showing the header's three leaves itself, then the rows of `kRows`.
template <const auto& kRows>
void DumpHeaderLeavesAnd(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  DumpMsgHeader(data, out, context);
  AddMemberRows(out, data, kRows, context);
}

}  // namespace qn::ethergram::nas
