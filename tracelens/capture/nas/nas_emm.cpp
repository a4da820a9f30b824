// EPS mobility management messages (TS 24.301 clause 8.2), the security-protected form and
// the short SERVICE REQUEST.
#include <cstring>

#include "tracelens/capture/nas/nas_decoder.h"

namespace qn::nas {
namespace {

using enum UnknownIe;

// ---- Optional IEs by message ----

using AttachReq = ST_LTE_ATTACH_REQ;
// Turns the octets of an EPS mobility management message into a record with one member per
// information element. FindEmmDecoder picks a catalogue row by message type and direction, and the
// row names the decoder to run; DecodeProtected and DecodeServiceRequest handle the two forms that
// have no row. A longer decoder copies the fixed header, carries an octet position through the
// mandatory parts in wire order, and gives the position behind them to WalkOptionalIes with the
// message's rule table. Each rule pairs an identifier with a form and a member, or says how to
// step over an element that is not kept.
constexpr IeRule kAttachReqIes[] = {
    NAS_IE(0x50, kTlv, AttachReq, AddGuti),
    NAS_IE(0x52, kTv, AttachReq, LastVisitedRegisteredTai),
    NAS_IE(0xF0, kHalf, AttachReq, AddUpdateType),
    NAS_IE(0xD0, kHalf, AttachReq, DeviceProperties),
    NAS_IE(0xE0, kHalf, AttachReq, OldGutiType),
    NAS_IE(0xC0, kHalf, AttachReq, MsNwFeatureSuppt),
    NAS_IE(0x6A, kTlv, AttachReq, T3324Value),
    NAS_IE(0x5E, kTlv, AttachReq, T3412ExtendedValue),
    NAS_IE(0x6E, kTlv, AttachReq, ExtendedDrxParams),
    NAS_SKIP(0x10, kSkipTv, 4),
    NAS_SKIP(0x19, kSkipTv, 4),
    NAS_SKIP(0x11, kSkipTv, 5),
    NAS_SKIP(0x13, kSkipTv, 6),
    NAS_SKIP(0x5C, kSkipTv, 3),
    NAS_SKIP(0x5D, kSkipTv, 3),
    NAS_SKIP(0x20, kSkipTlv, 0),
    NAS_SKIP(0x31, kSkipTlv, 0),
    NAS_SKIP(0x40, kSkipTlv, 0),
    NAS_SKIP(0x90, kSkipHalf, 1),
};

using AttachAccept = ST_LTE_ATTACH_ACCEPT;
// The tracking area list and the ESM container have no rule here because they are mandatory and
// come without an identifier; AttachAcceptMsg reads them before the walk. A kHalf rule has its
// identifier in the high four bits, so an octet 0xF2 belongs to the 0xF0 rule and carries the
// value 2. The skipped TLV has 0 as its size because such an element brings its own length.
constexpr IeRule kAttachAcceptIes[] = {
    NAS_IE(0x50, kTlv, AttachAccept, Guti),
    NAS_IE(0x23, kTlv, AttachAccept, MsIdentity),
    NAS_IE(0x53, kTv, AttachAccept, EmmCause),
    NAS_IE(0x17, kTv, AttachAccept, T3402Value),
    NAS_IE(0x59, kTv, AttachAccept, T3423Value),
    NAS_IE(0x4A, kTlv, AttachAccept, EquivalentPLmNs),
    NAS_IE(0x64, kTlv, AttachAccept, EpsNwFeatureSuppt),
    NAS_IE(0xF0, kHalf, AttachAccept, AddUpdateResult),
    NAS_IE(0x5E, kTlv, AttachAccept, T3412ExtendedValue),
    NAS_IE(0x6A, kTlv, AttachAccept, T3324Value),
    NAS_IE(0x6E, kTlv, AttachAccept, ExtendedDrxParams),
    NAS_IE(0x65, kTlv, AttachAccept, DCNID),
    NAS_IE(0xE0, kHalf, AttachAccept, SMSServicesStatus),
    NAS_IE(0xD0, kHalf, AttachAccept, Non3GPPAccessProvEmerNumPolicy),
    NAS_IE(0x6B, kTlv, AttachAccept, T3448Value),
    NAS_SKIP(0x13, kSkipTv, 6),
    NAS_SKIP(0x34, kSkipTlv, 0),
};

using AttachReject = ST_LTE_ATTACH_REJECT;
// T3402 is a TLV under 0x16 here but a TV under 0x17 in the accept messages. A row copied from one
// table to the other would take a length octet for a value, or the reverse, and put the walk out
// of step for the elements behind it.
constexpr IeRule kAttachRejectIes[] = {
    NAS_IE(0x78, kEsmContainerIe, AttachReject, EsmMsgContainer),
    NAS_IE(0x5F, kTlv, AttachReject, T3346Value),
    NAS_IE(0x16, kTlv, AttachReject, T3402Value),
    NAS_IE(0xA0, kHalf, AttachReject, ExtendedEmmCause),
};

// AddGuti (0x50) and OldLocationAreaIdentification (0x13) are left to the common table, so
// those two members stay empty.
using TauReq = ST_LTE_TRACKING_AREA_UPDATE_REQ;
// The old GUTI has no rule because it is mandatory: the catalogue row reads it as a length and
// value before the walk starts. The half-octet elements at the end are stepped over by one octet,
// since identifier and value share it.
constexpr IeRule kTauReqIes[] = {
    NAS_IE(0xB0, kHalf, TauReq, NonCurrtNativeNasKeySetIdentifier),
    NAS_IE(0x55, kTv, TauReq, NonceMme),
    NAS_IE(0x58, kTlv, TauReq, UeNwCapab),
    NAS_IE(0x52, kTv, TauReq, LastVisitedRegisteredTai),
    NAS_IE(0x57, kTlv, TauReq, EpsBearerContextSta),
    NAS_IE(0xF0, kHalf, TauReq, AddUpdateType),
    NAS_IE(0xE0, kHalf, TauReq, OldGutiType),
    NAS_IE(0xD0, kHalf, TauReq, DeviceProperties),
    NAS_IE(0xC0, kHalf, TauReq, MsNwFeatureSuppt),
    NAS_IE(0x6A, kTlv, TauReq, T3324Value),
    NAS_IE(0x5E, kTlv, TauReq, T3412ExtendedValue),
    NAS_IE(0x6E, kTlv, TauReq, ExtendedDrxParams),
    NAS_SKIP(0x80, kSkipHalf, 1),
    NAS_SKIP(0x90, kSkipHalf, 1),
    NAS_SKIP(0xA0, kSkipHalf, 1),
};

using TauAccept = ST_LTE_TRACKING_AREA_UPDATE_ACCEPT;
// The tracking area list is optional in this message and so has an identifier, unlike in the
// attach accept. It needs its own form because its record is an array of partial lists, not a flat
// run of octets.
constexpr IeRule kTauAcceptIes[] = {
    NAS_IE(0x5A, kTv, TauAccept, T3412Value),
    NAS_IE(0x50, kTlv, TauAccept, Guti),
    NAS_IE(0x54, kTaiList, TauAccept, TaiList),
    NAS_IE(0x57, kTlv, TauAccept, EpsBearerContextSta),
    NAS_IE(0x23, kTlv, TauAccept, MsIdentity),
    NAS_IE(0x53, kTv, TauAccept, EmmCause),
    NAS_IE(0x17, kTv, TauAccept, T3402Value),
    NAS_IE(0x59, kTv, TauAccept, T3423Value),
    NAS_IE(0x4A, kTlv, TauAccept, EquivalentPlmNs),
    NAS_IE(0x64, kTlv, TauAccept, EpsNwFeatureSuppt),
    NAS_IE(0xF0, kHalf, TauAccept, AddUpdateResult),
    NAS_IE(0x5E, kTlv, TauAccept, T3412ExtendedValue),
    NAS_IE(0x6A, kTlv, TauAccept, T3324Value),
    NAS_IE(0x6E, kTlv, TauAccept, ExtendedDrxParams),
    NAS_IE(0x68, kTlv, TauAccept, HeadCompressionCfgSta),
    NAS_IE(0x65, kTlv, TauAccept, DCNID),
    NAS_IE(0xE0, kHalf, TauAccept, SMSServicesStatus),
    NAS_IE(0xD0, kHalf, TauAccept, Non3GPPAccessProvEmerNumPolicy),
    NAS_IE(0x6B, kTlv, TauAccept, T3448Value),
    NAS_SKIP(0x13, kSkipTv, 6),
    NAS_SKIP(0x34, kSkipTlv, 0),
};

using TauReject = ST_LTE_TRACKING_AREA_UPDATE_REJECT;
constexpr IeRule kTauRejectIes[] = {
    NAS_IE(0x5F, kTlv, TauReject, T3346Value),
    NAS_IE(0xA0, kHalf, TauReject, ExtendedEmmCause),
};

using ExtServiceReq = ST_LTE_EXTENDED_SERVICE_REQ;
constexpr IeRule kExtServiceReqIes[] = {
    NAS_IE(0x57, kTlv, ExtServiceReq, EpsBearerContextSta),
    NAS_IE(0xD0, kHalf, ExtServiceReq, DeviceProperties),
};

using CpServiceReq = ST_LTE_CTRL_PLANE_SERV_REQ;
// Both containers have forms of their own instead of kTlv. The attach reject also uses 0x78, but
// with kEsmContainerIe, so the row for that identifier cannot be shared between the two tables.
constexpr IeRule kCpServiceReqIes[] = {
    NAS_IE(0x78, kEsmMsgContainerIe, CpServiceReq, EsmMsgContainer),
    NAS_IE(0x67, kNasMsgContainerIe, CpServiceReq, NasMsgContainer),
    NAS_IE(0x57, kTlv, CpServiceReq, EpsBearerContextSta),
    NAS_IE(0xD0, kHalf, CpServiceReq, DeviceProperties),
};

using ServReject = ST_LTE_SERV_REJECT;
// Identifiers have a meaning per message, not across the protocol: 0x5B is a TV timer here and a
// TLV quality of service in the ESM modify request. That is why each message has its own table.
constexpr IeRule kServRejectIes[] = {
    NAS_IE(0x5B, kTv, ServReject, T3442Value),
    NAS_IE(0x5F, kTlv, ServReject, T3346Value),
    NAS_IE(0x6B, kTlv, ServReject, T3448Value),
};

using ServAccept = ST_LTE_SERV_ACCEPT;
constexpr IeRule kServAcceptIes[] = {
    NAS_IE(0x57, kTlv, ServAccept, EpsBearerContextSta),
    NAS_IE(0x6B, kTlv, ServAccept, T3448Value),
};

using GutiCommand = ST_LTE_GUTI_REALLOCATION_COMMAND;
constexpr IeRule kGutiCommandIes[] = {
    NAS_IE(0x54, kTaiList, GutiCommand, TaiList),
    NAS_IE(0x65, kTlv, GutiCommand, DCNID),
};

using SecurModeCommand = ST_LTE_SECUR_MODE_COMMAND;
// 0x55 fills ReplayedNonceUe here, while the tracking area update request stores the same
// identifier in NonceMme. In this message the MME's nonce comes under 0x56.
constexpr IeRule kSecurModeCommandIes[] = {
    NAS_IE(0xC0, kHalf, SecurModeCommand, ImeisvReq),
    NAS_IE(0x55, kTv, SecurModeCommand, ReplayedNonceUe),
    NAS_IE(0x56, kTv, SecurModeCommand, NonceMme),
    NAS_IE(0x4F, kTlv, SecurModeCommand, HashMme),
};

// Only the IMEISV is kept; the replayed NAS message container stays empty.
using SecurModeComplete = ST_LTE_MSG_SECUR_MODE_CMPL;
constexpr IeRule kSecurModeCompleteIes[] = {
    NAS_IE(0x23, kTlv, SecurModeComplete, Imeisv),
};

using EmmInformation = ST_LTE_EMM_INFORMATION;
constexpr IeRule kEmmInformationIes[] = {
    NAS_IE(0x43, kTlv, EmmInformation, FullNameForNetwork),
    NAS_IE(0x45, kTlv, EmmInformation, ShortNameForNetwork),
    NAS_IE(0x46, kTv, EmmInformation, TimeZone),
    NAS_IE(0x47, kTv, EmmInformation, UniversalTimeAndLocalTimeZone),
    NAS_IE(0x49, kTlv, EmmInformation, NetworkDaylightSavingTime),
};

// ---- Message decoders ----

unsigned char AttachRequest(NasDecoder& d, AirStruct** out) {
  return Build<AttachReq>(d, out, [&](AttachReq& s) {
    d.CopyInto(s.AttachReqMV, 0, 3);
    // Each StoreLv call returns the octet after the element it stored, and the next call starts
    // there. With an identity of 11 octets at octet 3, the capability's length octet is at 3 + 1 +
    // 11 = 15. Changing the order of these calls would shift every later element.
    std::uint32_t pos = d.StoreLv(s.EpsMobileIdentity, 3);
    pos = d.StoreLv(s.UeNetworkCapability, pos);
    pos = d.StoreContainer(s.EsmMsgContainer.usLen,
                           s.EsmMsgContainer.pucEsmMessageContainerContents, pos);
    // An unknown element is handled by kReject here, where the attach accept uses kEnd. The 19
    // equals the number of rows in kAttachReqIes, so look at it when a row is added or removed.
    return WalkOptionalIes(d, &s, pos, {kAttachReqIes, 19, 1, kReject});
  });
}

unsigned char AttachAcceptMsg(NasDecoder& d, AirStruct** out) {
  return Build<AttachAccept>(d, out, [&](AttachAccept& s) {
    d.CopyInto(s.ATttachaMsgSubMV, 0, 4);
    // DecodeTaiList returns the octet behind the declared length even when it stops early on a
    // partial list it cannot use. The container after it is therefore still found: a list of 6
    // octets at octet 4 puts it at 4 + 1 + 6 = 11.
    std::uint32_t pos = DecodeTaiList(d, s.TaiList, 4);
    pos = d.StoreContainer(s.EsmMsgContainer.usLen,
                           s.EsmMsgContainer.pucEsmMessageContainerContents, pos);
    return WalkOptionalIes(d, &s, pos, {kAttachAcceptIes, 17, 1, kEnd});
  });
}

unsigned char AttachComplete(NasDecoder& d, AirStruct** out) {
  return Build<ST_LTE_ATTACH_COMPLETE>(d, out, [&](ST_LTE_ATTACH_COMPLETE& s) {
    d.CopyInto(s.AttachCompleteMsgSubMV, 0, 2);
    d.StoreContainer(s.EsmMsgContainer.usLen, s.EsmMsgContainer.pucEsmMessageContainerContents, 2);
    return kNasDecoded;
  });
}

unsigned char DetachRequestTer(NasDecoder& d, AirStruct** out) {
  return Build<ST_LTE_DETACH_REQUEST_TER>(d, out, [&](ST_LTE_DETACH_REQUEST_TER& s) {
    d.CopyInto(s.DetachReqTerMsgSubMV, 0, 3);
    // The cause is optional and is kept with its identifier, hence two octets from octet 3. A
    // shorter message, or another identifier at that place, leaves EmmCause unfilled and still
    // counts as decoded.
    if (d.Length() >= 5 && d.At(3) == 0x53) d.CopyInto(s.EmmCause, 3, 2);
    return kNasDecoded;
  });
}

unsigned char DetachRequestOri(NasDecoder& d, AirStruct** out) {
  return Build<ST_LTE_DETACH_REQUEST_ORI>(d, out, [&](ST_LTE_DETACH_REQUEST_ORI& s) {
    d.CopyInto(s.DetachReqOriMsgSubMV, 0, 3);
    d.StoreLv(s.EpsMobileIdentity, 3);
    return kNasDecoded;
  });
}

unsigned char AuthFailure(NasDecoder& d, AirStruct** out) {
  return Build<ST_AUTH_FAIL_IE>(d, out, [&](ST_AUTH_FAIL_IE& s) {
    d.CopyInto(s.AuthFailMV, 0, 3);
    // The parameter is kept as a whole TLV, so n adds the identifier and length octets to the
    // value: a length of 14 gives 16 octets, 3 to 18. Has checks that full span before the copy,
    // and a truncated parameter is left out while the header is still reported.
    const std::uint32_t n = 2u + d.At(4);
    if (d.At(3) == 0x30 && d.Has(3, n)) d.CopyInto(s.AuthFailParameter, 3, n);
    return kNasDecoded;
  });
}

// NAS transports: the header, then the container of an 8-bit length.
template <class T>
unsigned char NasTransport(NasDecoder& d, AirStruct** out) {
  return Build<T>(d, out, [&](T& s) {
    // The header goes to the start of the record and not to a named member, so a T used here must
    // begin with the two header octets.
    d.CopyBounded(&s, 2, 0, 2);
    d.StoreContainer(s.NasMsgContainer.ucLen, s.NasMsgContainer.pucNasMsgContainerContents, 2);
    return kNasDecoded;
  });
}

// Generic NAS transports: header and container type, the container of a 16-bit length and
// the additional information when its IEI follows.
template <class T>
unsigned char GenericNasTransport(NasDecoder& d, AirStruct** out) {
  return Build<T>(d, out, [&](T& s) {
    d.CopyBounded(&s, 3, 0, 3);
    auto& container = s.GenericMsgContainer;
    // The type of the length member passed in decides how many length octets are read, since
    // nothing else in the call tells this container from the 8-bit one in NasTransport. Changing
    // that member's type would change the parsing.
    const std::uint32_t pos =
        d.StoreContainer(container.ucLen, container.pucGenericMsgContainerContents, 3);
    // Identifier and length octet must both be present before either is used. The container is
    // read from pos + 1, as the identifier is stored separately: a container of 10 octets at octet
    // 3 ends at 3 + 2 + 10 = 15, so the length is at 16.
    if (d.Has(pos, 2) && d.At(pos) == 0x65) {
      s.AddInfo.ucIei = 0x65;
      d.StoreContainer(s.AddInfo.ucLen, s.AddInfo.pucAddInfo, pos + 1);
    }
    return kNasDecoded;
  });
}

// Type 0x45 has two rows because a detach request has a different layout in each direction; the
// direction flag separates them. Types with one layout for both directions combine the flags in a
// single row.
constexpr CatalogueEntry kEmmCatalogue[] = {
    {0x41, kUplink, 16, AttachRequest},
    {0x42, kDownlink, 16, AttachAcceptMsg},
    {0x43, kUplink, 7, AttachComplete},
    {0x44, kDownlink, 3, WithOptionals<AttachReject, 3, kAttachRejectIes, 4, 1, kEnd>},
    {0x45, kDownlink, 3, DetachRequestTer},
    {0x45, kUplink, 8, DetachRequestOri},
    {0x46, kDownlink | kUplink, 2, Octets<ST_LTE_DETACH_ACCEPT_TER>},
    {0x48, kUplink, 15,
     WithLvAndOptionals<TauReq, 3, &TauReq::OldGuti, kTauReqIes, 0, 1, kSkipTable>},
    {0x49, kDownlink, 3, WithOptionals<TauAccept, 3, kTauAcceptIes, 21, 1, kEnd>},
    {0x4A, kUplink, 2, Octets<ST_LTE_TAU_COMPLETE>},
    {0x4B, kDownlink, 3, WithOptionals<TauReject, 3, kTauRejectIes, 2, 1, kEnd>},
    {0x4C, kUplink, 9,
     WithLvAndOptionals<ExtServiceReq, 3, &ExtServiceReq::MTmsi, kExtServiceReqIes, 0, 1,
                        kSkipTable>},
    {0x4D, kUplink, 3, WithOptionals<CpServiceReq, 3, kCpServiceReqIes, 0, 1, kSkipTable>},
    {0x4E, kDownlink, 3, WithOptionals<ServReject, 3, kServRejectIes, 3, 2, kEnd>},
    {0x4F, kDownlink, 2, WithOptionals<ServAccept, 2, kServAcceptIes, 2, 3, kEnd>},
    {0x50, kDownlink, 14,
     WithLvAndOptionals<GutiCommand, 2, &GutiCommand::Guti, kGutiCommandIes, 2, 4, kEnd>},
    {0x51, kUplink, 2, Octets<ST_LTE_GUTI_REALLOCATION_COMPLETE>},
    {0x52, kDownlink, 36, Octets<ST_LTE_AUTHENTICATION_REQUEST>},
    {0x53, kUplink, 7,
     WithLv<ST_LTE_AUTHENTICATION_RESPONSE, 2,
            &ST_LTE_AUTHENTICATION_RESPONSE::AuthResponseParameter>},
    {0x54, kDownlink, 2, Octets<ST_LTE_AUTHENTICATION_REJECT>},
    {0x55, kDownlink, 3, Octets<ST_LTE_IDENTITY_REQUEST>},
    {0x56, kUplink, 6, WithLv<ST_LTE_ID_RESPONSE, 2, &ST_LTE_ID_RESPONSE::MobileIdentity>},
    {0x5C, kUplink, 3, AuthFailure},
    {0x5D, kDownlink, 7,
     WithLvAndOptionals<SecurModeCommand, 4, &SecurModeCommand::ReplayedUeSecurCapabilities,
                        kSecurModeCommandIes, 4, 1, kEnd>},
    {0x5E, kUplink, 2, WithOptionals<SecurModeComplete, 2, kSecurModeCompleteIes, 0, 1, kEnd>},
    {0x5F, kUplink, 3, Octets<ST_LTE_SECURITY_MODE_REJECT>},
    {0x60, kDownlink | kUplink, 3, Octets<ST_LTE_EMM_STATUS>},
    {0x61, kDownlink, 2, WithOptionals<EmmInformation, 2, kEmmInformationIes, 5, 2, kEnd>},
    {0x62, kDownlink, 5, NasTransport<ST_LTE_DOWNLINK_NAS_TRANSPORT>},
    {0x63, kUplink, 5, NasTransport<ST_LTE_UL_NAS_TRANSP>},
    {0x68, kDownlink, 6, GenericNasTransport<ST_LTE_DL_GENERIC_NAS_TRANSP>},
    {0x69, kUplink, 6, GenericNasTransport<ST_LTE_UL_GENERIC_NAS_TRANSP>},
};

}  // namespace

const CatalogueEntry* FindEmmDecoder(u8 type, bool downlink) {
  return FindInCatalogue(kEmmCatalogue, type, downlink);
}

// Splits off the six-octet security header and keeps the rest as raw octets, without decoding the
// inner message. A message of 20 octets leaves 14 in pucNasMsg. The six header octets must be
// present for the count to hold.
unsigned char DecodeProtected(NasDecoder& d, AirStruct** out) {
  return Build<ST_LTE_SECUR_PROTECTED_NAS_MSG>(d, out, [&](ST_LTE_SECUR_PROTECTED_NAS_MSG& s) {
    d.CopyBounded(&s, 6, 0, 6);
    s.n = d.Length() - 6;
    s.pucNasMsg = d.CopyToBlock(6, s.n);
    return kNasDecoded;
  });
}

// The short service request has no message type octet, so it cannot be found through the catalogue
// and needs this separate entry point.
unsigned char DecodeServiceRequest(NasDecoder& d, AirStruct** out) {
  return Octets<ST_LTE_SERVICE_REQ>(d, out);
}

}  // namespace qn::nas
