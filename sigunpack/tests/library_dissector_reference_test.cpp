// The independently encoded RRC and LPP messages (tests/data/library_encodings.txt) as tshark's
// dissectors read them (tests/data/library_readings.txt, made by make_library_readings.py) and
// as the generated tables decode them: the key values agree field by field.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sigunpack/decode_blocks.h"
#include "sigunpack/generated/per_structs.h"
#include "sigunpack/per_decoder.h"
#include "sigunpack/per_module.h"
#include "sigunpack/tests/per_test_support.h"
#include "sigunpack/tests/tshark_readings.h"

namespace sigunpack::testing {
namespace {

// The file is parsed at the first call and then shared by the tests. The reference stays valid to
// the end of the program.
const TsharkReadings& TsharkReadingsOfLibrary() {
  static const TsharkReadings readings =
      ReadTsharkReadings(SIGUNPACK_TEST_DATA "/library_readings.txt");
  return readings;
}

// Readings are compared as text, so numbers, enumerated values and choice indices become plain
// decimal. The wide parameter takes any 32-bit value, signed or unsigned, without change.
std::string Num(long long value) { return std::to_string(value); }

// Bytes as tshark shows an OCTET STRING or a long BIT STRING: "aa:bb:cc".
std::string Hex(const std::uint8_t* data, std::size_t n) {
  std::string s;
  // Room for a colon, two digits and the terminator.
  char byte[4];
  for (std::size_t i = 0; i < n; ++i) {
    // The colon goes before each octet but the first, so there is none at the end, and zero octets
    // give an empty string.
    std::snprintf(byte, sizeof byte, i ? ":%02x" : "%02x", data[i]);
    s += byte;
  }
  return s;
}

// A BIT STRING of `bits` bits held as a number, shown by tshark left-aligned in whole octets.
std::string LeftAligned(std::uint32_t value, int bits) {
  // Takes 1 to 32 bits, as the buffer has four octets. Rounding up gives one octet for 4 bits and
  // four for 28.
  const int octets = (bits + 7) / 8;
  std::uint8_t data[4];
  // Moves the padding to the low end: the 4 bits 0101 become 01010000 and show as "50". With 8, 16
  // or 32 bits nothing is shifted.
  const std::uint32_t aligned = value << (8 * octets - bits);
  for (int i = 0; i < octets; ++i)
    data[i] = static_cast<std::uint8_t>(aligned >> 8 * (octets - 1 - i));
  return Hex(data, static_cast<std::size_t>(octets));
}

// One comparison: the name of a field and a function that fetches our value, in tshark's notation,
// from the decoded root. The function runs later, inside Compare, so what it captures by reference
// must live until then.
struct Expected {
  // Only the pointer is kept, so the string must outlive the entry; the tests pass literals.
  const char* field;  // tshark's field; repeated entries take its next showing
  std::function<std::string(const void* root)> ours;
};

// Decodes the encoding `name` and compares each expected field with tshark's reading of the
// message `reading`.
void Compare(const std::string& reading, const std::string& name,
             const std::vector<Expected>& expected) {
  // Read once for the whole program, since each test calls Compare at least once.
  static const auto encodings = ReadHexEncodings(SIGUNPACK_TEST_DATA "/library_encodings.txt");
  // An unknown name throws here, which fails the test.
  const HexEncoding& e = encodings.at(name);
  void* root = nullptr;
  // Asserted because each function below follows the root. The assertion leaves Compare only, and
  // the calling test goes on with its next message.
  ASSERT_EQ(DecodePerPdu(PerPduTable(), e.pdu, &root, e.bytes.data(),
                         static_cast<std::uint32_t>(e.bytes.size())),
            0)
      << name;
  ASSERT_EQ(TsharkReadingsOfLibrary().count(reading), 1u) << reading;
  const auto& shown = TsharkReadingsOfLibrary().at(reading);
  // Counts, for each field, how many of its showings have been used.
  std::map<std::string, std::size_t> next;
  for (const Expected& x : expected) {
    // Advances even if the showing turns out to be missing. The first entry for
    // lte-rrc.MBMS_SAI_r11 gets number 0 and the second number 1, so entries of one field must
    // stand in the order of the message, while different fields may be mixed freely.
    const std::size_t at = next[x.field]++;
    const auto found = shown.find(x.field);
    // Missing fields and too few showings are reported and skipped, so that the remaining fields
    // are still compared. Showings beyond those asked for are not looked at.
    if (found == shown.end() || at >= found->second.size()) {
      ADD_FAILURE() << reading << ": tshark shows no " << x.field << " #" << at;
      continue;
    }
    EXPECT_EQ(x.ours(root), found->second[at]) << reading << " " << x.field << " #" << at;
  }
  // Comes after the last comparison because the functions read the decoded blocks. The strings
  // they returned are copies.
  FreeDecodeBlocks(root);
}

template <typename Root>
const Root& As(const void* root) {
  // Nothing checks the type: Root must be the structure of the PDU that the encoding was decoded
  // as.
  return *static_cast<const Root*>(root);
}

TEST(LibraryDissectorReference, MasterInformationBlock) {
  // The explicit reference return avoids copying the structure. The reference points into the
  // decoded blocks and holds until Compare frees them. The other accessor lambdas in these tests
  // work the same way.
  auto mib = [](const void* r) -> const auto& { return As<ST_BCCH_BCH_MSG_NB>(r).message; };
  Compare("mib", "mib",
          {{"lte-rrc.systemFrameNumber_MSB_r13",
            [&](const void* r) { return LeftAligned(mib(r).systemFrameNumber_MSB_r13, 4); }},
           {"lte-rrc.hyperSFN_LSB_r13",
            [&](const void* r) { return LeftAligned(mib(r).hyperSFN_LSB_r13, 2); }},
           {"lte-rrc.schedulingInfoSIB1_r13",
            [&](const void* r) { return Num(mib(r).schedulingInfoSIB1_r13); }},
           {"lte-rrc.systemInfoValueTag_r13",
            [&](const void* r) { return Num(mib(r).systemInfoValueTag_r13); }},
           {"lte-rrc.ab_Enabled_r13", [&](const void* r) { return Num(mib(r).ab_Enabled_r13); }},
           {"lte-rrc.operationModeInfo_r13",
            [&](const void* r) { return Num(mib(r).operationModeInfo_r13.ucChoice); }},
           {"lte-rrc.rasterOffset_r13", [&](const void* r) {
              // Reads the guardband alternative without testing the choice. The entry before it
              // compares ucChoice, so a wrong alternative is reported there first.
              return Num(mib(r).operationModeInfo_r13.u.guardband_r13.rasterOffset_r13);
            }}});
}

TEST(LibraryDissectorReference, SystemInformationWithTheUtcClock) {
  // This PDU's structure reaches its nested alternatives through pointers. The path follows
  // exactly the alternatives that this message takes and would not hold for another one.
  auto list = [](const void* r) -> const auto& {
    return As<ST_BCCH_DL_SCH_MSG_NB>(r)
        .message.u.c1->u.systemInformation_r13->criticalExtensions.u.systemInformation_r13
        ->sib_TypeAndInfo_r13;
  };
  // The list count comes first, then the items in message order, since both items and both area
  // identities are repeated fields whose showings are handed out one after the other.
  Compare("si_sib15", "si_sib15",
          {{"lte-rrc.sib_TypeAndInfo_r13", [&](const void* r) { return Num(list(r).ulCnt); }},
           {"lte-rrc.sib_TypeAndInfo_r13_item",
            [&](const void* r) { return Num(list(r).pElem[0].ucChoice); }},
           {"lte-rrc.MBMS_SAI_r11",
            [&](const void* r) {
              return Num(list(r).pElem[0].u.sib15_v1430->mbms_SAI_IntraFreq_r14->pElem[0]);
            }},
           {"lte-rrc.MBMS_SAI_r11",
            [&](const void* r) {
              return Num(list(r).pElem[0].u.sib15_v1430->mbms_SAI_IntraFreq_r14->pElem[1]);
            }},
           {"lte-rrc.sib_TypeAndInfo_r13_item",
            [&](const void* r) { return Num(list(r).pElem[1].ucChoice); }},
           // tshark reads the INTEGER as a number; the tables keep its 39 bits as four octets and
           // 7 low-order bits.
           {"lte-rrc.timeInfoUTC_r11",
            [&](const void* r) {
              const std::uint8_t* b = list(r).pElem[1].u.sib16_r13->timeInfo_r11->timeInfoUTC_r11;
              // The first operand is widened to 64 bits before the shift, so an octet of 128 or
              // more cannot run into a sign bit.
              const unsigned long long high = (0ull + b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
              // Joins 32 high and 7 low bits to the 39-bit number. For the octets 0, 0, 0, 1, 5
              // this gives 1 * 128 + 5 = 133. A shift by 8, as for a full last octet, would double
              // the high part.
              return Num(static_cast<long long>(high << 7 | b[4]));
            }},
           {"lte-rrc.leapSeconds_r11", [&](const void* r) {
              return Num(list(r).pElem[1].u.sib16_r13->timeInfo_r11->leapSeconds_r11);
            }}});
}

TEST(LibraryDissectorReference, Paging) {
  // Unlike the system information above, this structure holds its parts in place, so the path has
  // no pointers to follow.
  auto paging = [](const void* r) -> const auto& {
    return As<ST_PCCH_MSG_NB>(r).message.u.c1.u.paging_r13;
  };
  // Kept in a vector because the digits are added by a loop. The two records use different
  // identities, the first an S-TMSI and the second an IMSI, and each ucChoice is compared before
  // the identity it selects is read.
  std::vector<Expected> expected = {
      {"lte-rrc.pagingRecordList_r13",
       [&](const void* r) { return Num(paging(r).pagingRecordList_r13.ulCnt); }},
      {"lte-rrc.ue_Identity_r13",
       [&](const void* r) {
         return Num(paging(r).pagingRecordList_r13.aElem[0].ue_Identity_r13.ucChoice);
       }},
      {"lte-rrc.mmec",
       [&](const void* r) {
         return LeftAligned(paging(r).pagingRecordList_r13.aElem[0].ue_Identity_r13.u.s_TMSI.mmec,
                            8);
       }},
      {"lte-rrc.m_TMSI",
       [&](const void* r) {
         // All 32 bits are used, so nothing is shifted and the four octets show the number from
         // its highest octet down.
         return LeftAligned(paging(r).pagingRecordList_r13.aElem[0].ue_Identity_r13.u.s_TMSI.m_TMSI,
                            32);
       }},
      {"lte-rrc.ue_Identity_r13",
       [&](const void* r) {
         return Num(paging(r).pagingRecordList_r13.aElem[1].ue_Identity_r13.ucChoice);
       }},
      {"lte-rrc.imsi",
       [&](const void* r) {
         // For the list itself tshark shows the number of digits, which is compared with the
         // count. The digits follow below.
         return Num(paging(r).pagingRecordList_r13.aElem[1].ue_Identity_r13.u.imsi.ulCnt);
       }},
  };
  // Each digit is an entry of its own and takes the next showing of the same field. If tshark had
  // fewer than 15, Compare would report each one missing.
  for (int i = 0; i < 15; ++i)
    expected.push_back(
        {"lte-rrc.IMSI_Digit", [&, i](const void* r) {
           // The index is captured by value: the function runs after the loop has ended. The
           // accessor is captured by reference and lives as long as the test.
           return Num(paging(r).pagingRecordList_r13.aElem[1].ue_Identity_r13.u.imsi.aElem[i]);
         }});
  Compare("paging", "paging", expected);
}

TEST(LibraryDissectorReference, ConnectionSetupReleaseAndRequest) {
  // Returns the inner choice and not the message, so that one accessor serves both the choice
  // index and the contents of the setup.
  auto setup = [](const void* r) -> const auto& { return As<ST_DL_CCCH_MSG_NB>(r).message.u.c1; };
  Compare(
      "connection_setup", "connection_setup",
      {{"lte-rrc.c1", [&](const void* r) { return Num(setup(r).ucChoice); }},
       {"lte-rrc.rrc_TransactionIdentifier",
        [&](const void* r) {
          return Num(setup(r).u.rrcConnectionSetup_r13.rrc_TransactionIdentifier);
        }},
       {"lte-rrc.mac_MainConfig_r13",
        [&](const void* r) {
          // Only the choice is compared here, not what lies inside the chosen alternative.
          return Num(setup(r)
                         .u.rrcConnectionSetup_r13.criticalExtensions.u.c1.u.rrcConnectionSetup_r13
                         .radioResourceConfigDedicated_r13.mac_MainConfig_r13.ucChoice);
        }},
       {"lte-rrc.lateNonCriticalExtension", [&](const void* r) {
          const auto& late = setup(r)
                                 .u.rrcConnectionSetup_r13.criticalExtensions.u.c1.u
                                 .rrcConnectionSetup_r13.lateNonCriticalExtension;
          // An octet string without a fixed size is a pointer with a count, so the count decides
          // how much is shown.
          return Hex(late.pucData, late.ulCnt);
        }}});
  auto release = [](const void* r) -> const auto& { return As<ST_DL_DCCH_MSG_NB>(r).message.u.c1; };
  // Uses the accessor above and adds the rest of the path to the message's own fields. The
  // transaction identifier lies outside them and is read through the shorter one.
  auto release_ies = [&](const void* r) -> const auto& {
    return release(r).u.rrcConnectionRelease_r13.criticalExtensions.u.c1.u.rrcConnectionRelease_r13;
  };
  // The resume identity has 40 bits, more than a number here can hold. It is kept as five octets
  // and shown by Hex, where shorter bit strings go through LeftAligned.
  Compare("connection_release", "connection_release",
          {{"lte-rrc.c1", [&](const void* r) { return Num(release(r).ucChoice); }},
           {"lte-rrc.rrc_TransactionIdentifier",
            [&](const void* r) {
              return Num(release(r).u.rrcConnectionRelease_r13.rrc_TransactionIdentifier);
            }},
           {"lte-rrc.releaseCause_r13",
            [&](const void* r) { return Num(release_ies(r).releaseCause_r13); }},
           {"lte-rrc.resumeIdentity_r13",
            [&](const void* r) { return Hex(release_ies(r).resumeIdentity_r13, 5); }},
           {"lte-rrc.extendedWaitTime_r13",
            [&](const void* r) { return Num(release_ies(r).extendedWaitTime_r13); }}});
  // The path is shorter than for the setup and the release: the request's fields lie directly
  // under criticalExtensions, without an inner choice.
  auto request = [](const void* r) -> const auto& {
    return As<ST_UL_CCCH_MSG_NB>(r)
        .message.u.c1.u.rrcConnectionRequest_r13.criticalExtensions.u.rrcConnectionRequest_r13;
  };
  // As with the resume identity, the 40-bit random value is compared as five octets. It is read
  // from one alternative of the identity, whose choice is compared in the entry before.
  Compare(
      "connection_request", "connection_request",
      {{"lte-rrc.ue_Identity_r13",
        [&](const void* r) { return Num(request(r).ue_Identity_r13.ucChoice); }},
       {"lte-rrc.randomValue",
        [&](const void* r) { return Hex(request(r).ue_Identity_r13.u.randomValue, 5); }},
       {"lte-rrc.establishmentCause_r13",
        [&](const void* r) { return Num(request(r).establishmentCause_r13); }},
       {"lte-rrc.earlyContentionResolution_r14",
        [&](const void* r) { return Num(request(r).earlyContentionResolution_r14); }},
       {"lte-rrc.cqi_NPDCCH_r14", [&](const void* r) { return Num(request(r).cqi_NPDCCH_r14); }}});
}

TEST(LibraryDissectorReference, CapabilitiesAndTheirContainer) {
  // Covers the part that the capability fields and the container have in common. The container
  // lies one level deeper, in nonCriticalExtension.
  auto ies = [](const void* r) -> const auto& {
    return As<ST_UL_DCCH_MSG_NB>(r)
        .message.u.c1.u.ueCapabilityInformation_r13.criticalExtensions.u
        .ueCapabilityInformation_r13;
  };
  Compare(
      "capability_information", "capability_information",
      {{"lte-rrc.accessStratumRelease_r13",
        [&](const void* r) { return Num(ies(r).ue_Capability_r13.accessStratumRelease_r13); }},
       {"lte-rrc.band_r13",
        [&](const void* r) {
          // Two entries for the same field take the bands in list order, element 0 against the
          // first showing and element 1 against the second.
          return Num(
              ies(r).ue_Capability_r13.rf_Parameters_r13.supportedBandList_r13.aElem[0].band_r13);
        }},
       {"lte-rrc.band_r13",
        [&](const void* r) {
          return Num(
              ies(r).ue_Capability_r13.rf_Parameters_r13.supportedBandList_r13.aElem[1].band_r13);
        }},
       {"lte-rrc.ue_Capability_ContainerExt_r14", [&](const void* r) {
          // At this level the container is an opaque octet string. Its raw octets are compared
          // here, its contents in the next call.
          const auto& c = ies(r).nonCriticalExtension.ue_Capability_ContainerExt_r14;
          return Hex(c.pucData, c.ulCnt);
        }}});
  // tshark reads the container's UE-Capability-NB-Ext-r14-IEs inside PDU 6; the same bytes
  // decode on PDU 8.
  auto ext = [](const void* r) -> const auto& { return As<UE_Capability_NB_Ext_r14_IEs>(r); };
  // The one call whose two names differ: the reading is that of the outer message, while the
  // encoding is the container alone. A field must therefore not occur earlier in the outer
  // message, or its first showing would be the wrong one.
  Compare(
      "capability_information", "capability_extension",
      {{"lte-rrc.ue_Category_NB_r14",
        [&](const void* r) { return Num(ext(r).ue_Category_NB_r14); }},
       {"lte-rrc.powerClassNB_14dBm_r14",
        [&](const void* r) { return Num(ext(r).rf_Parameters_v1430.powerClassNB_14dBm_r14); }},
       {"lte-rrc.interferenceRandomisation_r14",
        [&](const void* r) {
          return Num(
              ext(r).nonCriticalExtension.phyLayerParameters_v1440.interferenceRandomisation_r14);
        }},
       {"lte-rrc.lateNonCriticalExtension", [&](const void* r) {
          // The late extension sits two extension levels down, below the one that holds the
          // physical layer parameters.
          const auto& late =
              ext(r).nonCriticalExtension.nonCriticalExtension.lateNonCriticalExtension;
          return Hex(late.pucData, late.ulCnt);
        }}});
}

TEST(LibraryDissectorReference, ScptmConfiguration) {
  // Goes straight to the first session of the list, so the message must contain at least one. The
  // list count is not compared.
  auto info = [](const void* r) -> const auto& {
    return As<ST_SC_MCCH_MSG_NB>(r)
        .message.u.c1->u.scptmConfiguration_r14->sc_mtch_InfoList_r14.pElem[0];
  };
  Compare(
      "scptm_configuration", "scptm_configuration",
      {{"lte-rrc.dl_CarrierIndex_r14",
        [&](const void* r) {
          return Num(info(r).sc_mtch_CarrierConfig_r14.u.dl_CarrierIndex_r14);
        }},
       {"lte-rrc.plmn_Index_r9",
        [&](const void* r) {
          // The alternative is read without a check of its choice; the value compared is the
          // index, not a spelled-out network identity.
          return Num(info(r).mbmsSessionInfo_r14.tmgi_r13.plmn_Id_r9.u.plmn_Index_r9);
        }},
       {"lte-rrc.serviceId_r9",
        [&](const void* r) { return Hex(info(r).mbmsSessionInfo_r14.tmgi_r13.serviceId_r9, 3); }},
       {"lte-rrc.sessionId_r13",
        [&](const void* r) { return Hex(*info(r).mbmsSessionInfo_r14.sessionId_r13, 1); }},
       {"lte-rrc.g_RNTI_r14", [&](const void* r) { return LeftAligned(info(r).g_RNTI_r14, 16); }},
       {"lte-rrc.npdcch_NumRepetitions_SC_MTCH_r14",
        [&](const void* r) { return Num(info(r).npdcch_NumRepetitions_SC_MTCH_r14); }},
       {"lte-rrc.npdcch_Offset_SC_MTCH_r14",
        [&](const void* r) { return Num(info(r).npdcch_Offset_SC_MTCH_r14); }}});
}

TEST(LibraryDissectorReference, LppRequestCapabilities) {
  // Both messages share the same checks except for two fields, which are added for the first one
  // only.
  for (const char* name : {"request_capabilities", "request_capabilities_rel13"}) {
    auto lpp = [](const void* r) -> const auto& { return As<ST_LPP_MSG>(r); };
    std::vector<Expected> expected = {
        {"lpp.endTransaction", [&](const void* r) { return Num(lpp(r).endTransaction); }},
        {"lpp.c1", [&](const void* r) { return Num(lpp(r).lpp_MessageBody.u.c1.ucChoice); }}};
    // Compare reports any field that tshark does not show, so the two numbers are asked of this
    // message alone. The name is made a std::string because comparing two char pointers would
    // compare addresses.
    if (std::string(name) == "request_capabilities") {
      expected.push_back({"lpp.transactionNumber", [&](const void* r) {
                            return Num(lpp(r).transactionID.transactionNumber);
                          }});
      expected.push_back(
          {"lpp.sequenceNumber", [&](const void* r) { return Num(lpp(r).sequenceNumber); }});
    }
    Compare(name, name, expected);
  }
}

TEST(LibraryDissectorReference, LppProvideLocationInformation) {
  for (const char* name : {"provide_location", "provide_location_gnss"}) {
    // Follows the pointers of the dynamic LPP structure down to the measurements. Both messages
    // must carry this whole chain, because no step is tested for null.
    auto measured = [](const void* r) -> const auto& {
      return *As<ST_LPP_MSG_DYN>(r)
                  .lpp_MessageBody->u.c1->u.provideLocationInformation->criticalExtensions.u.c1->u
                  .provideLocationInformation_r9->ecid_ProvideLocationInformation
                  ->ecid_SignalMeasurementInformation;
    };
    // The primary cell has to come before the neighbours: physCellId and arfcnEUTRA occur in both,
    // and the first showing belongs to the primary cell.
    std::vector<Expected> expected = {
        {"lpp.c1",
         [](const void* r) { return Num(As<ST_LPP_MSG_DYN>(r).lpp_MessageBody->u.c1->ucChoice); }},
        {"lpp.physCellId",
         [&](const void* r) { return Num(measured(r).primaryCellMeasuredResults->physCellId); }},
        {"lpp.arfcnEUTRA",
         [&](const void* r) { return Num(measured(r).primaryCellMeasuredResults->arfcnEUTRA); }},
        {"lpp.rsrp_Result",
         [&](const void* r) { return Num(measured(r).primaryCellMeasuredResults->rsrp_Result); }},
        {"lpp.measuredResultsList",
         [&](const void* r) { return Num(measured(r).measuredResultsList.ulCnt); }},
    };
    // Showings 1 and 2 of the two repeated fields are list elements 0 and 1, as the primary cell
    // has used showing 0.
    for (int i = 0; i < 2; ++i) {
      expected.push_back({"lpp.physCellId", [&, i](const void* r) {
                            return Num(measured(r).measuredResultsList.pElem[i].physCellId);
                          }});
      expected.push_back({"lpp.arfcnEUTRA", [&, i](const void* r) {
                            return Num(measured(r).measuredResultsList.pElem[i].arfcnEUTRA);
                          }});
    }
    // No earlier entry uses this field, so its first showing is compared with the first cell of
    // the list.
    expected.push_back({"lpp.rsrq_Result", [&](const void* r) {
                          return Num(measured(r).measuredResultsList.pElem[0].rsrq_Result);
                        }});
    Compare(name, name, expected);
  }
}

TEST(LibraryDissectorReference, LppAssistanceRequestWithNamedEpdus) {
  // This accessor stops where the cell and the ePDUs part ways; the two below start from it.
  auto ies = [](const void* r) -> const auto& {
    return *As<ST_LPP_MSG_DYN>(r)
                .lpp_MessageBody->u.c1->u.requestAssistanceData->criticalExtensions.u.c1->u
                .requestAssistanceData_r9;
  };
  auto cell = [&](const void* r) -> const auto& {
    return *ies(r).commonIEsRequestAssistanceData->primaryCellID;
  };
  // Takes the position as a second argument, since the message has two ePDUs and both are
  // compared.
  auto epdu = [&](const void* r, int i) -> const auto& {
    return ies(r).epdu_RequestAssistanceData->pElem[i];
  };
  // The cell identity has 28 bits and is padded by four zero bits at its end: 0x1234567 shows as
  // "12:34:56:70". The number of mnc digits is compared as well, because unlike the mcc that list
  // is held by pointer and count.
  std::vector<Expected> expected = {
      {"lpp.sequenceNumber",
       [](const void* r) { return Num(As<ST_LPP_MSG_DYN>(r).sequenceNumber); }},
      {"lpp.mnc", [&](const void* r) { return Num(cell(r).mnc.ulCnt); }},
      {"lpp.cellidentity", [&](const void* r) { return LeftAligned(cell(r).cellidentity, 28); }},
      {"lpp.epdu_RequestAssistanceData",
       [&](const void* r) { return Num(ies(r).epdu_RequestAssistanceData->ulCnt); }},
      {"lpp.ePDU_ID", [&](const void* r) { return Num(epdu(r, 0).ePDU_Identifier.ePDU_ID); }},
      {"lpp.ePDU_Name",
       [&](const void* r) {
         // Only the first ePDU's name is followed through its pointer. For the second one the
         // identifier alone is compared.
         const auto& name = *epdu(r, 0).ePDU_Identifier.ePDU_Name;
         // Built from pointer and count, so no terminator is needed behind the name.
         return std::string(reinterpret_cast<const char*>(name.pucData), name.ulCnt);
       }},
      {"lpp.ePDU_Body",
       [&](const void* r) {
         return Hex(epdu(r, 0).ePDU_Body.pucData, epdu(r, 0).ePDU_Body.ulCnt);
       }},
      {"lpp.ePDU_ID", [&](const void* r) { return Num(epdu(r, 1).ePDU_Identifier.ePDU_ID); }},
  };
  // The digits are added after the other fields although they come earlier in the message.
  // Showings are counted per field, so only the order within mcc_item and within mnc_item matters.
  for (int i = 0; i < 3; ++i)
    expected.push_back(
        {"lpp.mcc_item", [&, i](const void* r) { return Num(cell(r).mcc.aElem[i]); }});
  // Two digits are read, which relies on this message having a two-digit mnc. The count entry
  // above reports a different length.
  for (int i = 0; i < 2; ++i)
    expected.push_back(
        {"lpp.mnc_item", [&, i](const void* r) { return Num(cell(r).mnc.pElem[i]); }});
  Compare("request_assistance_epdu", "request_assistance_epdu", expected);
}

}  // namespace
}  // namespace sigunpack::testing
