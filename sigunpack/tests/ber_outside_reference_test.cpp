// BER encodings of every LCS operation made by an independent encoder from the operations'
// 3GPP ASN.1 (tests/data, see make_lcs_encodings.sh) decode to the values that were given to
// it, the mandatory dataCodingScheme of the client name, requestor and codeword included.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sigunpack/lcs_structures.h"
#include "sigunpack/lcs_tables.h"
#include "sigunpack/tests/ber_test_support.h"
#include "sigunpack/tests/outside_encodings.h"

namespace sigunpack::testing {
namespace {

// Turns a counted octet field into a string for comparison. The length comes from ulLen and not
// from a terminator, so a zero octet inside would be kept and the unused rest of the fixed array
// stays out.
template <int Upper>
std::string Text(const StbOctets<Upper>& octets) {
  return std::string(reinterpret_cast<const char*>(octets.aucValue), octets.ulLen);
}

// Root must come from the MO-LR argument's operation, since the cast is unchecked. Presence words
// are compared as whole numbers, so a bit set too many fails just like a missing one: 22 optional
// members give 2^22 - 1 = 0x3FFFFF.
void CheckMolrArg(const void* root) {
  const auto& arg = *static_cast<const STB_LCS_MOLR_ARG*>(root);
  EXPECT_EQ(PresenceWord(&arg), 0x3FFFFFu);  // all 22
  EXPECT_EQ(arg.enMolrType, 7u);             // periodicEvent
  EXPECT_EQ(arg.enLocationMethod, 4u);       // assistedGANSS
  EXPECT_EQ(PresenceWord(&arg.LcsQoS), 0x3Fu);
  EXPECT_EQ(arg.LcsQoS.HoriAccur[0], 0x12);
  EXPECT_EQ(arg.LcsQoS.VerticalAccur[0], 0x34);
  EXPECT_EQ(arg.LcsQoS.ResponseTime.enResponseTimeCategory, 1u);
  // Only the second bit is set, so the member counted by the first bit must stay absent.
  EXPECT_EQ(PresenceWord(&arg.LcsQoS.ExtenContain), 2u);  // pcs-Extensions
  EXPECT_EQ(PresenceWord(&arg.LcsClientExternalId), 1u);
  EXPECT_EQ(arg.LcsClientExternalId.ExternalAddress.ulLen, 3u);
  EXPECT_EQ(arg.LcsClientExternalId.ExternalAddress.aucValue[2], 0x10);
  EXPECT_EQ(arg.MlcNum.ulLen, 4u);
  EXPECT_EQ(arg.MlcNum.aucValue[3], 0x65);
  EXPECT_EQ(arg.GpsAssistData.ulLen, 3u);
  EXPECT_EQ(arg.SupptGadShapes.ulLen, 7u);
  EXPECT_EQ(arg.SupptGadShapes.value, 0x55);  // 1010101
  EXPECT_EQ(arg.ucLcsServTypeId, 23);
  EXPECT_EQ(arg.usAgeOfLocatInfo, 300);
  EXPECT_EQ(arg.LocationType.enLocationEstimatType, 3u);
  EXPECT_EQ(arg.LocationType.DeferredLocatEvtType.ulLen, 5u);
  // Bit strings of up to 32 bits are held as a number with the last bit lowest. Five bits 00001
  // therefore read as 1, and the single set bit is the fifth.
  EXPECT_EQ(arg.LocationType.DeferredLocatEvtType.value, 1);  // periodicLDR
  EXPECT_EQ(arg.HGmlcAddress.ulLen, 5u);
  EXPECT_EQ(arg.HGmlcAddress.aucValue[4], 2);
  EXPECT_EQ(arg.LocationEstimat.ulLen, 7u);
  EXPECT_EQ(arg.LocationEstimat.aucValue[0], 0x90);
  EXPECT_EQ(arg.VelocityEstimat.ulLen, 4u);
  EXPECT_EQ(arg.RefNum[0], 0x7F);
  EXPECT_EQ(arg.PeriodLdrInfo.ulRptngAmount, 10u);
  // 8639999 is 0x83D5FF. Its top bit is set, so the signed BER INTEGER carries a leading zero
  // octet, which must not count towards the value.
  EXPECT_EQ(arg.PeriodLdrInfo.ulRptngInterval, 8639999u);
  EXPECT_EQ(arg.ulSequenceNum, 1000u);
  EXPECT_EQ(arg.enTerminationCause, 1u);
  EXPECT_EQ(arg.GanssAssistData.ulLen, 3u);
  EXPECT_EQ(arg.GanssAssistData.aucValue[0], 9);
  const STB_MULTIPLE_POS_PROT_PD_US& pdus = arg.MultiplePosProtPdUs;
  // The counts are asserted, not expected, because the lines below index the array and follow its
  // pointers. A failure returns from this function only.
  ASSERT_EQ(pdus.ulCnt, 3u);
  ASSERT_EQ(pdus.astPdu[0].ulLen, 3u);
  EXPECT_EQ(pdus.astPdu[0].pucValue[2], 3);
  EXPECT_EQ(pdus.astPdu[1].ulLen, 0u);
  // An element without content still takes its place in the list, with length 0 and a null pointer
  // instead of a pointer to nothing.
  EXPECT_EQ(pdus.astPdu[1].pucValue, nullptr);
  ASSERT_EQ(pdus.astPdu[2].ulLen, 1u);
  EXPECT_EQ(pdus.astPdu[2].pucValue[0], 0xFF);
  EXPECT_EQ(arg.LocationInfo.ulLen, 1u);
  EXPECT_EQ(arg.LocationInfo.value, 1u);
}

// Several strings are checked at their last octet, where the content equals its own position: 91
// at index 90, 17 at index 16. A shifted or shortened copy would show there.
void CheckMolrRes(const void* root) {
  const auto& res = *static_cast<const STB_LCS_MOLR_RES*>(root);
  EXPECT_EQ(PresenceWord(&res), 0xFFu);
  EXPECT_EQ(res.LocationEstimat.ulLen, 7u);
  EXPECT_EQ(res.DecipheringKeys[0], 1);
  EXPECT_EQ(res.DecipheringKeys[14], 15);
  EXPECT_EQ(res.AddLocatEstimat.ulLen, 91u);
  EXPECT_EQ(res.AddLocatEstimat.aucValue[90], 91);
  EXPECT_EQ(res.VelocityEstimat.ulLen, 7u);
  EXPECT_EQ(res.RefNum[0], 3);
  EXPECT_EQ(res.HGmlcAddress.ulLen, 17u);
  EXPECT_EQ(res.HGmlcAddress.aucValue[16], 17);
  // The bit is not that of PlmnList itself: CheckInvokeArg finds this word 0 and still one entry
  // in the list.
  EXPECT_EQ(PresenceWord(&res.RptngPlmnList), 1u);
  const STB_PLMN_LIST& plmns = res.RptngPlmnList.PlmnList;
  ASSERT_EQ(plmns.ulCnt, 2u);
  EXPECT_EQ(plmns.astRptngPlmn[0].PlmnId[0], 0x62);
  EXPECT_EQ(plmns.astRptngPlmn[0].PlmnId[2], 0x10);
  EXPECT_EQ(PresenceWord(&plmns.astRptngPlmn[0]), 3u);
  EXPECT_EQ(plmns.astRptngPlmn[0].enRanTechnology, 1u);
  EXPECT_EQ(plmns.astRptngPlmn[1].PlmnId[2], 0x14);
  // The second entry has neither optional member, though the first has both. Each entry keeps its
  // own presence word, and PlmnId is filled without a bit.
  EXPECT_EQ(PresenceWord(&plmns.astRptngPlmn[1]), 0u);
}

// Mandatory members have no presence bit. That is why LocationType can hold a value while its word
// is 0, and why the word of LcsClientName is 1 although the name is there as well.
void CheckNotificationArg(const void* root) {
  const auto& arg = *static_cast<const STB_LOCAT_NOTIFICATION_ARG*>(root);
  EXPECT_EQ(PresenceWord(&arg), 0x3Fu);
  EXPECT_EQ(arg.enNotificationType, 1u);
  EXPECT_EQ(arg.LocationType.enLocationEstimatType, 1u);
  EXPECT_EQ(PresenceWord(&arg.LocationType), 0u);
  EXPECT_EQ(PresenceWord(&arg.LcsClientExternalId), 3u);
  EXPECT_EQ(arg.LcsClientExternalId.ExternalAddress.ulLen, 2u);
  EXPECT_EQ(PresenceWord(&arg.LcsClientExternalId.ExtenContain), 3u);
  EXPECT_EQ(arg.LcsClientExternalId.ExtenContain.PrivateExtenList.ulCnt, 1u);
  EXPECT_EQ(Text(arg.LcsClientName.NameString), "hello");
  EXPECT_EQ(PresenceWord(&arg.LcsClientName), 1u);
  EXPECT_EQ(arg.LcsClientName.enLcsFormatInd, 3u);  // url
  EXPECT_EQ(Text(arg.LcsRequestorId.RequestorIdString), "rq");
  EXPECT_EQ(arg.LcsRequestorId.enLcsFormatInd, 2u);  // msisdn
  EXPECT_EQ(Text(arg.LcsCodeword.LcsCodewordString), "cw");
  EXPECT_EQ(arg.ucLcsServTypeId, 5);
  EXPECT_EQ(arg.DeferredLocatExt.ulLen, 1u);
  EXPECT_EQ(arg.DeferredLocatExt.value, 1);
}

// The word has five bits for the seven members checked below, so two of them are mandatory and can
// be judged by their values only.
void CheckInvokeArg(const void* root) {
  const auto& arg = *static_cast<const STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG*>(root);
  EXPECT_EQ(PresenceWord(&arg), 0x1Fu);
  EXPECT_EQ(arg.RefNum[0], 9);
  EXPECT_EQ(arg.HGmlcAddress.ulLen, 6u);
  EXPECT_EQ(PresenceWord(&arg.QoS), 1u);
  EXPECT_EQ(arg.QoS.HoriAccur[0], 0x20);
  EXPECT_EQ(PresenceWord(&arg.RptngPlmnList), 0u);
  ASSERT_EQ(arg.RptngPlmnList.PlmnList.ulCnt, 1u);
  EXPECT_EQ(arg.RptngPlmnList.PlmnList.astRptngPlmn[0].PlmnId[2], 0x20);
  EXPECT_EQ(arg.PeriodLocat.PeriodLdrInfo.ulRptngAmount, 1u);
  EXPECT_EQ(arg.PeriodLocat.PeriodLdrInfo.ulRptngInterval, 60u);
  const STB_AREA_EVT_RPTNG& area = arg.AreaEvtRptng;
  EXPECT_EQ(PresenceWord(&area), 0x3Fu);
  EXPECT_EQ(area.DeferredLocatEvtType.ulLen, 2u);
  // Two bits 01 give 1: the second bit is the one set.
  EXPECT_EQ(area.DeferredLocatEvtType.value, 1);  // enteringIntoArea
  ASSERT_EQ(area.AreaList.ulCnt, 2u);
  EXPECT_EQ(area.AreaList.astArea[0].enAreaType, 0u);
  EXPECT_EQ(area.AreaList.astArea[0].AreaId.ulLen, 5u);
  EXPECT_EQ(area.AreaList.astArea[0].AreaId.aucValue[4], 0x34);
  EXPECT_EQ(area.AreaList.astArea[1].enAreaType, 1u);
  EXPECT_EQ(area.AreaList.astArea[1].AreaId.ulLen, 7u);
  EXPECT_EQ(area.enOccurrenceInfo, 1u);
  // 32767 is 0x7FFF, the largest value that fits two signed content octets.
  EXPECT_EQ(area.usIntervalTime, 32767);
  EXPECT_EQ(area.ulMaxInterval, 86400u);
  EXPECT_EQ(area.usSamplingInterval, 3600);
  EXPECT_EQ(area.ulDur, 8640000u);
  EXPECT_EQ(area.LocationInfo.ulLen, 32u);
  // The first and last of 32 bits are set, so the full width of the number is used and no bit may
  // be lost at either end.
  EXPECT_EQ(area.LocationInfo.value, 0x80000001u);
  const STB_MOTION_EVT_RPTNG& motion = arg.MotionEvtRptng;
  EXPECT_EQ(PresenceWord(&motion), 0x3Fu);
  EXPECT_EQ(motion.usLinearDistance, 10000);
  // A value of 0 looks the same as a field never written. Only the presence word above tells that
  // it was decoded.
  EXPECT_EQ(motion.enOccurrenceInfo, 0u);
  EXPECT_EQ(motion.usIntervalTime, 1);
  EXPECT_EQ(motion.ulDur, 1u);
  EXPECT_EQ(motion.LocationInfo.ulLen, 1u);
}

// Pairs each named encoding with the check of its values. The operation number comes from the data
// file, so a check's cast is right only if the file gives that name the matching operation.
TEST(BerOutsideReference, IndependentEncodingsDecodeToTheirValues) {
  const std::map<std::string, std::function<void(const void*)>> expectations = {
      {"molr_arg", CheckMolrArg},
      {"molr_res", CheckMolrRes},
      {"notification_arg", CheckNotificationArg},
      {"notification_res",
       [](const void* root) {
         EXPECT_EQ(PresenceWord(root), 1u);
         EXPECT_EQ(static_cast<const STB_LOCAT_NOTIFICATION_RES*>(root)->enVerificationRsp, 1u);
       }},
      {"cancellation_arg",
       [](const void* root) {
         const auto& arg = *static_cast<const STB_LCS_PERIOD_LOCAT_CANCELLATION_ARG*>(root);
         EXPECT_EQ(PresenceWord(&arg), 1u);
         EXPECT_EQ(arg.RefNum[0], 5);
         EXPECT_EQ(arg.HGmlcAddress.ulLen, 5u);
         EXPECT_EQ(arg.HGmlcAddress.aucValue[4], 5);
       }},
      {"invoke_arg", CheckInvokeArg},
      {"invoke_res",
       [](const void* root) {
         // This result has no members to compare, so the placeholder must simply still be zero.
         EXPECT_EQ(static_cast<const STB_LCS_PERIOD_TRIGGERED_INVOKE_RES*>(root)->ucPlaceholder, 0);
       }},
  };
  const std::map<std::string, Encoding> encodings =
      ReadEncodings(SIGUNPACK_TEST_DATA "/lcs_encodings.txt");
  // Equal sizes here and a successful find for each name below together mean that both maps hold
  // the same names. An encoding without a check would fail.
  ASSERT_EQ(encodings.size(), expectations.size());
  for (const auto& [name, check] : expectations) {
    // The check functions do not know which message they look at, so the trace adds the name to
    // their failures.
    SCOPED_TRACE(name);
    const auto found = encodings.find(name);
    ASSERT_NE(found, encodings.end());
    BerDecode d(LcsPduTable(), found->second.pdu, found->second.bytes);
    // A failed decode leaves a null root, which the check would dereference.
    ASSERT_EQ(d.code(), ASN_OK);
    check(d.root());
  }
}

}  // namespace
}  // namespace sigunpack::testing
