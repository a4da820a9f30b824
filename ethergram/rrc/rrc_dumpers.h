// The RRC dumpers that several trees share, each named Dump + the structure's type text in mixed
// case. Each appends the nodes of the structure at `data` to a branch the caller built (type text
// and name are the caller's) and appends nothing else.
#pragma once

#include <cstdint>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/dumper_conventions.h"

namespace qn::ethergram::rrc {

// A late non-critical extension, an octet string { count; bytes }: "n" and "*pucLateNonCrtclExten"
// with "%02x " per byte; the Upper form writes "%02X " (SIB1, SIB2 and SIB3).
void DumpLateNonCrtclExten(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpLateNonCrtclExtenUpper(const std::uint8_t* data, Nodes& out, const DumpContext& context);

// Frequency bands and bitmaps. The lists and the DL bitmap are the BCCH-DL-SCH (pointer) forms;
// the 40-subframe pattern is a five-byte array in place.
void DumpNsPmaxListNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpNsPmaxValNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpMultiBandInfoListNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpMultiBandInfoNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpDlBitmapNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpDlBitmapNbR13Bit2(const std::uint8_t* data, Nodes& out, const DumpContext& context);

// The system information blocks of the BCCH-DL-SCH message.
void DumpSysInfoBlockType1Nb(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpSysInfoBlockType2NbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpSysInfoBlockType3NbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpSysInfoBlockType4NbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpSysInfoBlockType5NbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpSysInfoBlockType14NbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpSysInfoBlockType15NbR14(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpSysInfoBlockType16R11(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpSysInfoBlockType20NbR14(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpSysInfoBlockType22NbR14(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// DL-CarrierConfigCommon-NB-r14 (the SC-MCCH carrier of SIB20, each DL configuration of SIB22).
void DumpDlCarrCfgCommNbR14(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// CarrierFreq-NB-r13 of the BCCH-DL-SCH layout (SIB2, SIB5, SIB15, SIB20, SIB22).
void DumpCarrFreqNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context);

// Identities and the NAS container of the dedicated messages.
void DumpDdctdInfoNas(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpSTmsi(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpResumeIdR13(const std::uint8_t* data, Nodes& out, const DumpContext& context);

// The dedicated radio resource configuration and its shared parts.
void DumpRadioResourceCfgDdctdNbR13(const std::uint8_t* data, Nodes& out,
                                    const DumpContext& context);
void DumpCarrFreqNbR13A(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The seven ROHC profile flags (0x0002 .. 0x0104), also the supported profiles of a UE.
void DumpPdcpCfgNbR13Seq4(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpDlGapCfgNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context);

}  // namespace qn::ethergram::rrc
