// Element dumpers of the ESM message trees (3GPP TS 24.301 clause 9.9.4, TS 24.008 clause
// 10.5.6): the bearer message header and the fixed parts after it, protocol configuration
// options in both forms, access point name in both forms, header compression configuration,
// re-attempt indicator, EPS QoS and QoS, PDN address, APN-AMBR, the one-octet indications,
// serving PLMN rate control, the traffic flow template, and the small elements of the
// notification and data transport messages. Each appends the element's nodes to the branch its
// caller made; one function serves every type name of one layout.
#pragma once

#include <cstdint>

#include "ethergram/nas/nas_member_rows.h"

namespace qn::ethergram::nas {

void DumpBearerMsgHeader(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// A sub-structure that holds the bearer header alone: one branch MsgHeader.
void DumpBearerHeaderSubMv(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The header, then the ESM cause octet (PDN connectivity and disconnect rejects, bearer
// resource rejects, bearer context rejects, MODIFY reject, DEACTIVATE request).
void DumpHeaderWithEsmCause(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The header, then the linked EPS bearer identity and the spare half octet.
void DumpHeaderWithLinkedBearer(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpPdnConnectivityReqSubMv(const std::uint8_t* data, Nodes& out, const DumpContext& context);

void DumpEsmInfoTransferFlag(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// Access point name with its tag: the 100 value octets as an array of numbers.
void DumpAcsPointNameIe(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// Access point name after its length: the value octets as one text leaf, to the length.
void DumpAcsPointNameMlv(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// Protocol configuration options: 8-bit length, lists labelled "pProtocoId[83]".
void DumpProtCfgOptions(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// Extended protocol configuration options: 16-bit length, lists typed "ST_PROTOCOL_ID[83]".
void DumpExtendedProtCfgOptions(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpHeadCompressionCfg(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpReAttemptInd(const std::uint8_t* data, Nodes& out, const DumpContext& context);

void DumpEpsQosM(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpEpsQosO(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// One branch IPv4, IPv6 or IPv4v6 under PdnAddressInfo, chosen by the PDN type.
void DumpPdnAddress(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpQos(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpApnAmbr(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpWlanOffloadAcceptability(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpCtrlPlaneOnlyIndication(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpServPlmnRateControl(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The packet filter list of the TFT operation under a branch named "MsgHeader".
void DumpTftM(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The tag, then the template under "TrafFlowAggregate".
void DumpTftO(const std::uint8_t* data, Nodes& out, const DumpContext& context);

void DumpNotificationIndLv(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpUserDataContainer(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpRelAssistIndication(const std::uint8_t* data, Nodes& out, const DumpContext& context);

}  // namespace qn::ethergram::nas
