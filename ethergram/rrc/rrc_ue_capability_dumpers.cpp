// The UE capability tree and its release-14 container. Tables are defined children first.
#include <climits>

#include "ethergram/core/lazy_sigunpack_binding.h"
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"
#include "ethergram/rrc/rrc_ue_capability.h"

namespace qn::ethergram::rrc {
namespace {

// --- The container's contents (UE-Capability-NB-Ext-r14-IEs) -------------------------------------

using CapExt = ST_UE_CAPABILITY_NB_EXT_R14_IES;
using V1440 = ST_UE_CAPABILITY_NB_V1440_IES;
using V1480 = ST_UE_CAPABILITY_NB_V1480_IES;

constexpr Row kMacParamsNbR14[] = {
    Flag("OP_DataInactMonR14", 0),
    Flag("OP_RaiSupptR14", 1),
    IfFlag(0, RRC_LEAF("ENUM_MAC_PARAMS_NB_R14_ENUM1", "enDataInactMonR14",
                       ST_MAC_PARAMETERS_NB_R14, dataInactMon_r14)),
    IfFlag(1, RRC_LEAF("ENUM_MAC_PARAMS_NB_R14_ENUM2", "enRaiSupptR14", ST_MAC_PARAMETERS_NB_R14,
                       rai_Support_r14)),
};

constexpr Row kPhyLayerParamsNbV1430[] = {
    Flag("OP_MultiCarrNprachR14", 0),
    Flag("OP_TwoHarqProcessesR14", 1),
    IfFlag(0, RRC_LEAF("ENUM_PHY_LAYER_PARAMS_NB_V1430_ENUM1", "enMultiCarrNprachR14",
                       ST_PHYLAYERPARAMETERS_NB_V1430, multiCarrier_NPRACH_r14)),
    IfFlag(1, RRC_LEAF("ENUM_PHY_LAYER_PARAMS_NB_V1430_ENUM2", "enTwoHarqProcessesR14",
                       ST_PHYLAYERPARAMETERS_NB_V1430, twoHARQ_Processes_r14)),
};

constexpr Row kRfParamsNbV1430[] = {
    Flag("OP_PwrClassNb14dBmR14", 0),
    IfFlag(0, RRC_LEAF("ENUM_RF_PARAMS_NB_V1430_ENUM1", "enPwrClassNb14dBmR14",
                       ST_RF_PARAMETERS_NB_V1430, powerClassNB_14dBm_r14)),
};

constexpr Row kPhyLayerParamsNbV1440[] = {
    Flag("OP_InterferenceRandomisationR14", 0),
    IfFlag(0, RRC_LEAF("ENUM_PHY_LAYER_PARAMS_NB_V1440_ENUM1", "enInterferenceRandomisationR14",
                       ST_PHYLAYERPARAMETERS_NB_V1440, interferenceRandomisation_r14)),
};

// Its empty non-critical extension shows whatever its flag says.
constexpr Row kUeCapabNbV1480Ies[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0, RRC_OCTETS_BRANCH("ST_UE_CAPAB_NB_V1480_IES_OCT1", "LateNonCrtclExten", V1480,
                                lateNonCriticalExtension, DumpLateNonCrtclExten)),
    RRC_LEAF("NULL_SEQ", "NonCrtclExten", V1480, nonCriticalExtension.ucPlaceholder),
};

// The non-critical extensions form a chain held by value: CapExt contains V1440, which contains
// V1480. Hence RRC_BRANCH, not the pointer form of the SIB tables. A clear flag 1 ends the chain
// here, and kUeCapabNbV1480Ies is not entered.
constexpr Row kUeCapabNbV1440Ies[] = {
    Flag("OP_PhyLayerParamsV1440", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0, RRC_BRANCH("ST_PHY_LAYER_PARAMS_NB_V1440", "PhyLayerParamsV1440", V1440,
                         phyLayerParameters_v1440, DumpRows<kPhyLayerParamsNbV1440>)),
    IfFlag(1, RRC_BRANCH("ST_UE_CAPAB_NB_V1480_IES", "NonCrtclExten", V1440, nonCriticalExtension,
                         DumpRows<kUeCapabNbV1480Ies>)),
};

// Root table for what the container decoder returns, not for the r13 capability. The category leaf
// and the RF branch have no IfFlag: enUeCategoryNbR14 shows even with flag 0 clear, so read it
// together with OP_UeCategoryNbR14. Flags 1, 2 and 3 gate the MAC, physical layer and extension
// branches.
constexpr Row kUeCapabNbExtR14Ies[] = {
    Flag("OP_UeCategoryNbR14", 0),
    Flag("OP_MacParamsR14", 1),
    Flag("OP_PhyLayerParamsV1430", 2),
    Flag("OP_NonCrtclExten", 3),
    RRC_LEAF("ENUM_UE_CAPAB_NB_EXT_R14_IES_ENUM1", "enUeCategoryNbR14", CapExt, ue_Category_NB_r14),
    IfFlag(1, RRC_BRANCH("ST_MAC_PARAMS_NB_R14", "MacParamsR14", CapExt, mac_Parameters_r14,
                         DumpRows<kMacParamsNbR14>)),
    IfFlag(2, RRC_BRANCH("ST_PHY_LAYER_PARAMS_NB_V1430", "PhyLayerParamsV1430", CapExt,
                         phyLayerParameters_v1430, DumpRows<kPhyLayerParamsNbV1430>)),
    RRC_BRANCH("ST_RF_PARAMS_NB_V1430", "RfParamsV1430", CapExt, rf_Parameters_v1430,
               DumpRows<kRfParamsNbV1430>),
    IfFlag(3, RRC_BRANCH("ST_UE_CAPAB_NB_V1440_IES", "NonCrtclExten", CapExt, nonCriticalExtension,
                         DumpRows<kUeCapabNbV1440Ies>)),
};

// --- The container ------------------------------------------------------------------------------

// Holds a decoded container and releases it exactly once, whatever happens while it is shown.
class DecodedContainer {
 public:
  // Decodes only when there is a pointer and a count from 1 to INT_MAX; otherwise root_ is null
  // and the decoder is not called. The upper bound is needed because Decode takes an int: a count
  // of 2147483648 is one more than a 32-bit int holds, and the cast could turn it negative.
  DecodedContainer(ContainerDecoder& decoder, const Octets& octets)
      : decoder_(decoder),
        root_(octets.pucData && octets.ulCnt > 0 && octets.ulCnt <= INT_MAX
                  ? decoder.Decode(octets.pucData, static_cast<int>(octets.ulCnt))
                  : nullptr) {}
  ~DecodedContainer() {
    // Null means that decoding was skipped or failed, and Free is then not called, so this class
    // never hands a decoder a null to release.
    if (root_) decoder_.Free(root_);
  }
  // A copy would hold the same root_, and both destructors would free it.
  DecodedContainer(const DecodedContainer&) = delete;
  DecodedContainer& operator=(const DecodedContainer&) = delete;
  // Borrowed pointer, valid only while this object lives; null when nothing was decoded. It is
  // given as bytes because AddRows takes its data that way.
  const std::uint8_t* root() const { return static_cast<const std::uint8_t*>(root_); }

