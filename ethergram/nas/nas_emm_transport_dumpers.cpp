// The trees of EMM INFORMATION, the NAS and generic NAS transports (3GPP TS 24.301 clauses
// 8.2.13, 8.2.12, 8.2.30, 8.2.31) and of the two security-protected forms (clause 9.1: the
// protected message and the short SERVICE REQUEST, whose inner octets are shown as hex).
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ethergram/nas/nas_element_dumpers.h"
#include "ethergram/nas/nas_emm_dumpers.h"
#include "ethergram/nas/network_name_text.h"
#include "platform/display_text.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::ethergram::nas {
namespace {

using namespace qn::nas;

// TS 24.008 10.5.3.5a: tag, length, the coding octet, then the text.
constexpr std::array kNetworkNameHead = {
    U8("ucIei", 0),
    U8("ucLen", offsetof(ST_NW_NAME_IE, ucLen)),
    Bits("b3NumOfSpareBitsInLastOct", offsetof(ST_NW_NAME_IE, ucLen) + 1, 0, 3),
    Bits("b1AddCi", offsetof(ST_NW_NAME_IE, ucLen) + 1, 3, 1),
    Bits("b3CodingScheme", offsetof(ST_NW_NAME_IE, ucLen) + 1, 4, 3),
    Bits("b1Ext", offsetof(ST_NW_NAME_IE, ucLen) + 1, 7, 1),
};

// The length counts the coding octet and the text, which is bounded by the array. The text is
// shown decoded by its coding scheme (GSM 7-bit default alphabet or UCS2); a reserved scheme
// shows the bytes up to the first zero as device text (UTF-8 when valid, else code page 936).
void DumpNetworkName(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kNetworkNameHead, context);
  const std::uint8_t length = data[offsetof(ST_NW_NAME_IE, ucLen)];
  const std::uint8_t coding = data[offsetof(ST_NW_NAME_IE, ucLen) + 1];
  const std::uint8_t* text = data + offsetof(ST_NW_NAME_IE, aucTextString);
  const std::size_t bytes = std::min<std::size_t>(length ? length - 1u : 0u, 254);
  std::optional<std::string> decoded = NetworkNameText({text, bytes}, coding >> 4 & 7, coding & 7);
  if (!decoded) {
    const auto* chars = reinterpret_cast<const char*>(text);
    decoded = DisplayText(
        {chars, static_cast<std::size_t>(std::find(chars, chars + bytes, '\0') - chars)});
  }
  out.emplace_back("UINT8[254]", "aucTextString", *std::move(decoded), kLeaf);
}

constexpr std::array kTimeZone = {
    U8("ucIei", 0),
    U8("ucTimeZone", offsetof(ST_TIMER_ZONE_IE, ucTimeZone)),
};
// The octets as received: their semi-octet digits are not decoded.
constexpr std::array kTimeZoneAndTime = {
    U8("ucIei", 0),
    U8("ucYear", offsetof(ST_TIME_ZONE_AND_TIME_IE, ucYear)),
    U8("ucMonth", offsetof(ST_TIME_ZONE_AND_TIME_IE, ucMonth)),
    U8("ucDay", offsetof(ST_TIME_ZONE_AND_TIME_IE, ucDay)),
    U8("ucHour", offsetof(ST_TIME_ZONE_AND_TIME_IE, ucHour)),
    U8("ucMinute", offsetof(ST_TIME_ZONE_AND_TIME_IE, ucMinute)),
    U8("ucSecond", offsetof(ST_TIME_ZONE_AND_TIME_IE, ucSecond)),
    U8("ucTimeZone", offsetof(ST_TIME_ZONE_AND_TIME_IE, ucTimeZone)),
};
constexpr std::array kDaylightSavingTime = {
    U8("ucIei", 0),
    U8("ucLen", offsetof(ST_DAYLIGHT_SAVING_TIME_IE, ucLen)),
    Bits("b2Value", offsetof(ST_DAYLIGHT_SAVING_TIME_IE, ucLen) + 1, 0, 2),
};

