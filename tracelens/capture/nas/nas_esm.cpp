// EPS session management messages (TS 24.301 clause 8.3).
#include <cstddef>

#include "tracelens/capture/nas/nas_decoder.h"

namespace qn::nas {
namespace {

using enum UnknownIe;

using DefaultReq = ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ;
// Decodes EPS session management messages into records, using the same scheme as the mobility
// management decoders: FindEsmDecoder selects a row by type and direction, and the row's decoder
// copies the header, reads mandatory elements in wire order and walks the optional ones by rule
// table. Messages whose mandatory part holds a traffic flow template or several elements have
// their own function, while the simpler ones are built from templates in the catalogue. Each
// mandatory step returns the position for the next, so a wrong step misplaces everything behind
// it.
constexpr IeRule kDefaultReqIes[] = {
    NAS_IE(0x30, kTlv, DefaultReq, NegotiatedQoS),
    NAS_IE(0x5E, kTlv, DefaultReq, ApnAmbr),
    NAS_IE(0x58, kTv, DefaultReq, EsmCause),
    NAS_IE(0x27, kPco, DefaultReq, ProtCfgOptions),
    NAS_IE(0xC0, kHalf, DefaultReq, WlanOffloadIndication),
    NAS_IE(0x66, kTlv, DefaultReq, HeadCompressionCfg),
    NAS_IE(0x90, kHalf, DefaultReq, CtrlPlaneOnlyIndication),
    NAS_IE(0x7B, kEpco, DefaultReq, ExtendedProtCfgOptions),
    NAS_IE(0x6E, kRateControl, DefaultReq, ServPlmnRateControl),
    NAS_SKIP(0x32, kSkipTv, 2),
    NAS_SKIP(0x33, kSkipTlv, 0),
    NAS_SKIP(0x34, kSkipTlv, 0),
    NAS_SKIP(0x5D, kSkipTlv, 0),
    NAS_SKIP(0x80, kSkipHalf, 1),
    NAS_SKIP(0xB0, kSkipHalf, 1),
};

using DedicatedReq = ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ;
// 0x27 and 0x7B need different forms although both carry configuration options: DecodePco reads
// one length octet and DecodeEpco reads two. The template itself has no rule, since it is
// mandatory in this message.
constexpr IeRule kDedicatedReqIes[] = {
    NAS_IE(0x30, kTlv, DedicatedReq, NegotiatedQoS),
    NAS_IE(0x27, kPco, DedicatedReq, ProtCfgOptions),
    NAS_IE(0xC0, kHalf, DedicatedReq, WlanOffloadIndication),
    NAS_IE(0x7B, kEpco, DedicatedReq, ExtendedProtCfgOptions),
    NAS_SKIP(0x32, kSkipTv, 2),
    NAS_SKIP(0x33, kSkipTlv, 0),
    NAS_SKIP(0x34, kSkipTlv, 0),
    NAS_SKIP(0x5D, kSkipTlv, 0),
    NAS_SKIP(0x80, kSkipHalf, 1),
};

using ModifyReq = ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REQ;
// Here the template is optional and comes behind identifier 0x36, so it has a rule and a form of
// its own. In the dedicated bearer request it has no identifier, and DecodeTft starts directly at
// its length octet.
constexpr IeRule kModifyReqIes[] = {
    NAS_IE(0x5B, kTlv, ModifyReq, NewEPSQoS),
    NAS_IE(0x36, kTftOptional, ModifyReq, Tft),
    NAS_IE(0x30, kTlv, ModifyReq, NewQoS),
    NAS_IE(0x5E, kTlv, ModifyReq, ApnAmbr),
    NAS_IE(0x27, kPco, ModifyReq, ProtCfgOptions),
    NAS_IE(0xC0, kHalf, ModifyReq, WlanOffloadIndication),
    NAS_IE(0x66, kTlv, ModifyReq, HeadCompressionCfg),
    NAS_IE(0x7B, kEpco, ModifyReq, ExtendedProtCfgOptions),
    NAS_SKIP(0x32, kSkipTv, 2),
    NAS_SKIP(0x33, kSkipTlv, 0),
    NAS_SKIP(0x34, kSkipTlv, 0),
    NAS_SKIP(0x80, kSkipHalf, 1),
};

using DeactivateReq = ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ;
constexpr IeRule kDeactivateReqIes[] = {
    NAS_IE(0x27, kPco, DeactivateReq, ProtCfgOptions),
    NAS_IE(0x37, kTlv, DeactivateReq, T3396Value),
    NAS_IE(0xC0, kHalf, DeactivateReq, WlanOffloadIndication),
    NAS_IE(0x7B, kEpco, DeactivateReq, ExtendedProtCfgOptions),
    NAS_SKIP(0x33, kSkipTlv, 0),
};

// The three rejects with a back-off timer share one layout and one rule table.
using BackoffReject = ST_LTE_PDN_CONNECTIVITY_REJECT;
// Compares the position of each member the shared rules write, not just the size: two members
// swapped within an equal total size would pass a size check and then receive each other's data.
template <class T>
constexpr bool kSameAsBackoffReject =
    sizeof(T) == sizeof(BackoffReject) &&
    offsetof(T, ProtCfgOptions) == offsetof(BackoffReject, ProtCfgOptions) &&
    offsetof(T, BackOffTimerValue) == offsetof(BackoffReject, BackOffTimerValue) &&
    offsetof(T, ReAttemptInd) == offsetof(BackoffReject, ReAttemptInd) &&
    offsetof(T, ExtendedProtCfgOptions) == offsetof(BackoffReject, ExtendedProtCfgOptions);
// Stops the build when this record drifts from the layout of BackoffReject, whose members the
// shared rules name. Another message that is to use kBackoffRejectIes needs the same check.
static_assert(kSameAsBackoffReject<ST_LTE_BEARER_RESOURCE_ALLOC_REJECT>);
static_assert(kSameAsBackoffReject<ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT>);
// The ESM cause has no rule because in these rejects it is the fourth octet of the fixed header,
// which the catalogue rows copy before the walk.
constexpr IeRule kBackoffRejectIes[] = {
    NAS_IE(0x27, kPco, BackoffReject, ProtCfgOptions),
    NAS_IE(0x37, kTlv, BackoffReject, BackOffTimerValue),
    NAS_IE(0x6B, kTlv, BackoffReject, ReAttemptInd),
    NAS_IE(0x7B, kEpco, BackoffReject, ExtendedProtCfgOptions),
    NAS_SKIP(0x33, kSkipTlv, 0),
};

using DisconnectReject = ST_LTE_PDN_DISCONNECT_REJECT;
constexpr IeRule kDisconnectRejectIes[] = {
    NAS_IE(0x27, kPco, DisconnectReject, ProtCfgOptions),
    NAS_IE(0x7B, kEpco, DisconnectReject, ExtendedProtCfgOptions),
};

using PdnConnReq = ST_LTE_PDN_CONNECTIVITY_REQ;
// 0xC0 means device properties in this uplink request but WLAN offload in the downlink bearer
// requests, so the half-octet rows cannot be exchanged between tables.
constexpr IeRule kPdnConnReqIes[] = {
    NAS_IE(0xD0, kHalf, PdnConnReq, EsmInfoTransferFlag),
    NAS_IE(0x28, kTlv, PdnConnReq, AcsPointName),
    NAS_IE(0x27, kPco, PdnConnReq, ProtCfgOptions),
    NAS_IE(0xC0, kHalf, PdnConnReq, DeviceProperties),
    NAS_IE(0x66, kTlv, PdnConnReq, HeadCompressionCfg),
    NAS_IE(0x7B, kEpco, PdnConnReq, ExtendedProtCfgOptions),
    NAS_SKIP(0x33, kSkipTlv, 0),
};

using AllocReq = ST_LTE_BEARER_RESOURCE_ALLOC_REQ;
constexpr IeRule kAllocReqIes[] = {
    NAS_IE(0x27, kPco, AllocReq, ProtCfgOptions),
    NAS_IE(0xC0, kHalf, AllocReq, DeviceProperties),
    NAS_IE(0x7B, kEpco, AllocReq, ExtendedProtCfgOptions),
};

using ModificationReq = ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ;
// Quality of service is optional in this message and therefore has a rule; in the allocation
// request it is mandatory and AllocationRequest reads it before the walk.
constexpr IeRule kModificationReqIes[] = {
    NAS_IE(0x5B, kTlv, ModificationReq, RequiredTrafFlowQoSO),
    NAS_IE(0x58, kTv, ModificationReq, EsmCause),
    NAS_IE(0x27, kPco, ModificationReq, ProtCfgOptions),
    NAS_IE(0xC0, kHalf, ModificationReq, DeviceProperties),
    NAS_IE(0x66, kTlv, ModificationReq, HeadCompressionCfg),
    NAS_IE(0x7B, kEpco, ModificationReq, ExtendedProtCfgOptions),
};

using InfoResponse = ST_LTE_ESM_INFO_RESPONSE;
constexpr IeRule kInfoResponseIes[] = {
    NAS_IE(0x28, kTlv, InfoResponse, AcsPointName),
    NAS_IE(0x27, kPco, InfoResponse, ProtCfgOptions),
    NAS_IE(0x7B, kEpco, InfoResponse, ExtendedProtCfgOptions),
};

unsigned char DefaultBearerRequest(NasDecoder& d, AirStruct** out) {
  return Build<DefaultReq>(d, out, [&](DefaultReq& s) {
    d.CopyInto(s.AdefauebcreqMsgSubMV, 0, 3);
    // Three mandatory elements follow the header, each a length octet and its value. With lengths
    // 1, 4 and 5 they start at octets 3, 5 and 10, and the optional elements begin at 16.
    std::uint32_t pos = d.StoreLv(s.EpsQoS, 3);
    pos = d.StoreLv(s.AcsPointName, pos);
    pos = d.StoreLv(s.PdnAddress, pos);
    return WalkOptionalIes(d, &s, pos, {kDefaultReqIes, 15, 1, kEnd});
  });
}

unsigned char DedicatedBearerRequest(NasDecoder& d, AirStruct** out) {
  return Build<DedicatedReq>(d, out, [&](DedicatedReq& s) {
    // The header is one octet longer than in the default bearer request, as it also holds the
    // linked bearer identity.
    d.CopyInto(s.AddctdebcrMsgSubMV, 0, 4);
    std::uint32_t pos = d.StoreLv(s.EpsQoS, 4);
    pos = DecodeTft(d, s.Tft, pos);
    return WalkOptionalIes(d, &s, pos, {kDedicatedReqIes, 9, 1, kEnd});
  });
}

unsigned char AllocationRequest(NasDecoder& d, AirStruct** out) {
  return Build<AllocReq>(d, out, [&](AllocReq& s) {
    d.CopyInto(s.BearerResAllocReqSubMV, 0, 4);
    // The template comes before the quality of service here, the reverse of the dedicated bearer
    // request. DecodeTft returns the end given by the length octet even when a filter does not
    // fit, so the next element is still read from its proper place.
    std::uint32_t pos = DecodeTft(d, s.TrafFlowAggregate, 4);
    pos = d.StoreLv(s.RequiredTrafFlowQoSM, pos);
    return WalkOptionalIes(d, &s, pos, {kAllocReqIes, 0, 1, kSkipTable});
  });
}

unsigned char ModificationRequest(NasDecoder& d, AirStruct** out) {
  return Build<ModificationReq>(d, out, [&](ModificationReq& s) {
    d.CopyInto(s.BearerResModefiReqSubMV, 0, 4);
    const std::uint32_t pos = DecodeTft(d, s.TrafFlowAggregate, 4);
    return WalkOptionalIes(d, &s, pos, {kModificationReqIes, 0, 1, kSkipTable});
  });
}

unsigned char DataTransport(NasDecoder& d, AirStruct** out) {
  return Build<ST_LTE_ESM_DATA_TRANSP>(d, out, [&](ST_LTE_ESM_DATA_TRANSP& s) {
    d.CopyInto(s.EsmDataTranspSubMV, 0, 3);
    auto& container = s.UserDataContainer;
    const std::uint32_t pos =
        d.StoreContainer(container.usLen, container.pucUserDataContainerContents, 3);
    // The release assistance indication is a half-octet element, so the comparison tests for 0xF
    // in the high four bits: 0xF1 is stored whole and 0xE5 is ignored. Has comes first because the
    // container may end the message.
    if (d.Has(pos, 1) && d.At(pos) >= 0xF0) d.CopyInto(s.RelAssistIndication, pos, 1);
    return kNasDecoded;
  });
}

// The direction flag follows who starts a procedure: the network's bearer requests are downlink
// and their answers uplink, and the reverse holds for requests of the device such as 0xD0 and its
// reject 0xD1. 0xD0 is also the one row here that treats an unknown element with kReject.
constexpr CatalogueEntry kEsmCatalogue[] = {
    {0xC1, kDownlink, 13, DefaultBearerRequest},
    {0xC2, kUplink, 3, Octets<ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT, 3>},
    {0xC3, kUplink, 4, Octets<ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT, 4>},
    {0xC5, kDownlink, 8, DedicatedBearerRequest},
    {0xC6, kUplink, 3, Octets<ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT, 3>},
    {0xC7, kUplink, 4, Octets<ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT, 4>},
    {0xC9, kDownlink, 3, WithOptionals<ModifyReq, 3, kModifyReqIes, 12, 1, kEnd>},
    {0xCA, kUplink, 3, Octets<ST_LTE_MODIFY_EPS_BEARER_CONTEXT_ACCEPT, 3>},
    {0xCB, kUplink, 4, Octets<ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT, 4>},
    {0xCD, kDownlink, 3, WithOptionals<DeactivateReq, 4, kDeactivateReqIes, 5, 1, kEnd>},
    {0xCE, kUplink, 3, Octets<ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT, 3>},
    {0xD0, kUplink, 4, WithOptionals<PdnConnReq, 4, kPdnConnReqIes, 7, 1, kReject>},
    {0xD1, kDownlink, 4, WithOptionals<BackoffReject, 4, kBackoffRejectIes, 5, 3, kEnd>},
    {0xD2, kUplink, 4, Octets<ST_LTE_PDN_DISCONNECT_REQ, 4>},
    {0xD3, kDownlink, 4, WithOptionals<DisconnectReject, 4, kDisconnectRejectIes, 2, 3, kEnd>},
    {0xD4, kUplink, 8, AllocationRequest},
    {0xD5, kDownlink, 4,
     WithOptionals<ST_LTE_BEARER_RESOURCE_ALLOC_REJECT, 4, kBackoffRejectIes, 5, 3, kEnd>},
    {0xD6, kUplink, 6, ModificationRequest},
    {0xD7, kDownlink, 4,
     WithOptionals<ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT, 4, kBackoffRejectIes, 5, 3, kEnd>},
    {0xD9, kDownlink, 3, Octets<ST_LTE_ESM_INFO_REQ>},
    {0xDA, kUplink, 3, WithOptionals<InfoResponse, 3, kInfoResponseIes, 0, 1, kEnd>},
    {0xDB, kDownlink, 5,
     WithLv<ST_LTE_NOTIFICATION_IE, 3, &ST_LTE_NOTIFICATION_IE::NotificationInd>},
    {0xDC, kDownlink | kUplink, 3, Octets<ST_LTE_ESM_DUMMY_MSG>},
    {0xE8, kDownlink | kUplink, 4, Octets<ST_LTE_ESM_STA>},
    {0xEB, kDownlink | kUplink, 5, DataTransport},
};

}  // namespace

const CatalogueEntry* FindEsmDecoder(u8 type, bool downlink) {
  return FindInCatalogue(kEsmCatalogue, type, downlink);
}

}  // namespace qn::nas
