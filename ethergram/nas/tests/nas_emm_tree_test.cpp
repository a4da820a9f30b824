// EMM message trees end to end: octets through the NAS codec, the structure through the library
// as the viewer links it, the tree compared whole with golden text written from the octets.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/ethergram.h"
#include "ethergram/core/tests/air_struct_tree_text.h"
#include "ethergram/nas/tests/nas_tree_test_support.h"
#include "tracelens/capture/nas/nas_structs.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram {
namespace {

using nas::test::DecodedRoot;
using qn::ethergram::testing::TreeText;
using qn::nas::test::Decoded;
using qn::nas::test::Hex;

// Every optional element the structure keeps: additional GUTI, last visited TAI, the four
// one-octet elements, T3324, T3412 extended and the extended DRX parameters.
constexpr char kAttachRequestFull[] =
    "07 41 71 08 29 26 00 10 32 54 76 98 07 e0 e0 00 00 00 1c 0b 00 04 02 01 d0 11"
    " 50 0b f6 64 f0 10 80 01 02 c0 01 02 03 52 64 f0 10 00 01 f3 d1 e1 c1"
    " 6a 01 21 5e 01 81 6e 01 05";

// Each leaf can be traced to the octets above. 0x71 splits into attach type 1 (low three bits), a
// zero spare bit and key set 7; 0x29 into identity type 1, odd flag 1 and first digit 2. The other
// identity octets stay packed, so 0x26 shows as 38. This case runs under kReleaseMaster, so the
// capability ends with b1V2xPC5, b1RestrictEC and b1CPBackoff, which the Release 13 trees below
// lack. The last capability octet, 0x0b (binary 1011), sets bits 0, 1 and 3: MultipleDRB, V2xPC5
// and CPBackoff.
constexpr char kAttachRequestFullTree[] = R"(ST_LTE_ATTACH_REQ
  ST_LTE_ATTACH_REQ_MV AttachReqMV
    ST_LTE_MSG_HEADER MsgHeader
      UINT8 b4ProtDiscriminator = "7"
      UINT8 b4SecurHeadType = "0"
      UINT8 ucMsgType = "65"
    UINT8 b3EpsAttachType = "1"
    UINT8 b1Spare = "0"
    UINT8 b3NasKeySetIdentifier = "7"
  ST_EPS_MOBILE_IDENTITY_LV EpsMobileIdentity
    ST_LTE_EPS_MOBILE_ID_IMSI_LV Imsi
      UINT8 ucLen = "8"
      UINT8 b3TypeOfId = "1"
      UINT8 b1OddEvenIndic = "1"
      UINT8 b4D1 = "2"
      UINT8[7] aucDigit
        UINT8 [0] = "38"
        UINT8 [1] = "0"
        UINT8 [2] = "16"
        UINT8 [3] = "50"
        UINT8 [4] = "84"
        UINT8 [5] = "118"
        UINT8 [6] = "152"
  ST_UE_NW_CAPAB_IE_LV UeNetworkCapability
    UINT8 ucLen = "7"
    ST_UE_SECUR_CAPAB_IE_EEA Eea
      UINT8 b1Eea7 = "0"
      UINT8 b1Eea6 = "0"
      UINT8 b1Eea5 = "0"
      UINT8 b1Eea4 = "0"
      UINT8 b1Eea3 = "0"
      UINT8 b1Eea2 = "1"
      UINT8 b1Eea1 = "1"
      UINT8 b1Eea0 = "1"
    ST_UE_SECUR_CAPAB_IE_EIA Eia
      UINT8 b1Eia7 = "0"
      UINT8 b1Eia6 = "0"
      UINT8 b1Eia5 = "0"
      UINT8 b1Eia4 = "0"
      UINT8 b1Eia3 = "0"
      UINT8 b1Eia2 = "1"
      UINT8 b1Eia1 = "1"
      UINT8 b1Eia0 = "1"
    ST_UE_SECUR_CAPAB_IE_UEA Uea
      UINT8 b1Uea7 = "0"
      UINT8 b1Uea6 = "0"
      UINT8 b1Uea5 = "0"
      UINT8 b1Uea4 = "0"
      UINT8 b1Uea3 = "0"
      UINT8 b1Uea2 = "0"
      UINT8 b1Uea1 = "0"
      UINT8 b1Uea0 = "0"
    UINT8 b1Uia7 = "0"
    UINT8 b1Uia6 = "0"
    UINT8 b1Uia5 = "0"
    UINT8 b1Uia4 = "0"
    UINT8 b1Uia3 = "0"
    UINT8 b1Uia2 = "0"
    UINT8 b1Uia1 = "0"
    UINT8 b1Ucs2 = "0"
    UINT8 b1Nf = "0"
    UINT8 b1Srvcc1x = "0"
    UINT8 b1Lcs = "0"
    UINT8 b1Lpp = "0"
    UINT8 b1AccCsfb = "0"
    UINT8 b1H245Ash = "0"
    UINT8 b1ProSe = "0"
    UINT8 b1ProSedd = "0"
    UINT8 b1ProSedc = "0"
    UINT8 b1ProseRelay = "0"
    UINT8 b1CpcIot = "1"
    UINT8 b1UpcIot = "1"
    UINT8 b1S1Udata = "1"
    UINT8 b1ErwoPdn = "0"
    UINT8 b1HccpcIot = "0"
    UINT8 b1Epco = "0"
    UINT8 b1MultipleDRB = "1"
    UINT8 b1V2xPC5 = "1"
    UINT8 b1RestrictEC = "0"
    UINT8 b1CPBackoff = "1"
  ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer
    UINT16 usLen = "4"
    UINT8* pucEsmMessageContainerContents = "02 01 d0 11 "
  ST_LTE_EPS_MOBILE_ID_GUTI_TLV AddGuti
    UINT8 ucIei = "80"
    UINT8 ucLen = "11"
    UINT8 b3TypeOfIdentity = "6"
    UINT8 b1OddEvenIndication = "0"
    UINT8 b4AllOne = "15"
    UINT8 b4MccDigit1 = "4"
    UINT8 b4MccDigit2 = "6"
    UINT8 b4MccDigit3 = "0"
    UINT8 b4MncDigit3 = "15"
    UINT8 b4MncDigit1 = "0"
    UINT8 b4MncDigit2 = "1"
    UINT8[2] aucDigit
      UINT8 [0] = "128"
      UINT8 [1] = "1"
    UINT8 ucMmeCode = "2"
    UINT8[4] aucMTmsi
      UINT8 [0] = "192"
      UINT8 [1] = "1"
      UINT8 [2] = "2"
      UINT8 [3] = "3"
  ST_TRACKING_AREA_IDENTITY_IE LastVisitedRegisteredTai
    UINT8 ucIei = "82"
    UINT8 b4MccD1 = "4"
    UINT8 b4MccD2 = "6"
    UINT8 b4MccD3 = "0"
    UINT8 b4MncD3 = "15"
    UINT8 b4MncD1 = "0"
    UINT8 b4MncD2 = "1"
    UINT8[2] aucTac
      UINT8 [0] = "0"
      UINT8 [1] = "1"
  ST_ADD_UPDATE_TYPE_IE AddUpdateType
    UINT8 b1Autv = "1"
    UINT8 b1Saf = "1"
    UINT8 b2PNBCIoT = "0"
    UINT8 b4Iei = "15"
  ST_DEVICE_PROPERTIES_IE DeviceProperties
    UINT8 b1LowPriority = "1"
    UINT8 b4Iei = "13"
  ST_GUTI_TYPE_IE OldGutiType
    UINT8 b1GutiType = "1"
    UINT8 b4Iei = "14"
  ST_MS_NW_FEATURE_SUPPT_IE MsNwFeatureSuppt
    UINT8 b1ExtPidiTimers = "1"
    UINT8 b4Iei = "12"
  ST_GPRS_TIMER2_IE T3324Value
    UINT8 ucIei = "106"
    UINT8 ucLen = "1"
    UINT8 b5TimerValue = "1"
    UINT8 b3Unit = "1"
  ST_GPRS_TIMER3_IE T3412ExtendedValue
    UINT8 ucIei = "94"
    UINT8 ucLen = "1"
    UINT8 b5TimerValue = "1"
    UINT8 b3Unit = "4"
  ST_EXTENDED_DRX_PARAMS_IE ExtendedDrxParams
    UINT8 ucIei = "110"
    UINT8 ucLen = "1"
    UINT8 b4EdrxValue = "5"
    UINT8 b4PagingTimeWin = "0"
)";

