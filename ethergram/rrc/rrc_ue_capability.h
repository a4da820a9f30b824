// The UE capability tree (TS 36.331 UECapabilityInformation-NB-r13-IEs) and the one place where
// the RRC trees decode octets themselves: the release-14 capability container, an octet string
// holding an encoded UE-Capability-NB-Ext-r14-IEs, decoded as the decoder's PDU 8 and shown
// below its octets.
#pragma once

#include <cstdint>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/dumper_conventions.h"

namespace qn::ethergram::rrc {

// The capability container's decode: the decoder's MsgDecodeOnline (PDU 8) and FreeMem.
class ContainerDecoder {
 public:
  virtual ~ContainerDecoder() = default;
  // The decoded ST_UE_CAPABILITY_NB_EXT_R14_IES, or null when the octets do not decode.
  virtual void* Decode(const std::uint8_t* octets, int count) = 0;
  // Releases what Decode returned.
  virtual void Free(void* decoded) = 0;
};

// The capability IEs below the UECapabilityInformation-NB branch.
void DumpUeCapabInfoNbR13Ies(const std::uint8_t* data, Nodes& out, const DumpContext& context);

// The container's three nodes: "n", its octets as hex, and the "UeCapabContainExtR14" branch
// holding the decoded capabilities, empty when there is no decoder or the octets do not decode.
// What `decoder` returns is released exactly once, after it is shown.
void AddUeCapabContainer(const std::uint8_t* octet_string, Nodes& out, ContainerDecoder* decoder,
                         const DumpContext& context);

}  // namespace qn::ethergram::rrc
