// The master information block tree (TS 36.331 MasterInformationBlock-NB), PDU 0. Tables are
// defined children first.
#include "ethergram/rrc/rrc_root_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

using Mib = ST_MASTERINFORMATIONBLOCK_NB;
using OperationMode = ST_MASTERINFORMATIONBLOCK_NB_OPERATIONMODEINFO_R13;

// The CRS sequence information exists in this mode alone; the three other modes have a spare field
// instead.
constexpr Row kInbandSamePciNbR13[] = {
    RRC_LEAF("UINT8", "ucEutraCrsSeqInfoR13", ST_INBAND_SAMEPCI_NB_R13, eutra_CRS_SequenceInfo_r13),
};

// Enumerations are named en..., bit strings uc..., as everywhere in these trees.
constexpr Row kInbandDiffPciNbR13[] = {
    RRC_LEAF("ENUM_INBAND_DIFF_PCI_NB_R13_ENUM1", "enEutraNumCrsPortsR13",
             ST_INBAND_DIFFERENTPCI_NB_R13, eutra_NumCRS_Ports_r13),
    RRC_LEAF("ENUM_INBAND_DIFF_PCI_NB_R13_ENUM2", "enRasterOffsetR13",
             ST_INBAND_DIFFERENTPCI_NB_R13, rasterOffset_r13),
    RRC_LEAF("UINT8", "ucSpare", ST_INBAND_DIFFERENTPCI_NB_R13, spare),
};

// The label enRasterOffsetR13 also occurs for in-band with a different PCI, but with another
// enumeration text and another structure, so the rows cannot be shared.
constexpr Row kGuardbandNbR13[] = {
    RRC_LEAF("ENUM_GUARDBAND_NB_R13_ENUM1", "enRasterOffsetR13", ST_GUARDBAND_NB_R13,
             rasterOffset_r13),
    RRC_LEAF("UINT8", "ucSpare", ST_GUARDBAND_NB_R13, spare),
};

// A standalone carrier has no LTE carrier around it to describe, which leaves the spare bits.
constexpr Row kStandaloneNbR13[] = {
    RRC_LEAF("UINT8", "ucSpare", ST_STANDALONE_NB_R13, spare),
};

// The modes exclude each other: ordinal 2 gives the ordinal and GuardbandR13, and no other branch.
constexpr Row kOperationMode[] = {
    Choice(),
    IfChoice(0, RRC_BRANCH("ST_INBAND_SAME_PCI_NB_R13", "InbandSamePciR13", OperationMode,
                           u.inband_SamePCI_r13, DumpRows<kInbandSamePciNbR13>)),
    IfChoice(1, RRC_BRANCH("ST_INBAND_DIFF_PCI_NB_R13", "InbandDiffPciR13", OperationMode,
                           u.inband_DifferentPCI_r13, DumpRows<kInbandDiffPciNbR13>)),
    IfChoice(2, RRC_BRANCH("ST_GUARDBAND_NB_R13", "GuardbandR13", OperationMode, u.guardband_r13,
                           DumpRows<kGuardbandNbR13>)),
    IfChoice(3, RRC_BRANCH("ST_STANDALONE_NB_R13", "StandaloneR13", OperationMode, u.standalone_r13,
                           DumpRows<kStandaloneNbR13>)),
};

// There are no flags because the block has no optional fields. The frame number leaf holds just
// the four high bits of ten: 0101 means a frame from 320 to 383.
constexpr Row kMasterInfoBlockNb[] = {
    RRC_LEAF("UINT8", "ucSysFrameNumMsbR13", Mib, systemFrameNumber_MSB_r13),
    RRC_LEAF("UINT8", "ucHyperSfnLsbR13", Mib, hyperSFN_LSB_r13),
    RRC_LEAF("UINT8", "ucSchedulInfoSib1R13", Mib, schedulingInfoSIB1_r13),
    RRC_LEAF("UINT8", "ucSysInfoValTagR13", Mib, systemInfoValueTag_r13),
    RRC_LEAF("UINT8", "bAbEnabledR13", Mib, ab_Enabled_r13),
    RRC_BRANCH("ST_MASTER_INFO_BLOCK_NB_CHO3", "OperationModeInfoR13", Mib, operationModeInfo_r13,
               DumpRows<kOperationMode>),
    RRC_LEAF("UINT16", "usSpare", Mib, spare),
};

}  // namespace

// Expects the decoded ST_BCCH_BCH_MESSAGE_NB. The message has no type choice, so its fields appear
// directly under the root.
void DumpBcchBchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  // Keeps the address of the message equal to that of its block, which the row offsets start from.
  static_assert(offsetof(ST_BCCH_BCH_MESSAGE_NB, message) == 0);
  AddMessage(root, "ST_MASTER_INFO_BLOCK_NB", data, context, DumpRows<kMasterInfoBlockNb>);
}

}  // namespace qn::ethergram::rrc
