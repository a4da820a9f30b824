// Messages of every catalogue PDU encoded by an independent unaligned-PER encoder from the
// 3GPP ASN.1 (tests/data/make_library_encodings.sh) decode through the generated tables to the
// values given to the encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "sigunpack/decode_blocks.h"
#include "sigunpack/generated/per_structs.h"
#include "sigunpack/per_decoder.h"
#include "sigunpack/per_module.h"
#include "sigunpack/tests/per_test_support.h"

namespace sigunpack::testing {
namespace {

// The function-local static is parsed on the first call and kept until the program ends, so
// references into the map stay valid in every test. Tests look encodings up with at(), which
// throws on a name the file lacks instead of inserting an empty entry.
const std::map<std::string, HexEncoding>& Encodings() {
  static const auto encodings = ReadHexEncodings(SIGUNPACK_TEST_DATA "/library_encodings.txt");
  return encodings;
}

// The decoded root of a named encoding (on `pdu` when given), freed when it goes.
class Decoded {
 public:
  // A negative pdu selects the PDU recorded with the encoding. Zero cannot serve as that default
  // because 0 is itself a PDU. The LPP tests pass 9 to read an encoding in the static form
  // although its recorded PDU yields the dynamic one.
  explicit Decoded(const std::string& name, int pdu = -1) {
    const HexEncoding& e = Encodings().at(name);
    status_ = DecodePerPdu(PerPduTable(), pdu < 0 ? e.pdu : static_cast<std::uint16_t>(pdu), &root_,
                           e.bytes.data(), static_cast<std::uint32_t>(e.bytes.size()));
  }
  // This also runs when an ASSERT on the status ends a test early. root_ is null after a failed
  // decode, so the call relies on FreeDecodeBlocks accepting null.
  ~Decoded() { FreeDecodeBlocks(root_); }
  // The object owns the whole chain behind root_; a copy would free the same blocks a second time.
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;
  int status() const { return status_; }
  // The cast is unchecked: T has to be the struct that the decoded PDU fills, in the right LPP
  // form. Call it only after status() has been found to be 0, since a failed decode leaves nothing
  // to dereference. The reference ends with the Decoded object.
  template <typename T>
  const T& As() const {
    return *static_cast<const T*>(root_);
  }
  // The blocks of the result's chain, each linked from its first bytes to the next.
  int Blocks() const {
    int blocks = 0;
    // root_ points kBlockLink bytes into the first block, just past its link, so the walk steps
    // back to the block's start. It needs a successful decode, and a null link ends it: a chain of
    // one block counts 1.
    for (const std::byte* block = static_cast<const std::byte*>(root_) - kBlockLink; block;
         ++blocks) {
      // The source address is taken from block before the copy overwrites it with the link stored
      // there. Copying the bytes also avoids reading the storage through a pointer type it may not
      // have been written as.
      std::memcpy(&block, block, sizeof block);
    }
    return blocks;
  }