// Mandatory elements only: a GUTI identity, a two-octet capability and an empty container.
constexpr char kAttachRequestMinimal[] =
    "07 41 02 0b f6 64 f0 10 80 01 02 c0 01 02 03 02 e0 e0 00 00";

// The message stops after its container, yet each optional element still has its branch, with
// every leaf 0; a ucIei or b4Iei of 0 is how the tree shows an element that was not carried.
// Identity octet 0xf6 has type 6 in its low three bits, which picks the Guti form where the full
// request shows Imsi. The capability has length 2, so only Eea and Eia take values from octets
// (0xe0 sets algorithms 0, 1 and 2) and the remaining bits read 0.
constexpr char kAttachRequestMinimalTree[] = R"(ST_LTE_ATTACH_REQ
  ST_LTE_ATTACH_REQ_MV AttachReqMV
    ST_LTE_MSG_HEADER MsgHeader
      UINT8 b4ProtDiscriminator = "7"
      UINT8 b4SecurHeadType = "0"
      UINT8 ucMsgType = "65"
    UINT8 b3EpsAttachType = "2"
    UINT8 b1Spare = "0"
    UINT8 b3NasKeySetIdentifier = "0"
  ST_EPS_MOBILE_IDENTITY_LV EpsMobileIdentity
    ST_LTE_EPS_MOBILE_ID_GUTI_LV Guti
      UINT8 ucLen = "11"
      UINT8 b3TypeOfId = "6"
      UINT8 b1OddEvenIndic = "0"
      UINT8 b4Const = "15"
      UINT8 b4MccD1 = "4"
      UINT8 b4MccD2 = "6"
      UINT8 b4MccD3 = "0"
      UINT8 b4MncD3 = "15"
      UINT8 b4MncD1 = "0"
      UINT8 b4MncD2 = "1"
      UINT8 ucMmeGroupId[2]
        UINT8 [0] = "128"
        UINT8 [1] = "1"
      UINT8 ucMmeCode = "2"
      UINT8[4] aucMTmsi
        UINT8 [0] = "192"
        UINT8 [1] = "1"
        UINT8 [2] = "2"
        UINT8 [3] = "3"
  ST_UE_NW_CAPAB_IE_LV UeNetworkCapability
    UINT8 ucLen = "2"
    ST_UE_SECUR_CAPAB_IE_EEA Eea
      UINT8 b1Eea7 = "0"
      UINT8 b1Eea6 = "0"
      UINT8 b1Eea5 = "0"
      UINT8 b1Eea4 = "0"
      UINT8 b1Eea3 = "0"
      UINT8 b1Eea2 = "1"
      UINT8 b1Eea1 = "1"
      UINT8 b1Eea0 = "1"
    ST_UE_SECUR_CAPAB_IE_EIA Eia
      UINT8 b1Eia7 = "0"
      UINT8 b1Eia6 = "0"
      UINT8 b1Eia5 = "0"
      UINT8 b1Eia4 = "0"
      UINT8 b1Eia3 = "0"
      UINT8 b1Eia2 = "1"
      UINT8 b1Eia1 = "1"
      UINT8 b1Eia0 = "1"
    ST_UE_SECUR_CAPAB_IE_UEA Uea
      UINT8 b1Uea7 = "0"
      UINT8 b1Uea6 = "0"
      UINT8 b1Uea5 = "0"
      UINT8 b1Uea4 = "0"
      UINT8 b1Uea3 = "0"
      UINT8 b1Uea2 = "0"
      UINT8 b1Uea1 = "0"
      UINT8 b1Uea0 = "0"
    UINT8 b1Uia7 = "0"
    UINT8 b1Uia6 = "0"
    UINT8 b1Uia5 = "0"
    UINT8 b1Uia4 = "0"
    UINT8 b1Uia3 = "0"
    UINT8 b1Uia2 = "0"
    UINT8 b1Uia1 = "0"
    UINT8 b1Ucs2 = "0"
    UINT8 b1Nf = "0"
    UINT8 b1Srvcc1x = "0"
    UINT8 b1Lcs = "0"
    UINT8 b1Lpp = "0"
    UINT8 b1AccCsfb = "0"
    UINT8 b1H245Ash = "0"
    UINT8 b1ProSe = "0"
    UINT8 b1ProSedd = "0"
    UINT8 b1ProSedc = "0"
    UINT8 b1ProseRelay = "0"
    UINT8 b1CpcIot = "0"
    UINT8 b1UpcIot = "0"
    UINT8 b1S1Udata = "0"
    UINT8 b1ErwoPdn = "0"
    UINT8 b1HccpcIot = "0"
    UINT8 b1Epco = "0"
    UINT8 b1MultipleDRB = "0"
  ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer
    UINT16 usLen = "0"
    UINT8* pucEsmMessageContainerContents = ""
  ST_LTE_EPS_MOBILE_ID_GUTI_TLV AddGuti
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8 b3TypeOfIdentity = "0"
    UINT8 b1OddEvenIndication = "0"
    UINT8 b4AllOne = "0"
    UINT8 b4MccDigit1 = "0"
    UINT8 b4MccDigit2 = "0"
    UINT8 b4MccDigit3 = "0"
    UINT8 b4MncDigit3 = "0"
    UINT8 b4MncDigit1 = "0"
    UINT8 b4MncDigit2 = "0"
    UINT8[2] aucDigit
      UINT8 [0] = "0"
      UINT8 [1] = "0"
    UINT8 ucMmeCode = "0"
    UINT8[4] aucMTmsi
      UINT8 [0] = "0"
      UINT8 [1] = "0"
      UINT8 [2] = "0"
      UINT8 [3] = "0"
  ST_TRACKING_AREA_IDENTITY_IE LastVisitedRegisteredTai
    UINT8 ucIei = "0"
    UINT8 b4MccD1 = "0"
    UINT8 b4MccD2 = "0"
    UINT8 b4MccD3 = "0"
    UINT8 b4MncD3 = "0"
    UINT8 b4MncD1 = "0"
    UINT8 b4MncD2 = "0"
    UINT8[2] aucTac
      UINT8 [0] = "0"
      UINT8 [1] = "0"
  ST_ADD_UPDATE_TYPE_IE AddUpdateType
    UINT8 b1Autv = "0"
    UINT8 b1Saf = "0"
    UINT8 b2PNBCIoT = "0"
    UINT8 b4Iei = "0"
  ST_DEVICE_PROPERTIES_IE DeviceProperties
    UINT8 b1LowPriority = "0"
    UINT8 b4Iei = "0"
  ST_GUTI_TYPE_IE OldGutiType
    UINT8 b1GutiType = "0"
    UINT8 b4Iei = "0"
  ST_MS_NW_FEATURE_SUPPT_IE MsNwFeatureSuppt
    UINT8 b1ExtPidiTimers = "0"
    UINT8 b4Iei = "0"
  ST_GPRS_TIMER2_IE T3324Value
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8 b5TimerValue = "0"
    UINT8 b3Unit = "0"
  ST_GPRS_TIMER3_IE T3412ExtendedValue
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8 b5TimerValue = "0"
    UINT8 b3Unit = "0"
  ST_EXTENDED_DRX_PARAMS_IE ExtendedDrxParams
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8 b4EdrxValue = "0"
    UINT8 b4PagingTimeWin = "0"
)";

