// The member trees the embedded and the pointer-linked LPP forms share.
#include "ethergram/positioning/lpp_shared_dumpers.h"

#include "ethergram/positioning/positioning_rows.h"
#include "sigunpack/generated/per_structs.h"

namespace qn::ethergram::positioning {
namespace {

using EpduName = POS_MEMBER_TYPE(ST_EPDU_IDENTIFIER, ePDU_Name);
using EpduBody = POS_MEMBER_TYPE(ST_EPDU, ePDU_Body);
using SegInfo = ST_COMMONIESREQUESTLOCATIONINFORMATION_GROUP2;
static_assert(sizeof(SegInfo) == sizeof(ST_COMMONIESREQUESTASSISTANCEDATA_GROUP1) &&
              offsetof(SegInfo, segmentationInfo_r14) ==
                  offsetof(ST_COMMONIESREQUESTASSISTANCEDATA_GROUP1, segmentationInfo_r14));

// VisibleString (SIZE (1..32)): a name of 32 characters or more shows nothing at all.
constexpr Row kEpduName[] = {
    WithCountName("n",
                  POS_ARRAY(kText, "UINT8", "aucEpduName", EpduName, ulCnt, aucData, "", nullptr)),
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

void DumpEpduName(const std::uint8_t* data, Nodes& out) { AddRows(out, data, kEpduName); }
void DumpEpduBody(const std::uint8_t* data, Nodes& out) { AddRows(out, data, kEpduBody); }
void DumpCommIesReqAssistDataSeq1(const std::uint8_t* data, Nodes& out) {
  AddRows(out, data, kSegInfo);
}

}  // namespace qn::ethergram::positioning