 private:
  // Held by reference, so the decoder must outlive this object: the destructor still needs it.
  ContainerDecoder& decoder_;
  void* root_;
};

// The decoder library through Ethergram's own binding; a missing library or export decodes
// nothing.
class BindingDecoder : public ContainerDecoder {
 public:
  explicit BindingDecoder(CSigunpackBinding& binding) : binding_(binding) {}
  void* Decode(const std::uint8_t* octets, int count) override {
    void* root = nullptr;  // set by the decoder only when the octets decode
    // The call's result is not looked at; root alone tells the outcome. That is why it starts as
    // null: if the call does nothing, Decode returns null and no Free follows.
    binding_.MsgDecodeOnline(kCapabilityContainerPdu, octets, count, &root);
    return root;
  }
  // The memory comes from the decoder library, so it goes back through the same binding, not
  // through delete.
  void Free(void* decoded) override { binding_.FreeMem(decoded); }

 private:
  // Tied to kUeCapabNbExtR14Ies: Decode returns an untyped pointer, so another number here would
  // need a table for another structure.
  static constexpr unsigned short kCapabilityContainerPdu = 8;
  CSigunpackBinding& binding_;
};

// Gives the container the signature a table row expects, so kUeCapabInfoNbExtR14Ies can name it.
// data points at the octet string record, not at the first octet.
void DumpUeCapabInfoNbExtR14IesOct1(const std::uint8_t* data, Nodes& out,
                                    const DumpContext& context) {
  // Still adds the count, the hex octets and an empty branch when the context has no decoder.
  if (!context.decoder) return AddUeCapabContainer(data, out, nullptr, context);
  // The adapter lives on the stack, which is enough: the decoded tree is released inside
  // AddUeCapabContainer, before the adapter goes.
  BindingDecoder decoder(context.decoder->Get());
  AddUeCapabContainer(data, out, &decoder, context);
}

// --- The capability IEs (UECapabilityInformation-NB-r13-IEs) ------------------------------------

using Ies = ST_UECAPABILITYINFORMATION_NB_R13_IES;
using Capab = ST_UE_CAPABILITY_NB_R13;
using ExtIes = ST_UECAPABILITYINFORMATION_NB_EXT_R14_IES;
using Paging = ST_UE_RADIOPAGINGINFO_NB_R13;

constexpr Row kUeCapabInfoNbExtR14Ies[] = {
    Flag("OP_NonCrtclExten", 0),
    RRC_OCTETS_BRANCH("ST_UE_CAPAB_INFO_NB_EXT_R14_IES_OCT1", "UeCapabContainExtR14", ExtIes,
                      ue_Capability_ContainerExt_r14, DumpUeCapabInfoNbExtR14IesOct1),
    IfFlag(0, RRC_LEAF("NULL_SEQ", "NonCrtclExten", ExtIes, nonCriticalExtension.ucPlaceholder)),
};

constexpr Row kUeRadioPagingInfoNbR13Seq2[] = {
    Flag("OP_MultiCarrPagingR14", 0),
    IfFlag(0, RRC_LEAF("ENUM_UE_RADIO_PAGING_INFO_NB_R13_ENUM3", "enMultiCarrPagingR14",
                       ST_UE_RADIOPAGINGINFO_NB_R13_GROUP1, multiCarrierPaging_r14)),
};

constexpr Row kUeRadioPagingInfoNbR13[] = {
    Flag("OP_UeCategoryNbR13", 0),
    Flag("OP_Exten", 1),
    RRC_LEAF("ENUM_UE_RADIO_PAGING_INFO_NB_R13_ENUM1", "enUeCategoryNbR13", Paging,
             ue_Category_NB_r13),
    IfFlag(1, RRC_BRANCH("ST_UE_RADIO_PAGING_INFO_NB_R13_SEQ2", "Exten", Paging, group1,
                         DumpRows<kUeRadioPagingInfoNbR13Seq2>)),
};

constexpr Row kSupptBandNbR13[] = {
    Flag("OP_PwrClassNb20dBmR13", 0),
    RRC_LEAF("UINT16", "usBandR13", ST_SUPPORTEDBAND_NB_R13, band_r13),
    IfFlag(0, RRC_LEAF("ENUM_SUPPT_BAND_NB_R13_ENUM1", "enPwrClassNb20dBmR13",
                       ST_SUPPORTEDBAND_NB_R13, powerClassNB_20dBm_r13)),
};

// Unlike the pointed lists of the SIB tables, the elements lie in the structure itself, in aElem;
// ulCnt gives the number in use, and the 64 in the name is the array size.
constexpr Row kSupptBandListNbR13[] = {
    RRC_LIST(kCountedStructs, "ST_SUPPT_BAND_NB_R13", "aSupptBandNbR13[64]",
             ST_SUPPORTEDBANDLIST_NB_R13, ulCnt, aElem, "", DumpRows<kSupptBandNbR13>),
};

constexpr Row kRfParamsNbR13[] = {
    Flag("OP_MultiNsPmaxR13", 0),
    RRC_BRANCH("ST_SUPPT_BAND_LIST_NB_R13", "SupptBandListR13", ST_RF_PARAMETERS_NB_R13,
               supportedBandList_r13, DumpRows<kSupptBandListNbR13>),
    IfFlag(0, RRC_LEAF("ENUM_RF_PARAMS_NB_R13_ENUM1", "enMultiNsPmaxR13", ST_RF_PARAMETERS_NB_R13,
                       multiNS_Pmax_r13)),
};

// Both flags are shown, but neither gates its leaf: the two values appear even when the flags are
// clear, so read each value together with its flag.
constexpr Row kPhyLayerParamsNbR13[] = {
    Flag("OP_MultiToneR13", 0),
    Flag("OP_MultiCarrR13", 1),
    RRC_LEAF("ENUM_PHY_LAYER_PARAMS_NB_R13_ENUM1", "enMultiToneR13", ST_PHYLAYERPARAMETERS_NB_R13,
             multiTone_r13),
    RRC_LEAF("ENUM_PHY_LAYER_PARAMS_NB_R13_ENUM2", "enMultiCarrR13", ST_PHYLAYERPARAMETERS_NB_R13,
             multiCarrier_r13),
};

// The seven supported profiles have the layout of the ROHC profiles of the PDCP configuration.
using SupportedProfiles = ST_PDCP_PARAMETERS_NB_R13_SUPPORTEDROHC_PROFILES_R13;
using RohcProfiles = ST_PDCP_CONFIG_NB_R13_HEADERCOMPRESSION_R13_ROHC_PROFILES_R13;
// This lets kPdcpParamsNbR13 hand the capability's profiles to DumpPdcpCfgNbR13Seq4, which serves
// the configuration structure. If the size or the place of profile0x0104 differs, the build stops
// instead of the rows reading wrong members.
static_assert(sizeof(SupportedProfiles) == sizeof(RohcProfiles) &&
              offsetof(SupportedProfiles, profile0x0104) == offsetof(RohcProfiles, profile0x0104));

constexpr Row kPdcpParamsNbR13[] = {
    Flag("OP_MaxNumRohcContextSessionsR13", 0),
    RRC_BRANCH("ST_PDCP_PARAMS_NB_R13_SEQ1", "SupptRohcProfilesR13", ST_PDCP_PARAMETERS_NB_R13,
               supportedROHC_Profiles_r13, DumpPdcpCfgNbR13Seq4),
    RRC_LEAF("ENUM_PDCP_PARAMS_NB_R13_ENUM2", "enMaxNumRohcContextSessionsR13",
             ST_PDCP_PARAMETERS_NB_R13, maxNumberROHC_ContextSessions_r13),
};

// The empty "dummy" sequence shows the byte in its place.
constexpr Row kUeCapabNbR13[] = {
    Flag("OP_UeCategoryNbR13", 0),
    Flag("OP_MultipleDrbR13", 1),
    Flag("OP_PdcpParamsR13", 2),
    Flag("OP_Dummy", 3),
    RRC_LEAF("ENUM_ACS_STRATUM_REL_NB_R13", "enAcsStratumRelR13", Capab, accessStratumRelease_r13),
    IfFlag(0,
           RRC_LEAF("ENUM_UE_CAPAB_NB_R13_ENUM1", "enUeCategoryNbR13", Capab, ue_Category_NB_r13)),
    IfFlag(1, RRC_LEAF("ENUM_UE_CAPAB_NB_R13_ENUM2", "enMultipleDrbR13", Capab, multipleDRB_r13)),
    IfFlag(2, RRC_BRANCH("ST_PDCP_PARAMS_NB_R13", "PdcpParamsR13", Capab, pdcp_Parameters_r13,
                         DumpRows<kPdcpParamsNbR13>)),
    RRC_BRANCH("ST_PHY_LAYER_PARAMS_NB_R13", "PhyLayerParamsR13", Capab, phyLayerParameters_r13,
               DumpRows<kPhyLayerParamsNbR13>),
    RRC_BRANCH("ST_RF_PARAMS_NB_R13", "RfParamsR13", Capab, rf_Parameters_r13,
               DumpRows<kRfParamsNbR13>),
    IfFlag(3, Scalar(Form::kU8, "NULL_SEQ", "Dummy", offsetof(Capab, dummy))),
};

// The way to the container: flag 1 opens nonCriticalExtension, and kUeCapabInfoNbExtR14Ies passes
// its octet string to DumpUeCapabInfoNbExtR14IesOct1, which has it decoded. With flag 1 clear no
// decoding takes place. The r13 capability and paging branches show each time.
constexpr Row kUeCapabInfoNbR13Ies[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_NonCrtclExten", 1),
    RRC_BRANCH("ST_UE_CAPAB_NB_R13", "UeCapabR13", Ies, ue_Capability_r13, DumpRows<kUeCapabNbR13>),
    RRC_BRANCH("ST_UE_RADIO_PAGING_INFO_NB_R13", "UeRadioPagingInfoR13", Ies,
               ue_RadioPagingInfo_r13, DumpRows<kUeRadioPagingInfoNbR13>),
    IfFlag(0, RRC_OCTETS_BRANCH("ST_UE_CAPAB_INFO_NB_R13_IES_OCT1", "LateNonCrtclExten", Ies,
                                lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(1, RRC_BRANCH("ST_UE_CAPAB_INFO_NB_EXT_R14_IES", "NonCrtclExten", Ies,
                         nonCriticalExtension, DumpRows<kUeCapabInfoNbExtR14Ies>)),
};

}  // namespace

void AddUeCapabContainer(const std::uint8_t* octet_string, Nodes& out, ContainerDecoder* decoder,
                         const DumpContext& context) {
  const Octets octets = ReadMember<Octets>(octet_string, 0);
  AddDecimal(out, "UINT32", "n", octets.ulCnt);
  // Added before and apart from decoding, so octets that do not decode can still be read.
  AddHex(out, "UINT8", "*pucUeCapabContainExtR14", octets.pucData, octets.ulCnt);
  AddBranch(out, "ST_UE_CAPAB_NB_EXT_R14_IES", "UeCapabContainExtR14", [&](Nodes& children) {
    if (!decoder) return;
    // Must be a named local: the decoded tree has to stay alive until AddRows has read it. A
    // temporary would be released at the end of its own statement and leave root() dangling.
    const DecodedContainer decoded(*decoder, octets);
    if (decoded.root()) AddRows(children, decoded.root(), kUeCapabNbExtR14Ies, context);
  });
}

// data must point to an ST_UECAPABILITYINFORMATION_NB_R13_IES. The context matters here, as its
// decoder is what the container deep in the tree uses.
void DumpUeCapabInfoNbR13Ies(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kUeCapabInfoNbR13Ies, context);
}

}  // namespace qn::ethergram::rrc