// Every element the decoder keeps for the request but the additional GUTI and the old location
// area identification, which it does not fill.
constexpr char kTauRequestFull[] =
    "07 48 01 0b f6 64 f0 10 80 01 02 c0 01 02 03 b2 55 11 22 33 44 58 02 e0 e0"
    " 52 64 f0 10 00 01 57 02 20 00 f1 e1 d1 c1 6a 01 21 5e 01 81 6e 01 05";

// Branches follow the member order of the structure, and the two elements the decoder leaves
// unfilled, AddGuti and OldLocationAreaIdentification, keep their places as zeros. One-octet
// elements carry their identifier in the high half: 0xb2 gives b4Iei 11 and key set 2. In the
// bearer status 57 02 20 00 the first value octet covers Ebi0 to Ebi7 from its lowest bit up, so
// 0x20 sets Ebi5 alone. The capability is nested one level deeper than in the attach request
// because here it has an identifier of its own.
constexpr char kTauRequestFullTree[] = R"(ST_LTE_TRACKING_AREA_UPDATE_REQ
  ST_LTE_TRACKING_AREA_UPDATE_SUB_MV TaurMsgSubMV
    ST_LTE_MSG_HEADER MsgHeader
      UINT8 b4ProtDiscriminator = "7"
      UINT8 b4SecurHeadType = "0"
      UINT8 ucMsgType = "72"
    UINT8 b3EpsUpdateType = "1"
    UINT8 b1ActFlag = "0"
    UINT8 b3NasKeySetIdentifier = "0"
    UINT8 b1Tsc = "0"
  ST_LTE_EPS_MOBILE_ID_GUTI_LV OldGuti
    UINT8 ucLen = "11"
    UINT8 b3TypeOfId = "6"
    UINT8 b1OddEvenIndic = "0"
    UINT8 b4Const = "15"
    UINT8 b4MccD1 = "4"
    UINT8 b4MccD2 = "6"
    UINT8 b4MccD3 = "0"
    UINT8 b4MncD3 = "15"
    UINT8 b4MncD1 = "0"
    UINT8 b4MncD2 = "1"
    UINT8 ucMmeGroupId[2]
      UINT8 [0] = "128"
      UINT8 [1] = "1"
    UINT8 ucMmeCode = "2"
    UINT8[4] aucMTmsi
      UINT8 [0] = "192"
      UINT8 [1] = "1"
      UINT8 [2] = "2"
      UINT8 [3] = "3"
  ST_NAS_KEY_SET_IDENTIFIER_IE NonCurrtNativeNasKeySetIdentifier
    UINT8 b3NasKeySetIdentifier = "2"
    UINT8 b1Tsc = "0"
    UINT8 b4Iei = "11"
  ST_LTE_EPS_MOBILE_ID_GUTI_TLV AddGuti
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8 b3TypeOfIdentity = "0"
    UINT8 b1OddEvenIndication = "0"
    UINT8 b4AllOne = "0"
    UINT8 b4MccDigit1 = "0"
    UINT8 b4MccDigit2 = "0"
    UINT8 b4MccDigit3 = "0"
    UINT8 b4MncDigit3 = "0"
    UINT8 b4MncDigit1 = "0"
    UINT8 b4MncDigit2 = "0"
    UINT8[2] aucDigit
      UINT8 [0] = "0"
      UINT8 [1] = "0"
    UINT8 ucMmeCode = "0"
    UINT8[4] aucMTmsi
      UINT8 [0] = "0"
      UINT8 [1] = "0"
      UINT8 [2] = "0"
      UINT8 [3] = "0"
  ST_NONCE_IE NonceMme
    UINT8 ucIei = "85"
    UINT8[4] aucNonceValue
      UINT8 [0] = "17"
      UINT8 [1] = "34"
      UINT8 [2] = "51"
      UINT8 [3] = "68"
  ST_UE_NW_CAPAB_IE UeNwCapab
    UINT8 ucIei = "88"
    ST_UE_NW_CAPAB_IE_LV UeNetworkCapability
      UINT8 ucLen = "2"
      ST_UE_SECUR_CAPAB_IE_EEA Eea
        UINT8 b1Eea7 = "0"
        UINT8 b1Eea6 = "0"
        UINT8 b1Eea5 = "0"
        UINT8 b1Eea4 = "0"
        UINT8 b1Eea3 = "0"
        UINT8 b1Eea2 = "1"
        UINT8 b1Eea1 = "1"
        UINT8 b1Eea0 = "1"
      ST_UE_SECUR_CAPAB_IE_EIA Eia
        UINT8 b1Eia7 = "0"
        UINT8 b1Eia6 = "0"
        UINT8 b1Eia5 = "0"
        UINT8 b1Eia4 = "0"
        UINT8 b1Eia3 = "0"
        UINT8 b1Eia2 = "1"
        UINT8 b1Eia1 = "1"
        UINT8 b1Eia0 = "1"
      ST_UE_SECUR_CAPAB_IE_UEA Uea
        UINT8 b1Uea7 = "0"
        UINT8 b1Uea6 = "0"
        UINT8 b1Uea5 = "0"
        UINT8 b1Uea4 = "0"
        UINT8 b1Uea3 = "0"
        UINT8 b1Uea2 = "0"
        UINT8 b1Uea1 = "0"
        UINT8 b1Uea0 = "0"
      UINT8 b1Uia7 = "0"
      UINT8 b1Uia6 = "0"
      UINT8 b1Uia5 = "0"
      UINT8 b1Uia4 = "0"
      UINT8 b1Uia3 = "0"
      UINT8 b1Uia2 = "0"
      UINT8 b1Uia1 = "0"
      UINT8 b1Ucs2 = "0"
      UINT8 b1Nf = "0"
      UINT8 b1Srvcc1x = "0"
      UINT8 b1Lcs = "0"
      UINT8 b1Lpp = "0"
      UINT8 b1AccCsfb = "0"
      UINT8 b1H245Ash = "0"
      UINT8 b1ProSe = "0"
      UINT8 b1ProSedd = "0"
      UINT8 b1ProSedc = "0"
      UINT8 b1ProseRelay = "0"
      UINT8 b1CpcIot = "0"
      UINT8 b1UpcIot = "0"
      UINT8 b1S1Udata = "0"
      UINT8 b1ErwoPdn = "0"
      UINT8 b1HccpcIot = "0"
      UINT8 b1Epco = "0"
      UINT8 b1MultipleDRB = "0"
  ST_TRACKING_AREA_IDENTITY_IE LastVisitedRegisteredTai
    UINT8 ucIei = "82"
    UINT8 b4MccD1 = "4"
    UINT8 b4MccD2 = "6"
    UINT8 b4MccD3 = "0"
    UINT8 b4MncD3 = "15"
    UINT8 b4MncD1 = "0"
    UINT8 b4MncD2 = "1"
    UINT8[2] aucTac
      UINT8 [0] = "0"
      UINT8 [1] = "1"
  ST_EPS_BEARER_CONTEXT_STA_IE EpsBearerContextSta
    UINT8 ucIei = "87"
    UINT8 ucLen = "2"
    UINT8 b1Ebi0 = "0"
    UINT8 b1Ebi1 = "0"
    UINT8 b1Ebi2 = "0"
    UINT8 b1Ebi3 = "0"
    UINT8 b1Ebi4 = "0"
    UINT8 b1Ebi5 = "1"
    UINT8 b1Ebi6 = "0"
    UINT8 b1Ebi7 = "0"
    UINT8 b1Ebi8 = "0"
    UINT8 b1Ebi9 = "0"
    UINT8 b1Ebi10 = "0"
    UINT8 b1Ebi11 = "0"
    UINT8 b1Ebi12 = "0"
    UINT8 b1Ebi13 = "0"
    UINT8 b1Ebi14 = "0"
    UINT8 b1Ebi15 = "0"
  ST_LOCAT_AREA_IDENTIFICATION_IE OldLocationAreaIdentification
    UINT8 ucIei = "0"
    UINT8 b4MccD1 = "0"
    UINT8 b4MccD2 = "0"
    UINT8 b4MccD3 = "0"
    UINT8 b4MncD3 = "0"
    UINT8 b4MncD1 = "0"
    UINT8 b4MncD2 = "0"
    UINT8[2] aucLac
      UINT8 [0] = "0"
      UINT8 [1] = "0"
  ST_ADD_UPDATE_TYPE_IE AddUpdateType
    UINT8 b1Autv = "1"
    UINT8 b1Saf = "0"
    UINT8 b2PNBCIoT = "0"
    UINT8 b4Iei = "15"
  ST_GUTI_TYPE_IE OldGutiType
    UINT8 b1GutiType = "1"
    UINT8 b4Iei = "14"
  ST_DEVICE_PROPERTIES_IE DeviceProperties
    UINT8 b1LowPriority = "1"
    UINT8 b4Iei = "13"
  ST_MS_NW_FEATURE_SUPPT_IE MsNwFeatureSuppt
    UINT8 b1ExtPidiTimers = "1"
    UINT8 b4Iei = "12"
  ST_GPRS_TIMER2_IE T3324Value
    UINT8 ucIei = "106"
    UINT8 ucLen = "1"
    UINT8 b5TimerValue = "1"
    UINT8 b3Unit = "1"
  ST_GPRS_TIMER3_IE T3412ExtendedValue
    UINT8 ucIei = "94"
    UINT8 ucLen = "1"
    UINT8 b5TimerValue = "1"
    UINT8 b3Unit = "4"
  ST_EXTENDED_DRX_PARAMS_IE ExtendedDrxParams
    UINT8 ucIei = "110"
    UINT8 ucLen = "1"
    UINT8 b4EdrxValue = "5"
    UINT8 b4PagingTimeWin = "0"
)";

