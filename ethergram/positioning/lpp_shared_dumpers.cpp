// The member trees the embedded and the pointer-linked LPP forms share.
#include "ethergram/positioning/lpp_shared_dumpers.h"

#include "ethergram/positioning/positioning_rows.h"
#include "sigunpack/generated/per_structs.h"

namespace qn::ethergram::positioning {
namespace {

using EpduName = POS_MEMBER_TYPE(ST_EPDU_IDENTIFIER, ePDU_Name);
// The pointer-linked form keeps the name's characters behind a pointer of their own.
using PointedEpduName = std::remove_pointer_t<POS_MEMBER_TYPE(ST_EPDU_IDENTIFIER_DYN, ePDU_Name)>;
using EpduBody = POS_MEMBER_TYPE(ST_EPDU, ePDU_Body);
using SegInfo = ST_COMMONIESREQUESTLOCATIONINFORMATION_GROUP2;
// Every segmentation-information group has this one layout.
template <typename Group>
constexpr bool kSegInfoLayout = sizeof(Group) == sizeof(SegInfo) &&
                                offsetof(Group, segmentationInfo_r14) ==
                                    offsetof(SegInfo, segmentationInfo_r14);
static_assert(kSegInfoLayout<ST_COMMONIESREQUESTASSISTANCEDATA_GROUP1> &&
              kSegInfoLayout<ST_COMMONIESREQUESTASSISTANCEDATA_DYN_GROUP1> &&
              kSegInfoLayout<ST_COMMONIESPROVIDEASSISTANCEDATA_DYN_GROUP1>);

// VisibleString (SIZE (1..32)): a name of 32 characters or more shows nothing at all.
constexpr Row kEpduName[] = {
    WithCountName("n",
                  POS_ARRAY(kText, "UINT8", "aucEpduName", EpduName, ulCnt, aucData, "", nullptr)),
};

constexpr Row kPointedEpduName[] = {
    WithCountName("n",
                  POS_POINTED_TEXT("UINT8", "aucEpduName", PointedEpduName, ulCnt, pucData, 32)),
};

// E-UTRA cell global identity: MCC digits in decimal, MNC digits in hex, the 28-bit identity.
constexpr Row kEcgiMcc[] = {
    POS_ARRAY(kByteArray, "UINT8_ECGI_INT4[3]", "aucEcgiInt4", ST_ECGI_DYN_MCC, aElem, aElem,
              "UINT8_ECGI_INT4", nullptr),
};
constexpr Row kEcgiMnc[] = {
    WithCountName("ulCnt", POS_OCTETS(kOctets, "UINT8_ECGI_INT5", "*pucEcgiInt5", ST_ECGI_DYN_MNC,
                                      ulCnt, pElem)),
};
constexpr Row kEcgi[] = {
    POS_BRANCH("ST_ECGI_SEQ1", "Mcc", ST_ECGI_DYN, mcc, DumpRows<kEcgiMcc>),
    POS_BRANCH("ST_ECGI_SEQ2", "Mnc", ST_ECGI_DYN, mnc, DumpRows<kEcgiMnc>),
    POS_LEAF("UINT32", "ulCellidentity", ST_ECGI_DYN, cellidentity),
};

constexpr Row kEpduBody[] = {
    WithCountName("n", POS_OCTETS(kOctets, "UINT8", "*pucEpduBody", EpduBody, ulCnt, pucData)),
};

constexpr Row kSegInfo[] = {
    Flag("OP_SegInfoR14", 0),
    IfFlag(0,
           POS_LEAF("ENUM_SEGMENTATION_INFO_R14", "enSegInfoR14", SegInfo, segmentationInfo_r14)),
};

}  // namespace

void DumpEcgi(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kEcgi, context);
}
void DumpEpduName(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kEpduName, context);
}
void DumpPointedEpduName(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kPointedEpduName, context);
}
void DumpEpduBody(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kEpduBody, context);
}
void DumpCommIesReqAssistDataSeq1(const std::uint8_t* data, Nodes& out,
                                  const DumpContext& context) {
  AddRows(out, data, kSegInfo, context);
}

}  // namespace qn::ethergram::positioning
