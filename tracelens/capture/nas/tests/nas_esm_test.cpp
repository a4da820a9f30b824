// ESM messages (TS 24.301 8.3): hand-built messages give their result, index and member bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::nas::test {
namespace {

// Feeds hand-written ESM messages, given as hex text, through the decoder and compares the outcome
// with expected values. Most of the work is data: each table row holds a message with its
// direction, result and index, plus the bytes expected at given offsets of the decoded structure,
// and one loop hands the rows to a shared checker. The offsets come from the structure types, so
// the rows check the memory layout as well as the parsing. Numbers assembled from two octets get a
// separate test that reads them as typed members.
#define AT(T, m) offsetof(T, m)

using DefaultReq = ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ;
using DedicatedReq = ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ;
using ModifyReq = ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REQ;
using PdnConnReq = ST_LTE_PDN_CONNECTIVITY_REQ;
using BackoffReject = ST_LTE_PDN_CONNECTIVITY_REJECT;
using AllocReq = ST_LTE_BEARER_RESOURCE_ALLOC_REQ;
using ModificationReq = ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ;
using InfoResponse = ST_LTE_ESM_INFO_RESPONSE;

// Default bearer request: QoS QCI 9, APN "abc", PDN address IPv4 10.0.0.1.
#define DEFAULT_REQ_MANDATORY "52 01 c1 01 09 04 03 61 62 63 05 01 0a 00 00 01"
// PCO: configuration octet 0x80, protocol 0x8021 with two octets, DNS container 0x000D.
#define PCO "27 09 80 80 21 02 aa bb 00 0d 00"

// The first brace list of a row gives offsets into the structure itself, the second gives offsets
// of pointer members whose target bytes are compared. Expected text often runs past the received
// octets: "01 09 00" for a QoS of length 1 also checks that the octet after the value stayed zero.
// Protocol and container entries go to separate lists, each filled from index 0, so in the first
// row the second entry on the wire lands in pContainerId[0]. In the row with the cleared entry,
// the PCO length 10 leaves 1 + 5 + 4 octets, so the second entry claims 5 octets of contents where
// 1 remains; the APN behind the IE must still be found.
const MessageCase kEsmCases[] = {
    {"default bearer request: LVs, rate control, then a PCO",
     DEFAULT_REQ_MANDATORY " 6e 02 12 34 " PCO,
     kDl,
     kNasDecoded,
     41,
     {{AT(DefaultReq, AdefauebcreqMsgSubMV), "52 01 c1"},
      {AT(DefaultReq, EpsQoS), "01 09 00"},
      {AT(DefaultReq, AcsPointName), "04 03 61 62 63 00"},
      {AT(DefaultReq, PdnAddress), "05 01 0a 00 00 01 00"},
      {AT(DefaultReq, ServPlmnRateControl), "6e 02"},
      {AT(DefaultReq, ProtCfgOptions), "27 09 80"},
      {AT(DefaultReq, ProtCfgOptions.pProtocoId[0]), "80 21 02"},
      {AT(DefaultReq, ProtCfgOptions.pProtocoId[1]), "00 00 00"},
      {AT(DefaultReq, ProtCfgOptions.pContainerId[0]), "00 0d 00"}},
     {{AT(DefaultReq, ProtCfgOptions.pProtocoId[0].pProtocolIdContents), "aa bb"},
      {AT(DefaultReq, ProtCfgOptions.pContainerId[0].pContainerIdContents), ""}}},
    {"default bearer request: skipped 0x32 and 0x5D, then ESM cause",
     DEFAULT_REQ_MANDATORY " 32 01 5d 01 00 58 1a",
     kDl,
     kNasDecoded,
     41,
     {{AT(DefaultReq, EsmCause), "58 1a"}}},
    {"default bearer accept",
     "52 01 c2",
     kUl,
     kNasDecoded,
     42,
     {{0, "52 01 c2"},
      {AT(ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT, ProtCfgOptions), "00 00 00"}}},
    {"default bearer reject", "52 01 c3 1a", kUl, kNasDecoded, 43, {{0, "52 01 c3 1a"}}},
    {"dedicated bearer request: TFT creating one filter",
     "62 01 c5 05 01 01 06 21 11 80 02 30 06 30 02 00 01",
     kDl,
     kNasDecoded,
     45,
     {{AT(DedicatedReq, AddctdebcrMsgSubMV), "62 01 c5 05"},
      {AT(DedicatedReq, EpsQoS), "01 01 00"},
      {AT(DedicatedReq, Tft), "06 21"},
      {AT(DedicatedReq, Tft.MsgHeader.CreateNewTft[0]), "11 80 02"},
      {AT(DedicatedReq, Tft.MsgHeader.CreateNewTft[1]), "00 00 00"},
      {AT(DedicatedReq, NegotiatedQoS), "30 02 00 01"}},
     {{AT(DedicatedReq, Tft.MsgHeader.CreateNewTft[0].pucPacketFilterContents), "30 06"}}},
    {"modify bearer request: optional TFT with parameters",
     "62 01 c9 36 05 50 01 02 aa bb 5e 02 01 02",
     kDl,
     kNasDecoded,
     49,
     {{AT(ModifyReq, Tft.ucIei), "36"},
      {AT(ModifyReq, Tft.TrafFlowAggregate), "05 50"},
      {AT(ModifyReq, Tft.TrafFlowAggregate.aParametersList[0]), "01 02"},
      {AT(ModifyReq, ApnAmbr), "5e 02 01 02"}},
     {{AT(ModifyReq, Tft.TrafFlowAggregate.aParametersList[0].pucParameterContents), "aa bb"}}},
    {"deactivate bearer request with T3396",
     "52 00 cd 24 37 01 21",
     kDl,
     kNasDecoded,
     53,
     {{0, "52 00 cd 24"}, {AT(ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ, T3396Value), "37 01 21"}}},
    {"deactivate bearer request of 3 octets",
     "52 00 cd",
     kDl,
     kNasDecoded,
     53,
     {{0, "52 00 cd 00"}}},
    {"PDN connectivity request: flag, APN, PCO of one container",
     "02 01 d0 11 d1 28 04 03 61 62 63 27 04 80 00 0d 00",
     kUl,
     kNasDecoded,
     56,
     {{AT(PdnConnReq, PdnConnectivityReqSubMV), "02 01 d0 11"},
      {AT(PdnConnReq, EsmInfoTransferFlag), "d1"},
      {AT(PdnConnReq, AcsPointName), "28 04 03 61 62 63 00"},
      {AT(PdnConnReq, ProtCfgOptions.pProtocoId[0]), "00 00 00"},
      {AT(PdnConnReq, ProtCfgOptions.pContainerId[0]), "00 0d 00"}}},
    {"PDN connectivity request with IEI 0x5D gives 22",
     "02 01 d0 11 d1 5d 01 00",
     kUl,
     kNasIeNotAllowed,
     56,
     {{AT(PdnConnReq, EsmInfoTransferFlag), "d1"}}},
    {"PDN connectivity reject with back-off timer only",
     "02 01 d1 1b 37 01 21",
     kDl,
     kNasDecoded,
     57,
     {{AT(BackoffReject, PdnConnRejMv), "02 01 d1 1b"},
      {AT(BackoffReject, BackOffTimerValue), "37 01 21"},
      {AT(BackoffReject, ProtCfgOptions), "00 00 00"},
      {AT(BackoffReject, ExtendedProtCfgOptions), "00 00 00 00 00"}}},
    {"bearer resource allocation request: TFT of length 3, QoS from octet 9",
     "02 00 d4 05 03 a2 01 02 01 09 c1",
     kUl,
     kNasDecoded,
     60,
     {{AT(AllocReq, TrafFlowAggregate), "03 a2"},
      {AT(AllocReq, TrafFlowAggregate.MsgHeader), "01 02 00"},
      {AT(AllocReq, RequiredTrafFlowQoSM), "01 09 00"},
      {AT(AllocReq, DeviceProperties), "c1"}}},
    {"bearer resource modification request: QoS, cause, table-skipped IE",
     "02 00 d6 05 02 40 00 5b 02 01 09 58 1a 5c 0a 00 c1",
     kUl,
     kNasDecoded,
     62,
     {{AT(ModificationReq, TrafFlowAggregate), "02 40"},
      {AT(ModificationReq, RequiredTrafFlowQoSO), "5b 02 01 09 00"},
      {AT(ModificationReq, EsmCause), "58 1a"},
      {AT(ModificationReq, DeviceProperties), "c1"}}},
    {"ESM information response: ePCO then APN",
     "02 01 da 7b 00 04 80 00 0d 00 28 04 03 61 62 63",
     kUl,
     kNasDecoded,
     66,
     {{AT(InfoResponse, ExtendedProtCfgOptions), "7b"},
      {AT(InfoResponse, ExtendedProtCfgOptions.pContainerId[0]), "00 0d 00"},
      {AT(InfoResponse, AcsPointName), "28 04 03 61 62 63"}}},
    {"ESM information response: a PCO entry past the IE is cleared, the walk goes on",
     "02 01 da 27 0a 80 80 21 02 aa bb c0 23 05 11 28 04 03 61 62 63",
     kUl,
     kNasDecoded,
     66,
     {{AT(InfoResponse, ProtCfgOptions.pProtocoId[0]), "80 21 02"},
      {AT(InfoResponse, ProtCfgOptions.pProtocoId[1]), "00 00 00"},
      {AT(InfoResponse, ProtCfgOptions.pContainerId[0]), "00 00 00"},
      {AT(InfoResponse, AcsPointName), "28 04 03 61 62 63"}},
     {{AT(InfoResponse, ProtCfgOptions.pProtocoId[1].pProtocolIdContents), ""}}},
    {"notification", "52 00 db 01 01", kDl, kNasDecoded, 67, {{0, "52 00 db 01 01"}}},
    {"ESM status", "52 00 e8 6f", kDl, kNasDecoded, 80, {{0, "52 00 e8 6f"}}},
    {"ESM data transport with release assistance",
     "52 00 eb 00 02 aa bb f1",
     kUl,
     kNasDecoded,
     83,
     {{AT(ST_LTE_ESM_DATA_TRANSP, UserDataContainer.usLen), "02 00"},
      {AT(ST_LTE_ESM_DATA_TRANSP, RelAssistIndication), "f1"}},
     {{AT(ST_LTE_ESM_DATA_TRANSP, UserDataContainer.pucUserDataContainerContents), "aa bb"}}},
    {"ESM data transport: an octet below 0xF0 after the container is no indication",
     "52 00 eb 00 01 aa e1",
     kUl,
     kNasDecoded,
     83,
     {{AT(ST_LTE_ESM_DATA_TRANSP, RelAssistIndication), "00"}}},
};

// A new message needs only a new row in the table. A fatal assertion inside the helper returns
// from the helper alone, so one bad row does not keep the later rows from being checked.
TEST(NasEsm, MessagesFillTheirMembers) {
  for (const MessageCase& c : kEsmCases) ExpectCase(c);
}

// The rate control value and the ePCO length are host-order numbers made from two octets,
// the first one high.
TEST(NasEsm, TwoOctetValuesAreHostOrderNumbers) {
  // The literals join at compile time, and the blanks around the middle one keep the octets apart.
  // The table row with this same message compares only "6e 02", because the bytes of the value
  // itself depend on the host's byte order: a little-endian machine stores 0x1234 as 34 12.
  const Decoded req(Hex(DEFAULT_REQ_MANDATORY " 6e 02 12 34 " PCO), kDl);
  // This has to be a fatal check: a message that fails to decode leaves no structure, and the next
  // line reads a member of it.
  ASSERT_EQ(req.result(), kNasDecoded);
  EXPECT_EQ(req.As<DefaultReq>().ServPlmnRateControl.usNotificationIndValue, 0x1234);

  // An ePCO of 258 octets: 84 protocol entries of 3 octets, then a container of 5.
  std::string epco = "02 01 da 7b 01 02 81";
  // The IE length 01 02 covers the configuration octet 81 too: 1 + 84 * 3 + 5 = 258 = 0x0102.
  // Changing the number of entries or the container contents means changing those two length
  // octets as well, or the IE no longer ends where the message does.
  for (int i = 0; i < 84; ++i) epco += " 80 21 00";
  epco += " 00 0d 02 aa bb";
  const Decoded info(Hex(epco), kUl);
  ASSERT_EQ(info.result(), kNasDecoded);
  const auto& image = info.As<InfoResponse>().ExtendedProtCfgOptions;
  // A length above 255 is chosen so that both octets matter: taking the low one alone would give
  // 2, and swapping them would give 0x0201.
  EXPECT_EQ(image.usLen, 0x0102);
  // Both values come from the configuration octet 0x81: the low three bits give 1 and the top bit
  // gives 1.
  EXPECT_EQ(image.b3CfgProtocol, 1);
  EXPECT_EQ(image.b1Ext, 1);
  // Index 82 is the last slot, so the list must be filled to its end while the 84th entry on the
  // wire finds no room. The message carries one entry more than fits to exercise that limit, which
  // shorter messages in the table never reach.
  EXPECT_EQ(image.pProtocoId[82].aucProtocolId[0], 0x80);  // 83 entries at most
}

}  // namespace
}  // namespace qn::nas::test