// The header fields hang straight from the root here, with no MsgHeader branch between, since this
// structure is nothing but the header. 0x07 gives discriminator 7 and security type 0, and 0x4a is
// 74.
constexpr char kTauCompleteTree[] = R"(ST_LTE_TAU_COMPLETE
  UINT8 b4ProtDiscriminator = "7"
  UINT8 b4SecurHeadType = "0"
  UINT8 ucMsgType = "74"
)";

// Cause 10 (implicitly detached), T3346 of 1 minute, extended EMM cause "NB-IoT not allowed".
constexpr char kTauRejectFull[] = "07 4b 0a 5f 01 21 a1";
// The timer octet 0x21 splits into value 1 (low five bits) and unit 1 (high three bits). The last
// octet, 0xa1, gives identifier 10 in its high half and b1EUtranAllowValue from its lowest bit.
// The leaf names of this cause element differ from those in the attach reject, so text cannot be
// copied between the two trees.
constexpr char kTauRejectFullTree[] = R"(ST_LTE_TRACKING_AREA_UPDATE_REJECT
  ST_LTE_TRACKING_AREA_UPDATE_REJECT_SUB_V TaurejectMsgSubMV
    ST_LTE_MSG_HEADER MsgHeader
      UINT8 b4ProtDiscriminator = "7"
      UINT8 b4SecurHeadType = "0"
      UINT8 ucMsgType = "75"
    UINT8 ucEmmCause = "10"
  ST_GPRS_TIMER2_IE T3346Value
    UINT8 ucIei = "95"
    UINT8 ucLen = "1"
    UINT8 b5TimerValue = "1"
    UINT8 b3Unit = "1"
  ST_EXTENDED_EMM_CAUSE_IE ExtendedEmmCause
    UINT8 b1EUtranAllowValue = "1"
    UINT8 b1EpsOptimInfo = "0"
    UINT8 b4Iei = "10"
)";
// Comes from the three octets 07 4b 09: the cause is the last value read from the message, and
// both optional elements appear with zeros.
constexpr char kTauRejectMinimalTree[] = R"(ST_LTE_TRACKING_AREA_UPDATE_REJECT
  ST_LTE_TRACKING_AREA_UPDATE_REJECT_SUB_V TaurejectMsgSubMV
    ST_LTE_MSG_HEADER MsgHeader
      UINT8 b4ProtDiscriminator = "7"
      UINT8 b4SecurHeadType = "0"
      UINT8 ucMsgType = "75"
    UINT8 ucEmmCause = "9"
  ST_GPRS_TIMER2_IE T3346Value
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8 b5TimerValue = "0"
    UINT8 b3Unit = "0"
  ST_EXTENDED_EMM_CAUSE_IE ExtendedEmmCause
    UINT8 b1EUtranAllowValue = "0"
    UINT8 b1EpsOptimInfo = "0"
    UINT8 b4Iei = "0"
)";