 private:
  void* root_ = nullptr;
  int status_ = -1;
};

// Copies n octets into a vector so that one EXPECT_EQ compares them all and prints both sides on a
// mismatch. Nothing here checks n, so callers first assert the decoded count or pass the length of
// a fixed array.
std::vector<std::uint8_t> Bytes(const std::uint8_t* data, std::size_t n) {
  return {data, data + n};
}
using V = std::vector<std::uint8_t>;

// Several encodings may share a PDU, and the set folds them together, so each count is 0 or 1.
// Without this test, a PDU dropped from the data file could go unnoticed by tests that look
// encodings up by name.
TEST(LibraryOutsideReference, EveryPduIsPresent) {
  std::set<std::uint16_t> pdus;
  for (const auto& [name, e] : Encodings()) pdus.insert(e.pdu);
  for (std::uint16_t pdu : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
    EXPECT_EQ(pdus.count(pdu), 1u) << pdu;
}

TEST(LibraryOutsideReference, MasterInformationBlock) {
  Decoded d("mib");
  // The status check is an ASSERT because it has to stop the test: going on after a failure would
  // dereference a null root. The other decoding tests follow the same order.
  ASSERT_EQ(d.status(), 0);
  const auto& mib = d.As<ST_BCCH_BCH_MSG_NB>().message;
  EXPECT_EQ(mib.systemFrameNumber_MSB_r13, 9);
  EXPECT_EQ(mib.hyperSFN_LSB_r13, 2);
  EXPECT_EQ(mib.schedulingInfoSIB1_r13, 11);
  EXPECT_EQ(mib.systemInfoValueTag_r13, 7);
  EXPECT_EQ(mib.ab_Enabled_r13, 1);
  // The choice is asserted before its union member is read, as the storage holds only the selected
  // alternative. Ordinals start at 0, so 2 is the third alternative.
  ASSERT_EQ(mib.operationModeInfo_r13.ucChoice, 2);                          // guardband
  EXPECT_EQ(mib.operationModeInfo_r13.u.guardband_r13.rasterOffset_r13, 2);  // khz2dot5
}

TEST(LibraryOutsideReference, SystemInformationWithAnOpenTypeSib) {
  Decoded d("si_sib15");
  ASSERT_EQ(d.status(), 0);
  const auto& type = d.As<ST_BCCH_DL_SCH_MSG_NB>().message;
  ASSERT_EQ(type.ucChoice, 0);
  ASSERT_EQ(type.u.c1->ucChoice, 0);
  const auto& si = *type.u.c1->u.systemInformation_r13;
  ASSERT_EQ(si.criticalExtensions.ucChoice, 0);
  const auto& list = si.criticalExtensions.u.systemInformation_r13->sib_TypeAndInfo_r13;
  ASSERT_EQ(list.ulCnt, 2u);
  // sib15-v1430: the first extension alternative, ordinal 6, decoded from its open type.
  ASSERT_EQ(list.pElem[0].ucChoice, 6);
  const auto& sib15 = *list.pElem[0].u.sib15_v1430;
  // An OP_ field tells whether an optional member was present. Here the member is a pointer, so
  // the flag is asserted before the dereference below.
  ASSERT_EQ(sib15.OP_mbms_SAI_IntraFreq_r14, 1u);
  EXPECT_EQ(sib15.OP_mbms_SAI_InterFreqList_r14, 0u);
  ASSERT_EQ(sib15.mbms_SAI_IntraFreq_r14->ulCnt, 2u);
  EXPECT_EQ(sib15.mbms_SAI_IntraFreq_r14->pElem[0], 5);
  EXPECT_EQ(sib15.mbms_SAI_IntraFreq_r14->pElem[1], 65535);
  // sib16-r13: timeInfoUTC-r11 INTEGER (0..549755813887) is 39 PER bits, kept as a fixed BIT
  // STRING: four full octets, then the last 7 bits in the low-order bits of the fifth.
  // 0x123456789A: 0x2468ACF1 and 0x1A.
  ASSERT_EQ(list.pElem[1].ucChoice, 5);
  const auto& sib16 = *list.pElem[1].u.sib16_r13;
  ASSERT_EQ(sib16.OP_timeInfo_r11, 1u);
  // The first four octets are the value shifted right by 7, and the fifth is the value & 0x7F:
  // 0x9A & 0x7F = 0x1A. A left-aligned fifth octet would read 0x34 instead.
  EXPECT_EQ(Bytes(sib16.timeInfo_r11->timeInfoUTC_r11, 5), (V{0x24, 0x68, 0xAC, 0xF1, 0x1A}));
  EXPECT_EQ(sib16.timeInfo_r11->OP_leapSeconds_r11, 1u);
  // PER sends a constrained integer as an unsigned offset from its lower bound. A negative result
  // therefore shows that the bound is added back and that the field keeps the sign.
  EXPECT_EQ(sib16.timeInfo_r11->leapSeconds_r11, -100);
  EXPECT_EQ(sib16.timeInfo_r11->OP_localTimeOffset_r11, 0u);
}

TEST(LibraryOutsideReference, Paging) {
  Decoded d("paging");
  ASSERT_EQ(d.status(), 0);
  const auto& paging = d.As<ST_PCCH_MSG_NB>().message.u.c1.u.paging_r13;
  EXPECT_EQ(paging.OP_systemInfoModification_r13, 0u);
  EXPECT_EQ(paging.OP_systemInfoModification_eDRX_r13, 1u);
  // These records lie in place in aElem, and ulCnt says how many are filled. The system
  // information list above is reached through the pointer pElem instead, so the two kinds of list
  // are accessed differently.
  ASSERT_EQ(paging.pagingRecordList_r13.ulCnt, 2u);
  const auto& first = paging.pagingRecordList_r13.aElem[0].ue_Identity_r13;
  EXPECT_EQ(first.u.s_TMSI.m_TMSI, 0x89ABCDEFu);
  const auto& second = paging.pagingRecordList_r13.aElem[1].ue_Identity_r13;
  ASSERT_EQ(second.ucChoice, 1);
  ASSERT_EQ(second.u.imsi.ulCnt, 15u);
  // Index 14 is the last of the 15 digits. A wrong digit width earlier in the list would shift the
  // bits it is read from.
  EXPECT_EQ(second.u.imsi.aElem[14], 9);
}

TEST(LibraryOutsideReference, ConnectionSetup) {
  Decoded d("connection_setup");
  ASSERT_EQ(d.status(), 0);
  const auto& c1 = d.As<ST_DL_CCCH_MSG_NB>().message.u.c1;
  ASSERT_EQ(c1.ucChoice, 3);
  const auto& setup = c1.u.rrcConnectionSetup_r13;
  EXPECT_EQ(setup.rrc_TransactionIdentifier, 2);
  const auto& ies = setup.criticalExtensions.u.c1.u.rrcConnectionSetup_r13;
  const auto& radio = ies.radioResourceConfigDedicated_r13;
  EXPECT_EQ(radio.OP_srb_ToAddModList_r13, 0u);
  // This optional member is stored in place and has no pointer to test, so the flag alone tells a
  // decoded value from an absent one.
  ASSERT_EQ(radio.OP_mac_MainConfig_r13, 1u);
  EXPECT_EQ(radio.mac_MainConfig_r13.ucChoice, 1);  // defaultValue-r13
  ASSERT_EQ(ies.OP_lateNonCriticalExtension, 1u);
  ASSERT_EQ(ies.lateNonCriticalExtension.ulCnt, 3u);
  EXPECT_EQ(Bytes(ies.lateNonCriticalExtension.pucData, 3), (V{1, 2, 3}));
}

TEST(LibraryOutsideReference, ConnectionRelease) {
  Decoded d("connection_release");
  ASSERT_EQ(d.status(), 0);
  const auto& c1 = d.As<ST_DL_DCCH_MSG_NB>().message.u.c1;
  ASSERT_EQ(c1.ucChoice, 2);
  EXPECT_EQ(c1.u.rrcConnectionRelease_r13.rrc_TransactionIdentifier, 1);
  const auto& ies =
      c1.u.rrcConnectionRelease_r13.criticalExtensions.u.c1.u.rrcConnectionRelease_r13;
  EXPECT_EQ(ies.releaseCause_r13, 2);  // rrc-Suspend
  ASSERT_EQ(ies.OP_resumeIdentity_r13, 1u);
  // A fixed-size string is a bare array without a count, so the test supplies the length: 40 bits
  // are 5 octets.
  EXPECT_EQ(Bytes(ies.resumeIdentity_r13, 5), (V{0x01, 0x23, 0x45, 0x67, 0x89}));
  ASSERT_EQ(ies.OP_extendedWaitTime_r13, 1u);
  EXPECT_EQ(ies.extendedWaitTime_r13, 1800);
  EXPECT_EQ(ies.OP_redirectedCarrierInfo_r13, 0u);
}

TEST(LibraryOutsideReference, ConnectionRequest) {
  Decoded d("connection_request");
  ASSERT_EQ(d.status(), 0);
  const auto& c1 = d.As<ST_UL_CCCH_MSG_NB>().message.u.c1;
  ASSERT_EQ(c1.ucChoice, 1);
  const auto& ies = c1.u.rrcConnectionRequest_r13.criticalExtensions.u.rrcConnectionRequest_r13;
  ASSERT_EQ(ies.ue_Identity_r13.ucChoice, 1);
  EXPECT_EQ(Bytes(ies.ue_Identity_r13.u.randomValue, 5), (V{0xFE, 0xDC, 0xBA, 0x98, 0x76}));
  // Enumerated values are kept as zero-based ordinals, not as the numbers their names may suggest:
  // mo-Data is the third value, hence 2, and candidateRep-L below is the thirteenth, hence 12.
  EXPECT_EQ(ies.establishmentCause_r13, 2);  // mo-Data
  EXPECT_EQ(ies.OP_multiToneSupport_r13, 1u);
  EXPECT_EQ(ies.OP_multiCarrierSupport_r13, 0u);
  EXPECT_EQ(ies.earlyContentionResolution_r14, 1);
  EXPECT_EQ(ies.cqi_NPDCCH_r14, 12);  // candidateRep-L
  EXPECT_EQ(ies.spare, 0u);
}

TEST(LibraryOutsideReference, ScptmConfiguration) {
  Decoded d("scptm_configuration");
  ASSERT_EQ(d.status(), 0);
  const auto& type = d.As<ST_SC_MCCH_MSG_NB>().message;
  ASSERT_EQ(type.ucChoice, 0);
  const auto& config = *type.u.c1->u.scptmConfiguration_r14;
  EXPECT_EQ(config.OP_scptm_NeighbourCellList_r14, 0u);
  ASSERT_EQ(config.sc_mtch_InfoList_r14.ulCnt, 1u);
  const auto& info = config.sc_mtch_InfoList_r14.pElem[0];
  ASSERT_EQ(info.sc_mtch_CarrierConfig_r14.ucChoice, 1);
  EXPECT_EQ(info.sc_mtch_CarrierConfig_r14.u.dl_CarrierIndex_r14, 3);
  ASSERT_EQ(info.mbmsSessionInfo_r14.tmgi_r13.plmn_Id_r9.ucChoice, 0);
  EXPECT_EQ(info.mbmsSessionInfo_r14.tmgi_r13.plmn_Id_r9.u.plmn_Index_r9, 2);
  EXPECT_EQ(Bytes(info.mbmsSessionInfo_r14.tmgi_r13.serviceId_r9, 3), (V{1, 2, 3}));
  ASSERT_EQ(info.mbmsSessionInfo_r14.OP_sessionId_r13, 1u);
  // The member points to an octet array, so it is dereferenced first and then indexed.
  EXPECT_EQ((*info.mbmsSessionInfo_r14.sessionId_r13)[0], 9);
  EXPECT_EQ(info.g_RNTI_r14, 0xBEEF);
  EXPECT_EQ(info.npdcch_NPDSCH_MaxTBS_SC_MTCH_r14, 1);
  EXPECT_EQ(info.npdcch_NumRepetitions_SC_MTCH_r14, 11);
  EXPECT_EQ(info.npdcch_StartSF_SC_MTCH_r14, 2);
  EXPECT_EQ(info.npdcch_Offset_SC_MTCH_r14, 7);
}

// Shared by the direct decode of PDU 8 and the decode from the capability container, so both must
// give the same values. It follows the nested nonCriticalExtension members down to the level whose
// flag is 0. A failing ASSERT returns from this helper only; the calling test goes on, so the
// caller can still free its root.
void CheckCapabilityExtension(const ST_UE_CAPABILITY_NB_EXT_R14_IES& ext) {
  EXPECT_EQ(ext.OP_ue_Category_NB_r14, 1u);
  EXPECT_EQ(ext.OP_mac_Parameters_r14, 0u);
  EXPECT_EQ(ext.rf_Parameters_v1430.OP_powerClassNB_14dBm_r14, 1u);
  ASSERT_EQ(ext.OP_nonCriticalExtension, 1u);
  EXPECT_EQ(ext.nonCriticalExtension.OP_phyLayerParameters_v1440, 1u);
  ASSERT_EQ(ext.nonCriticalExtension.OP_nonCriticalExtension, 1u);
  const auto& late = ext.nonCriticalExtension.nonCriticalExtension;
  ASSERT_EQ(late.OP_lateNonCriticalExtension, 1u);
  ASSERT_EQ(late.lateNonCriticalExtension.ulCnt, 2u);
  EXPECT_EQ(Bytes(late.lateNonCriticalExtension.pucData, 2), (V{0xA5, 0x5A}));
  EXPECT_EQ(late.OP_nonCriticalExtension, 0u);
}

TEST(LibraryOutsideReference, CapabilityInformationAndItsContainer) {
  Decoded d("capability_information");
  ASSERT_EQ(d.status(), 0);
  const auto& c1 = d.As<ST_UL_DCCH_MSG_NB>().message.u.c1;
  ASSERT_EQ(c1.ucChoice, 5);
  EXPECT_EQ(c1.u.ueCapabilityInformation_r13.rrc_TransactionIdentifier, 3);
  const auto& ies =
      c1.u.ueCapabilityInformation_r13.criticalExtensions.u.ueCapabilityInformation_r13;
  EXPECT_EQ(ies.ue_Capability_r13.accessStratumRelease_r13, 1u);  // rel14
  EXPECT_EQ(ies.ue_Capability_r13.OP_ue_Category_NB_r13, 1u);
  EXPECT_EQ(ies.ue_Capability_r13.phyLayerParameters_r13.OP_multiTone_r13, 1u);
  const auto& bands = ies.ue_Capability_r13.rf_Parameters_r13.supportedBandList_r13;
  // Both the count and the order of the bands matter: 20 comes before 8, as encoded, not sorted.
  ASSERT_EQ(bands.ulCnt, 2u);
  EXPECT_EQ(bands.aElem[0].band_r13, 20);
  EXPECT_EQ(bands.aElem[1].band_r13, 8);
  EXPECT_EQ(bands.aElem[1].OP_powerClassNB_20dBm_r13, 1u);
  ASSERT_EQ(ies.OP_nonCriticalExtension, 1u);
  // The container holds a UE-Capability-NB-Ext-r14-IEs, which PDU 8 decodes.
  const auto& container = ies.nonCriticalExtension.ue_Capability_ContainerExt_r14;
  // The size is asserted first, so that the octet comparison and the second decode work on a
  // container of the expected length.
  ASSERT_EQ(container.ulCnt, Encodings().at("capability_extension").bytes.size());
  EXPECT_EQ(Bytes(container.pucData, container.ulCnt),
            Encodings().at("capability_extension").bytes);
  // The second decode reads the container's octets out of d's result, so d must still be alive,
  // and it builds a chain of its own under this root.
  void* root = nullptr;
  ASSERT_EQ(DecodePerPdu(PerPduTable(), 8, &root, container.pucData, container.ulCnt), 0);
  CheckCapabilityExtension(*static_cast<const UE_Capability_NB_Ext_r14_IEs*>(root));
  // Frees only the nested result; d releases the outer one. If the ASSERT on the nested decode
  // returns early, this line is skipped, but a failed decode leaves no root to free.
  FreeDecodeBlocks(root);
}

// Decodes the same octets without the surrounding message. If this passes while the container test
// fails, look at the outer message rather than at the tables for PDU 8.
TEST(LibraryOutsideReference, CapabilityExtension) {
  Decoded d("capability_extension");
  ASSERT_EQ(d.status(), 0);
  CheckCapabilityExtension(d.As<UE_Capability_NB_Ext_r14_IEs>());
}

TEST(LibraryOutsideReference, LppRequestCapabilities) {
  Decoded d("request_capabilities");
  ASSERT_EQ(d.status(), 0);
  const auto& lpp = d.As<ST_LPP_MSG>();
  ASSERT_EQ(lpp.OP_transactionID, 1u);
  EXPECT_EQ(lpp.transactionID.initiator, 0u);
  EXPECT_EQ(lpp.transactionID.transactionNumber, 5);
  EXPECT_EQ(lpp.endTransaction, 0);
  ASSERT_EQ(lpp.OP_sequenceNumber, 1u);
  EXPECT_EQ(lpp.sequenceNumber, 200);
  EXPECT_EQ(lpp.OP_acknowledgement, 0u);
  ASSERT_EQ(lpp.lpp_MessageBody.u.c1.ucChoice, 0);
  const auto& ies = lpp.lpp_MessageBody.u.c1.u.requestCapabilities.criticalExtensions.u.c1.u
                        .requestCapabilities_r9;
  // The presence bits come as one run ahead of the members. The pattern 1, 0, 1, 1, 0 differs from
  // its reverse and from itself shifted by one, so flags assigned to the wrong members show up
  // here.
  EXPECT_EQ(ies.OP_commonIEsRequestCapabilities, 1u);
  EXPECT_EQ(ies.OP_a_gnss_RequestCapabilities, 0u);
  EXPECT_EQ(ies.OP_otdoa_RequestCapabilities, 1u);
  EXPECT_EQ(ies.OP_ecid_RequestCapabilities, 1u);
  EXPECT_EQ(ies.OP_epdu_RequestCapabilities, 0u);
}

// Used for a message without A-GNSS data and for one where that data comes before the E-CID
// results. Equal values in both show that reading past the pruned member ends on the right bit.
void CheckEcid(const ST_PROVIDELOCATIONINFORMATION_R9_IES_DYN& ies) {
  EXPECT_EQ(ies.OP_otdoa_ProvideLocationInformation, 0u);
  ASSERT_EQ(ies.OP_ecid_ProvideLocationInformation, 1u);
  const auto& measured = *ies.ecid_ProvideLocationInformation->ecid_SignalMeasurementInformation;
  ASSERT_EQ(measured.OP_primaryCellMeasuredResults, 1u);
  const auto& primary = *measured.primaryCellMeasuredResults;
  EXPECT_EQ(primary.physCellId, 301);
  EXPECT_EQ(primary.arfcnEUTRA, 6300);
  ASSERT_EQ(primary.OP_rsrp_Result, 1u);
  EXPECT_EQ(primary.rsrp_Result, 55);
  // The OR is 0 only if all three flags are clear, so one check covers the three absent groups.
  EXPECT_EQ(primary.OP_group1 | primary.OP_group2 | primary.OP_group3, 0u);
  // An absent member in the dynamic form must have a null pointer as well as a clear flag.
  EXPECT_EQ(primary.group2, nullptr);
  ASSERT_EQ(measured.measuredResultsList.ulCnt, 2u);
  EXPECT_EQ(measured.measuredResultsList.pElem[0].physCellId, 7);
  EXPECT_EQ(measured.measuredResultsList.pElem[0].arfcnEUTRA, 65535);
  EXPECT_EQ(measured.measuredResultsList.pElem[0].rsrq_Result, 34);
  // 503 is the highest LTE physical cell identity, so the last list element also tests the top of
  // the range.
  EXPECT_EQ(measured.measuredResultsList.pElem[1].physCellId, 503);
}

TEST(LibraryOutsideReference, LppProvideLocationInformationInTheDynamicForm) {
  Decoded d("provide_location");
  ASSERT_EQ(d.status(), 0);
  const auto& lpp = d.As<ST_LPP_MSG_DYN>();
  ASSERT_EQ(lpp.OP_transactionID, 1u);
  // In the dynamic form nested members such as this one are reached through pointers, where the
  // static struct holds them in place; the same message therefore needs different access paths in
  // the two forms.
  EXPECT_EQ(lpp.transactionID->initiator, 1u);
  EXPECT_EQ(lpp.transactionID->transactionNumber, 9);
  EXPECT_EQ(lpp.endTransaction, 1);
  ASSERT_EQ(lpp.OP_acknowledgement, 1u);
  EXPECT_EQ(lpp.acknowledgement->ackRequested, 1);
  EXPECT_EQ(lpp.acknowledgement->ackIndicator, 17);
  ASSERT_EQ(lpp.lpp_MessageBody->u.c1->ucChoice, 5);
  const auto& ies = *lpp.lpp_MessageBody->u.c1->u.provideLocationInformation->criticalExtensions.u
                         .c1->u.provideLocationInformation_r9;
  EXPECT_EQ(ies.OP_a_gnss_ProvideLocationInformation, 0u);
  CheckEcid(ies);
}

// A-GNSS is pruned to a placeholder in both forms, but its encoding is still read past: the
// E-CID results after it decode to their values.
TEST(LibraryOutsideReference, LppPrunedMemberIsReadAndDropped) {
  Decoded d("provide_location_gnss");
  ASSERT_EQ(d.status(), 0);
  const auto& lpp = d.As<ST_LPP_MSG_DYN>();
  EXPECT_EQ(lpp.OP_transactionID, 0u);
  ASSERT_EQ(lpp.lpp_MessageBody->u.c1->ucChoice, 5);
  const auto& ies = *lpp.lpp_MessageBody->u.c1->u.provideLocationInformation->criticalExtensions.u
                         .c1->u.provideLocationInformation_r9;
  // The flag still reports that the message carried A-GNSS data, while the placeholder stays 0.
  // Code that uses the result must not take the set flag to mean that there is content to read.
  EXPECT_EQ(ies.OP_a_gnss_ProvideLocationInformation, 1u);
  EXPECT_EQ(ies.a_gnss_ProvideLocationInformation, 0);
  CheckEcid(ies);
}

// In the static form the pruned message holds a pruned A-GNSS member, large types there: both
// are read past in scratch storage, and the result stays in the chain's one block.
TEST(LibraryOutsideReference, LppStaticFormReadsPrunedMembersWithoutBlocksOfTheirSize) {
  for (int round = 0; round < 2; ++round) {  // the second reuses the scratch storage
    // Passing 9 overrides the recorded PDU and forces the static form. The object is destroyed at
    // the end of each round, so the first result is already freed when the second decode starts.
    Decoded d("provide_location_gnss", 9);
    ASSERT_EQ(d.status(), 0);
    EXPECT_EQ(d.As<ST_LPP_MSG>().lpp_MessageBody.u.c1.ucChoice, 5);
    EXPECT_EQ(d.Blocks(), 1);
  }
}

TEST(LibraryOutsideReference, LppStaticFormKeepsAProvideMessageAsAPlaceholder) {
  Decoded d("provide_location", 9);
  ASSERT_EQ(d.status(), 0);
  const auto& lpp = d.As<ST_LPP_MSG>();
  EXPECT_EQ(lpp.transactionID.transactionNumber, 9);
  ASSERT_EQ(lpp.lpp_MessageBody.u.c1.ucChoice, 5);
  // ucChoice still names the message that arrived, but its union member is only a placeholder that
  // stays 0, so its content is available in the dynamic form alone.
  EXPECT_EQ(lpp.lpp_MessageBody.u.c1.u.provideLocationInformation, 0);
}

// A Release 13 server's RequestCapabilities carries the addition group of sensor, TBS, WLAN
// and Bluetooth requests, which the tables leave out: the group is passed over as an unknown
// addition and the root members keep their values.
TEST(LibraryOutsideReference, LppReleaseThirteenGroupIsSkipped) {
  Decoded d("request_capabilities_rel13");
  ASSERT_EQ(d.status(), 0);
  const auto& lpp = d.As<ST_LPP_MSG>();
  // All three optional header members are absent, so the message body is the first member with
  // content.
  EXPECT_EQ(lpp.OP_transactionID | lpp.OP_sequenceNumber | lpp.OP_acknowledgement, 0u);
  ASSERT_EQ(lpp.OP_lpp_MessageBody, 1u);
  ASSERT_EQ(lpp.lpp_MessageBody.u.c1.ucChoice, 0);
  const auto& ies = lpp.lpp_MessageBody.u.c1.u.requestCapabilities.criticalExtensions.u.c1.u
                        .requestCapabilities_r9;
  EXPECT_EQ(ies.OP_commonIEsRequestCapabilities, 0u);
  EXPECT_EQ(ies.OP_otdoa_RequestCapabilities, 0u);
  // PER places extension additions after the root members, each wrapped with its own length. That
  // length lets a decoder step over an addition it has no description for, leaving this flag and
  // its neighbours as sent.
  EXPECT_EQ(ies.OP_ecid_RequestCapabilities, 1u);
  EXPECT_EQ(ies.OP_epdu_RequestCapabilities, 0u);
}

// EPDU-Name in the dynamic form: the block behind the pointer is the static string's 36 bytes,
// of which the count and the pointer to the characters are used.
TEST(LibraryOutsideReference, LppAssistanceRequestWithNamedEpdus) {
  Decoded d("request_assistance_epdu");
  ASSERT_EQ(d.status(), 0);
  const auto& lpp = d.As<ST_LPP_MSG_DYN>();
  ASSERT_EQ(lpp.OP_sequenceNumber, 1u);
  EXPECT_EQ(lpp.sequenceNumber, 3);
  ASSERT_EQ(lpp.lpp_MessageBody->u.c1->ucChoice, 2);
  const auto& ies = *lpp.lpp_MessageBody->u.c1->u.requestAssistanceData->criticalExtensions.u.c1->u
                         .requestAssistanceData_r9;
  ASSERT_EQ(ies.OP_commonIEsRequestAssistanceData, 1u);
  const auto& cell = *ies.commonIEsRequestAssistanceData->primaryCellID;
  // The country code has a fixed three digits and needs no count, whereas the network code varies
  // in length and carries ulCnt with a pointer.
  EXPECT_EQ(Bytes(cell.mcc.aElem, 3), (V{2, 6, 2}));
  ASSERT_EQ(cell.mnc.ulCnt, 2u);
  EXPECT_EQ(Bytes(cell.mnc.pElem, 2), (V{0, 1}));
  // The value fills 28 bits, seven hex digits, and is held in the low-order bits; aligned to the
  // top of 32 bits it would be 0xABCDEF10.
  EXPECT_EQ(cell.cellidentity, 0xABCDEF1u);
  ASSERT_EQ(ies.OP_epdu_RequestAssistanceData, 1u);
  const auto& epdus = *ies.epdu_RequestAssistanceData;
  ASSERT_EQ(epdus.ulCnt, 2u);
  EXPECT_EQ(epdus.pElem[0].ePDU_Identifier.ePDU_ID, 7);
  ASSERT_EQ(epdus.pElem[0].ePDU_Identifier.OP_ePDU_Name, 1u);
  const auto& name = *epdus.pElem[0].ePDU_Identifier.ePDU_Name;
  // The string is built from pointer and count, so the check does not depend on a terminating zero
  // after the characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.pucData), name.ulCnt),
            "VendorPositioning");
  ASSERT_EQ(epdus.pElem[0].ePDU_Body.ulCnt, 3u);
  EXPECT_EQ(Bytes(epdus.pElem[0].ePDU_Body.pucData, 3), (V{1, 2, 3}));
  EXPECT_EQ(epdus.pElem[1].ePDU_Identifier.ePDU_ID, 256);
  EXPECT_EQ(epdus.pElem[1].ePDU_Identifier.OP_ePDU_Name, 0u);
  EXPECT_EQ(epdus.pElem[1].ePDU_Identifier.ePDU_Name, nullptr);
  // An empty body is a valid element: its count is 0, and its data pointer is deliberately not
  // looked at.
  EXPECT_EQ(epdus.pElem[1].ePDU_Body.ulCnt, 0u);
}

// The two EPDU-Name members (static and dynamic form) are the only VisibleStrings: both record
// 36 bytes, the UINT32 count and 32 characters in place, although the dynamic one holds a count
// and a pointer.
TEST(LibraryOutsideReference, EpduNameKeepsItsStaticSizeInBothForms) {
  // Only the module of the first PDU entry is searched, so the test relies on both LPP forms being
  // described there.
  const AsnModuleTables& module = *PerPduTable()[0].module;
  std::vector<std::uint32_t> data_offsets;
  for (std::size_t i = 0; i < module.type_count; ++i) {
    const AsnTypeDescriptor& t = module.types[i];
    // Descriptors in the kRoleType role are passed over so that only members are counted; any
    // further VisibleString member would add an offset and break the comparison with exactly two
    // below.
    if (t.ucKind != kAsnVisibleString || t.ucRole == kRoleType) continue;
    EXPECT_EQ(t.ulSize, 36u) << i;
    const AsnStringInfo& info = module.strings[t.usSubIndex];
    EXPECT_EQ(info.upper, 32u);
    data_offsets.push_back(static_cast<std::uint32_t>(info.data_offset));
  }
  // Sorting makes the comparison independent of the order in which the tables list the two
  // members.
  std::sort(data_offsets.begin(), data_offsets.end());
  using DynamicName = std::remove_pointer_t<decltype(ST_EPDU_IDENTIFIER_DYN::ePDU_Name)>;
  // The static form has its characters straight after the 4-byte count, giving 4. In the dynamic
  // form the offset is that of the pointer: with 8-byte pointers aligned to 8, padding after the
  // count moves it to 8.
  EXPECT_EQ(data_offsets, (std::vector<std::uint32_t>{4, offsetof(DynamicName, pucData)}));
  // Shows that the recorded 36, which is 4 + 32, is not the size of the dynamic struct, so code
  // must not derive one from the other.
  EXPECT_LT(sizeof(DynamicName), 36u);
}

TEST(LibraryOutsideReference, CutAndCorruptedMessagesFailAndFreeEverything) {
  for (const auto& [name, e] : Encodings()) {
    // Lengths run from 0 to size - 2, for a 15-byte message 0 to 13. Adding 1 on the left avoids
    // subtracting from an unsigned size, which would wrap for an empty encoding.
    for (std::size_t length = 0; length + 1 < e.bytes.size(); ++length) {
      // Starts from a non-null dummy so that a null root after a failure proves the decoder
      // cleared it.
      void* root = reinterpret_cast<void*>(0x1);
      const std::uint8_t status = DecodePerPdu(PerPduTable(), e.pdu, &root, e.bytes.data(),
                                               static_cast<std::uint32_t>(length));
      if (status == 0) {
        FreeDecodeBlocks(root);  // a prefix may still be a shorter valid message
      } else {
        EXPECT_EQ(root, nullptr) << name << " " << length;
      }
    }
  }
  // A list count past its bound: the paging record count of 16 in a 15-byte message runs out.
  std::vector<std::uint8_t> bad = Encodings().at("paging").bytes;
  // The count is sent as count - 1 in four bits, so two records give 0001. Setting the upper three
  // bits, the lowest of this octet, makes 1111, which reads as 16 records where the message
  // carries two.
  bad[0] |= 0x07;  // count bits 1..3 of the four
  void* root = nullptr;
  EXPECT_NE(
      DecodePerPdu(PerPduTable(), 2, &root, bad.data(), static_cast<std::uint32_t>(bad.size())), 0);
  EXPECT_EQ(root, nullptr);
}

}  // namespace
}  // namespace sigunpack::testing