constexpr std::array kEmmInformation = {
    QN_MEMBER(ST_LTE_EMM_INFORMATION, "ST_LTE_EMM_INFORMATION_SUB_MV", EmmInformationSubMV,
              DumpHeaderBranch),
    QN_MEMBER(ST_LTE_EMM_INFORMATION, "ST_NW_NAME_IE", FullNameForNetwork, DumpNetworkName),
    QN_MEMBER(ST_LTE_EMM_INFORMATION, "ST_NW_NAME_IE", ShortNameForNetwork, DumpNetworkName),
    QN_MEMBER(ST_LTE_EMM_INFORMATION, "ST_TIMER_ZONE_IE", TimeZone, DumpRows<kTimeZone>),
    QN_MEMBER(ST_LTE_EMM_INFORMATION, "ST_TIME_ZONE_AND_TIME_IE", UniversalTimeAndLocalTimeZone,
              DumpRows<kTimeZoneAndTime>),
    QN_MEMBER(ST_LTE_EMM_INFORMATION, "ST_DAYLIGHT_SAVING_TIME_IE", NetworkDaylightSavingTime,
              DumpRows<kDaylightSavingTime>),
};

constexpr std::array kNasMsgContainerMlv = {
    U8("ucLen", 0),
    Hex("UINT8*", "pucNasMsgContainerContents",
        offsetof(ST_NAS_MSG_CONTAINER_IE_MLV, pucNasMsgContainerContents), 0, 1),
};
constexpr std::array kDownlinkNasTransport = {
    QN_MEMBER(ST_LTE_DOWNLINK_NAS_TRANSPORT, "ST_LTE_DOWNLINK_NAS_TRANSPORT_SUB_MV",
              DownlinkNasTransportSubMV, DumpMsgHeader),
    QN_MEMBER(ST_LTE_DOWNLINK_NAS_TRANSPORT, "ST_NAS_MSG_CONTAINER_IE_MLV", NasMsgContainer,
              DumpRows<kNasMsgContainerMlv>),
};
constexpr std::array kUplinkNasTransport = {
    QN_MEMBER(ST_LTE_UL_NAS_TRANSP, "ST_LTE_UL_NAS_TRANSP_SUB_MV", UlNasTranspSubMV,
              DumpHeaderBranch),
    QN_MEMBER(ST_LTE_UL_NAS_TRANSP, "ST_NAS_MSG_CONTAINER_IE_MLV", NasMsgContainer,
              DumpRows<kNasMsgContainerMlv>),
};

// The generic container's length is 16 bits wide despite its member name.
constexpr std::array kGenericMsgContainer = {
    U16("ucLen", 0),
    Hex("UINT8*", "pucGenericMsgContainerContents",
        offsetof(ST_GENERIC_MSG_CONTAINER_IE, pucGenericMsgContainerContents), 0, 2),
};
constexpr std::array kAdditionalInfo = {
    U8("ucIei", 0),
    U8("ucLen", offsetof(ST_ADDITIONAL_INFO_IE, ucLen)),
    Hex("UINT8*", "pucAddInfo", offsetof(ST_ADDITIONAL_INFO_IE, pucAddInfo),
        offsetof(ST_ADDITIONAL_INFO_IE, ucLen), 1),
};
// The uplink message shows its container type; the downlink one keeps it unshown.
constexpr std::array kUplinkGenericSubMv = {
    Branch("ST_LTE_MSG_HEADER", "MsgHeader", 0, DumpMsgHeader),
    U8("ucGenericMsgContainerType",
       offsetof(ST_LTE_UL_GENERIC_NAS_TRANSP_SUB_MV, ucGenericMsgContainerType)),
};
constexpr std::array kDownlinkGenericNasTransport = {
    QN_MEMBER(ST_LTE_DL_GENERIC_NAS_TRANSP, "ST_LTE_DL_GENERIC_NAS_TRANSP_SUB_V", DgntMsgSubMV,
              DumpHeaderBranch),
    QN_MEMBER(ST_LTE_DL_GENERIC_NAS_TRANSP, "ST_GENERIC_MSG_CONTAINER_IE", GenericMsgContainer,
              DumpRows<kGenericMsgContainer>),
    QN_MEMBER(ST_LTE_DL_GENERIC_NAS_TRANSP, "ST_ADDITIONAL_INFO_IE", AddInfo,
              DumpRows<kAdditionalInfo>),
};
constexpr std::array kUplinkGenericNasTransport = {
    QN_MEMBER(ST_LTE_UL_GENERIC_NAS_TRANSP, "ST_LTE_UL_GENERIC_NAS_TRANSP_SUB_MV",
              UlGenNasTranspSubMV, DumpRows<kUplinkGenericSubMv>),
    QN_MEMBER(ST_LTE_UL_GENERIC_NAS_TRANSP, "ST_GENERIC_MSG_CONTAINER_IE", GenericMsgContainer,
              DumpRows<kGenericMsgContainer>),
    QN_MEMBER(ST_LTE_UL_GENERIC_NAS_TRANSP, "ST_ADDITIONAL_INFO_IE", AddInfo,
              DumpRows<kAdditionalInfo>),
};