// Cause 15, an ESM container, T3346 and T3402, extended EMM cause 0xA1.
constexpr char kAttachRejectFull[] = "07 44 0f 78 00 03 52 01 c1 5f 01 21 16 01 22 a1";
// The container is optional in this message, so it is wrapped in a branch holding its identifier
// (0x78 is 120) above the length and contents; the attach request shows the inner part alone. The
// two timers share one type and differ by identifier, 0x5f (95) against 0x16 (22), and by value,
// 0x21 against 0x22. The header fields sit beside the cause, without the MsgHeader level that the
// tracking area reject has.
constexpr char kAttachRejectFullTree[] = R"(ST_LTE_ATTACH_REJECT
  ST_LTE_ATTACH_REJECT_SUB_MV ATttachrMsgSubMV
    UINT8 b4ProtDiscriminator = "7"
    UINT8 b4SecurHeadType = "0"
    UINT8 ucMsgType = "68"
    UINT8 ucEmmCause = "15"
  ST_ESM_MESSAGE_CONTAINER_IE EsmMsgContainer
    UINT8 ucIei = "120"
    ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer
      UINT16 usLen = "3"
      UINT8* pucEsmMessageContainerContents = "52 01 c1 "
  ST_GPRS_TIMER2_IE T3346Value
    UINT8 ucIei = "95"
    UINT8 ucLen = "1"
    UINT8 b5TimerValue = "1"
    UINT8 b3Unit = "1"
  ST_GPRS_TIMER2_IE T3402Value
    UINT8 ucIei = "22"
    UINT8 ucLen = "1"
    UINT8 b5TimerValue = "2"
    UINT8 b3Unit = "1"
  ST_LTE_EXTENDED_EMM_CAUSE_IE ExtendedEmmCause
    UINT8 b1EutranAllowed = "1"
    UINT8 b1EpsOptimizationInfo = "0"
    UINT8 b4Iei = "10"
)";
// An absent container still shows both of its levels: identifier 0, length 0 and an empty contents
// string. The header and cause are the same as in the full reject, so the two trees differ only in
// what the optional elements carried.
constexpr char kAttachRejectMinimalTree[] = R"(ST_LTE_ATTACH_REJECT
  ST_LTE_ATTACH_REJECT_SUB_MV ATttachrMsgSubMV
    UINT8 b4ProtDiscriminator = "7"
    UINT8 b4SecurHeadType = "0"
    UINT8 ucMsgType = "68"
    UINT8 ucEmmCause = "15"
  ST_ESM_MESSAGE_CONTAINER_IE EsmMsgContainer
    UINT8 ucIei = "0"
    ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer
      UINT16 usLen = "0"
      UINT8* pucEsmMessageContainerContents = ""
  ST_GPRS_TIMER2_IE T3346Value
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8 b5TimerValue = "0"
    UINT8 b3Unit = "0"
  ST_GPRS_TIMER2_IE T3402Value
    UINT8 ucIei = "0"
    UINT8 ucLen = "0"
    UINT8 b5TimerValue = "0"
    UINT8 b3Unit = "0"
  ST_LTE_EXTENDED_EMM_CAUSE_IE ExtendedEmmCause
    UINT8 b1EutranAllowed = "0"
    UINT8 b1EpsOptimizationInfo = "0"
    UINT8 b4Iei = "0"
)";

// The first member has the same type name as the root, so ST_LTE_ATTACH_COMPLETE rightly appears
// on two lines. The container is mandatory and has no identifier: 00 03 is its two-octet length,
// and the three octets after it print as hex, each followed by a space, the last one included.
constexpr char kAttachCompleteFullTree[] = R"(ST_LTE_ATTACH_COMPLETE
  ST_LTE_ATTACH_COMPLETE AttachCompleteMsgSubMV
    UINT8 b4ProtDiscriminator = "7"
    UINT8 b4SecurHeadType = "0"
    UINT8 ucMsgType = "67"
  ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer
    UINT16 usLen = "3"
    UINT8* pucEsmMessageContainerContents = "52 00 c2 "
)";
// Used by the last test of the file and not by the table below, because no octets decode to it.
constexpr char kAttachCompleteMinimalTree[] = R"(ST_LTE_ATTACH_COMPLETE
  ST_LTE_ATTACH_COMPLETE AttachCompleteMsgSubMV
    UINT8 b4ProtDiscriminator = "7"
    UINT8 b4SecurHeadType = "0"
    UINT8 ucMsgType = "67"
  ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer
    UINT16 usLen = "0"
    UINT8* pucEsmMessageContainerContents = ""
)";

// Each row goes from hex text through the codec and the library to one string, which must match to
// the last character. A change of order, indentation or spelling in the tree output therefore
// fails here as surely as a wrong value.
TEST(NasEmmTree, DecodedMessagesGiveTheirGoldenTrees) {
  struct Case {
    // Root structure name for the library; it must also be the first line of the golden tree.
    const char* name;
    const char* octets;
    // Requests and completes are given as uplink, rejects as downlink; the codec needs the
    // direction along with the octets.
    unsigned char direction;
    // Selects which release-dependent members the tree shows, so a golden tree is valid only for
    // the release in its row.
    int release;
    const char* tree;
  };
  // The request and the two rejects appear in a full and a short form, so that both filled and
  // zeroed optional elements are compared. Only the first row uses kReleaseMaster; run under
  // kRelease13 its tree would lose the last three capability bits and no longer match.
  const Case cases[] = {
      {"ST_LTE_ATTACH_REQ", kAttachRequestFull, qn::nas::test::kUl, kReleaseMaster,
       kAttachRequestFullTree},
      {"ST_LTE_ATTACH_REQ", kAttachRequestMinimal, qn::nas::test::kUl, kRelease13,
       kAttachRequestMinimalTree},
      {"ST_LTE_TRACKING_AREA_UPDATE_REQ", kTauRequestFull, qn::nas::test::kUl, kRelease13,
       kTauRequestFullTree},
      {"ST_LTE_ATTACH_REJECT", kAttachRejectFull, qn::nas::test::kDl, kRelease13,
       kAttachRejectFullTree},
      {"ST_LTE_ATTACH_REJECT", "07 44 0f", qn::nas::test::kDl, kRelease13,
       kAttachRejectMinimalTree},
      {"ST_LTE_ATTACH_COMPLETE", "07 43 00 03 52 00 c2", qn::nas::test::kUl, kRelease13,
       kAttachCompleteFullTree},
      {"ST_LTE_TAU_COMPLETE", "07 4a", qn::nas::test::kUl, kRelease13, kTauCompleteTree},
      {"ST_LTE_TRACKING_AREA_UPDATE_REJECT", kTauRejectFull, qn::nas::test::kDl, kRelease13,
       kTauRejectFullTree},
      {"ST_LTE_TRACKING_AREA_UPDATE_REJECT", "07 4b 09", qn::nas::test::kDl, kRelease13,
       kTauRejectMinimalTree},
  };
  // The check is an EXPECT, so one failing row does not hide the rows after it, and the trace
  // names the failing row by its octets.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.octets);
    EXPECT_EQ(TreeText(DecodedRoot(c.name, c.octets, c.direction, c.release)), c.tree);
  }
}