// The first octet of both protected forms: protocol discriminator and security header type.
constexpr std::array kSecurityHeaderOctet = {
    Bits("b4ProtDiscriminator", 0, 0, 4),
    Bits("b4SecurHeadType", 0, 4, 4),
};
// The count of inner octets is 32 bits wide under the type text "UINT8".
constexpr std::array kSecurityProtectedTail = {
    ByteArray("UINT8[4]", "aucMsgAuthenticationCode",
              offsetof(ST_LTE_SECUR_PROTECTED_NAS_MSG, aucMsgAuthenticationCode), 4),
    U8("ucSeqNum", offsetof(ST_LTE_SECUR_PROTECTED_NAS_MSG, ucSeqNum)),
    U32("UINT8", "n", offsetof(ST_LTE_SECUR_PROTECTED_NAS_MSG, n)),
    Hex("UINT8", "pucNasMsg", offsetof(ST_LTE_SECUR_PROTECTED_NAS_MSG, pucNasMsg),
        offsetof(ST_LTE_SECUR_PROTECTED_NAS_MSG, n), 4),
};

// KSI and sequence number in the second octet, the short MAC after it (TS 24.301 9.9.3.28).
constexpr std::array kShortMac = {
    U8("ucShortMacValue", 0),
    U8("ucShortMacValueContinued", offsetof(ST_LTE_SHORT_MAC_V, ucShortMacValueContinued)),
};
constexpr std::array kShortServiceRequestTail = {
    Bits("b5KsiAndSequenceNum", 1, 0, 5),
    Bits("b3KSI", 1, 5, 3),
    QN_MEMBER(ST_LTE_SERVICE_REQ, "ST_LTE_SHORT_MAC_V", MessageAuthenticationCode,
              DumpRows<kShortMac>),
};

}  // namespace

void DumpEmmInformation(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  AddMemberRows(root.items, data, kEmmInformation, context);
}
void DumpDownlinkNasTransport(const std::uint8_t* data, AirStructRoot& root,
                              const DumpContext& context) {
  AddMemberRows(root.items, data, kDownlinkNasTransport, context);
}
void DumpUplinkNasTransport(const std::uint8_t* data, AirStructRoot& root,
                            const DumpContext& context) {
  AddMemberRows(root.items, data, kUplinkNasTransport, context);
}
void DumpDownlinkGenericNasTransport(const std::uint8_t* data, AirStructRoot& root,
                                     const DumpContext& context) {
  AddMemberRows(root.items, data, kDownlinkGenericNasTransport, context);
}
void DumpUplinkGenericNasTransport(const std::uint8_t* data, AirStructRoot& root,
                                   const DumpContext& context) {
  AddMemberRows(root.items, data, kUplinkGenericNasTransport, context);
}
void DumpSecurityProtectedMsg(const std::uint8_t* data, AirStructRoot& root,
                              const DumpContext& context) {
  AddMemberRows(root.items, data, kSecurityHeaderOctet, context);
  AddMemberRows(root.items, data, kSecurityProtectedTail, context);
}
void DumpShortServiceRequest(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context) {
  AddMemberRows(root.items, data, kSecurityHeaderOctet, context);
  AddMemberRows(root.items, data, kShortServiceRequestTail, context);
}

}  // namespace qn::ethergram::nas