// An identity of a type no form names leaves its branch without children.
TEST(NasEmmTree, AttachRequestWithAnUnknownIdentityTypeKeepsAnEmptyIdentityBranch) {
  // The library receives a bare char pointer, so the buffer must have the size and the alignment
  // of the real structure. The empty initializer zeroes every octet, which leaves the container
  // with length 0 and no contents to follow.
  alignas(
      qn::nas::ST_LTE_ATTACH_REQ) unsigned char structure[sizeof(qn::nas::ST_LTE_ATTACH_REQ)] = {};
  // The offset skips the length octet and lands on the octet with the identity type in its low
  // three bits: 0xf4 gives 4, while the forms seen in the trees above use 1 (Imsi) and 6 (Guti).
  // Only this octet is set, so the rest of the request stays zero.
  structure[offsetof(qn::nas::ST_LTE_ATTACH_REQ, EpsMobileIdentity) + 1] = 0xf4;  // TMSI
  AirStructRoot root;
  // A return of 1 is the success value. The assertion stops the test on failure, since the lines
  // below index into the root.
  ASSERT_EQ(ParseAirStructByName("ST_LTE_ATTACH_REQ", reinterpret_cast<char*>(structure), root,
                                 kRelease13),
            1);
  // All 13 members are still there: an identity without a matching form keeps its place and does
  // not shift those after it. The size is also asserted so that items[1] exists.
  ASSERT_EQ(root.items.size(), 13u);
  // One line of text and nothing after it means that the branch has no children, not even a length
  // leaf.
  EXPECT_EQ(TreeText(root.items[1]), "ST_EPS_MOBILE_IDENTITY_LV EpsMobileIdentity\n");
}

// The accept's last four members show from Release 14 on; an all-zero identity shows NoId.
TEST(NasEmmTree, TauAcceptShowsItsLastFourMembersFromRelease14On) {
  // Zeros are enough here, as the test is about which members show and not about what they hold.
  // They also fix the identity type at 0, which selects the NoId form checked below.
  alignas(qn::nas::ST_LTE_TRACKING_AREA_UPDATE_ACCEPT) unsigned char
      structure[sizeof(qn::nas::ST_LTE_TRACKING_AREA_UPDATE_ACCEPT)] = {};
  struct Case {
    int release;
    std::size_t items;
    const char* last;
  };
  // The four extra members take the count from 16 to 20. The plain 3 stands for a selector other
  // than the named releases and must give the same list as Release 13.
  const Case cases[] = {{kRelease13, 16, "HeadCompressionCfgSta"},
                        {kRelease14, 20, "T3448Value"},
                        {kReleaseMaster, 20, "T3448Value"},
                        {3, 16, "HeadCompressionCfgSta"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    // Declared inside the loop so that each release fills an empty root and the counts do not add
    // up across cases.
    AirStructRoot root;
    ASSERT_EQ(ParseAirStructByName("ST_LTE_TRACKING_AREA_UPDATE_ACCEPT",
                                   reinterpret_cast<char*>(structure), root, c.release),
              1);
    // Must hold before back() and items[5] are used; a failure ends the whole test, including the
    // remaining releases.
    ASSERT_EQ(root.items.size(), c.items);
    // The count alone would not show which members were dropped; the last name proves that they
    // went from the end.
    EXPECT_EQ(root.items.back().name, c.last);
    // Index 5 lies before the release-dependent tail, so it names the same member at 16 and at 20
    // items. A node printed by itself starts at no indentation, which is why the text begins at
    // the margin. The odd spellings are the names the library prints and have to stay as they are.
    EXPECT_EQ(TreeText(root.items[5].children[2]),
              "ST_MOBILE_ID_STRUCT SumoBileIdStruct\n"
              "  ST_MOBILE_ID_NO_ID NoId\n"
              "    UINT8 b3TypeOfIdentity = \"0\"\n"
              "    UINT8 b1OddOrEvenIndication = \"0\"\n"
              "    UINT8 b4Dight = \"0\"\n"
              "    ST_MOBILE_ID_STRUCT_DIGHT aDigit[2]\n"
              "      ST_MOBILE_ID_STRUCT_DIGHT [0]\n"
              "        UINT8 b4Dight1 = \"0\"\n"
              "        UINT8 b4Dight2 = \"0\"\n"
              "      ST_MOBILE_ID_STRUCT_DIGHT [1]\n"
              "        UINT8 b4Dight1 = \"0\"\n"
              "        UINT8 b4Dight2 = \"0\"\n");
  }
}

// A security header type the codec never leaves in this structure still shows as stored.
TEST(NasEmmTree, TauCompleteShowsTheHeaderAsThreeRootLeaves) {
  // 0x17 has discriminator 7 in its low half and security type 1 in its high half; 0x4a is type
  // 74. These two octets supply all three leaves.
  const unsigned char structure[] = {0x17, 0x4a};
  AirStructRoot root;
  // The library takes a non-const pointer, hence the casts. The array itself is const, so the call
  // relies on the parser only reading from it; a write would be undefined behaviour.
  ASSERT_EQ(ParseAirStructByName("ST_LTE_TAU_COMPLETE",
                                 const_cast<char*>(reinterpret_cast<const char*>(structure)), root,
                                 kRelease13),
            1);
  EXPECT_EQ(TreeText(root),
            "ST_LTE_TAU_COMPLETE\n  UINT8 b4ProtDiscriminator = \"7\"\n"
            "  UINT8 b4SecurHeadType = \"1\"\n  UINT8 ucMsgType = \"74\"\n");
}

// ATTACH ACCEPT from octets: the attach result is the low half of the octet after the header
// (0xf2 → 2), T3412 the next octet; its last four members show from Release 14 on.
TEST(NasEmmTree, AttachAcceptShowsItsResultAndItsLastFourMembersFromRelease14On) {
  // After the timer, 06 is the length of the tracking area list: 00 for its type and count, 64 f0
  // 10 for the PLMN and 00 01 for the TAC. Then come the container, 00 03 52 01 c1, and the
  // optional GUTI that starts with 50 0b.
  const qn::nas::test::Bytes octets =
      Hex("07 42 f2 2a 06 00 64 f0 10 00 01 00 03 52 01 c1 50 0b f6 64 f0 10 80 01 02 c0 01 02 03");
  // Decoded once, outside the loop, so that all releases read the same structure and a difference
  // between trees can only come from the selector. It has to outlive the loop, which takes bytes()
  // from it on each pass.
  Decoded decoded(octets, qn::nas::test::kDl);
  // 0 is the codec's success result; without it there is no structure worth parsing, so the test
  // stops here.
  ASSERT_EQ(decoded.result(), 0);
  struct Case {
    int release;
    std::size_t items;
    const char* last;
  };
  // Release 14 adds four members, from 14 to 18. The selectors 3 and -1 match no named release in
  // this table and are expected to fall back to the shorter list, so a negative value must not be
  // taken as the newest release.
  const Case cases[] = {{kRelease13, 14, "ExtendedDrxParams"},
                        {kRelease14, 18, "T3448Value"},
                        {kReleaseMaster, 18, "T3448Value"},
                        {3, 14, "ExtendedDrxParams"},
                        {-1, 14, "ExtendedDrxParams"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    AirStructRoot root;
    ASSERT_EQ(
        ParseAirStructByName("ST_LTE_ATTACH_ACCEPT",
                             const_cast<char*>(reinterpret_cast<const char*>(decoded.bytes())),
                             root, c.release),
        1);
    // Guards the fixed indexes below; the highest one used on the root is 8, within even the
    // shorter list of 14.
    ASSERT_EQ(root.items.size(), c.items);
    EXPECT_EQ(root.items.back().name, c.last);
    // Timer octet 0x2a is binary 001 01010: unit 1 in the high three bits and value 10 in the low
    // five. The high half of 0xf2 has no leaf, so only the result 2 is shown from that octet.
    EXPECT_EQ(TreeText(root.items[0]),
              "ST_LTE_ATTACH_ACCEPT_SUB_MV ATttachaMsgSubMV\n"
              "  ST_LTE_MSG_HEADER MsgHeader\n"
              "    UINT8 b4ProtDiscriminator = \"7\"\n"
              "    UINT8 b4SecurHeadType = \"0\"\n"
              "    UINT8 ucMsgType = \"66\"\n"
              "  UINT8 b4EpsAttachResult = \"2\"\n"
              "  ST_GPRS_TIMER_IE_MV T3412value\n"
              "    UINT8 b5TimerValue = \"10\"\n"
              "    UINT8 b3Unit = \"1\"\n");
    // The message carries no such list, so only the type and name are compared; this pins the
    // member's position and its unusual spelling.
    EXPECT_EQ(root.items[8].type + " " + root.items[8].name, "ST_PLMN_LIST_IE EquivalentPLmNs");
    EXPECT_EQ(TreeText(root.items[2]),
              "ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer\n"
              "  UINT16 usLen = \"3\"\n"
              "  UINT8* pucEsmMessageContainerContents = \"52 01 c1 \"\n");
    // The first partial list: type 0 with one element (PLMN 460-01, TAC 1).
    const AirStructNode& list = root.items[1].children[1].children[0];
    // Both leaves come from the single octet 00 that follows the list length. The count is stored
    // as one less than the number of elements, so 0 here means one.
    EXPECT_EQ(TreeText(list.children[0]) + TreeText(list.children[1]),
              "UINT8 b5NumOfElements = \"0\"\nUINT8 b2TypeOfList = \"0\"\n");
    // This goes down through the form for list type 0 to its TAC array and the first entry there;
    // 00 01 stays as two separate octets and is not joined into one number.
    EXPECT_EQ(TreeText(list.children[2].children[6].children[0]),
              "ST_TAC [0]\n  UINT8[2] aucTac\n    UINT8 [0] = \"0\"\n    UINT8 [1] = \"1\"\n");
  }
}

// The codec refuses an ATTACH COMPLETE with an empty container as too short, so the tree of an
// empty container comes from a structure.
TEST(NasEmmTree, AttachCompleteWithAnEmptyContainerShowsNoContents) {
  // Only the two header octets are given, and the initializer zeroes the rest, so the container
  // has length 0. The alignment matters because the structure holds a pointer to the contents.
  alignas(qn::nas::ST_LTE_ATTACH_COMPLETE) unsigned char
      structure[sizeof(qn::nas::ST_LTE_ATTACH_COMPLETE)] = {0x07, 0x43};
  AirStructRoot root;
  ASSERT_EQ(ParseAirStructByName("ST_LTE_ATTACH_COMPLETE", reinterpret_cast<char*>(structure), root,
                                 kRelease13),
            1);
  // With length 0 the contents leaf is still printed, as an empty string, so the branch has the
  // same two leaves as in the full tree.
  EXPECT_EQ(TreeText(root), kAttachCompleteMinimalTree);
}

}  // namespace
}  // namespace qn::ethergram
