/*
 * Finds the name of a message without decoding it. For RRC messages the PDU number decides how the
 * leading bits of the first octet are read, and these select an entry of a name table; LCS
 * operations are looked up by number alone. The order of the tables therefore carries meaning, and
 * a moved entry would give wrong names. Results are string literals, so they stay valid and are
 * not to be freed.
 */
#include "sigunpack/message_names.h"

#include <span>

namespace sigunpack {
namespace {

constexpr const char* kUnknownMessage = "UnknownMessage";

// c1 message names by CHOICE index (TS 36.331 clause 6.7.1 and 6.7.2, the -NB messages).
constexpr const char* kDlCcchNames[] = {"RRCConnectionReestablishment-NB",
                                        "RRCConnectionReestablishmentReject",
                                        "RRCConnectionReject-NB", "RRCConnectionSetup-NB"};
constexpr const char* kDlDcchNames[] = {
    "DLInformationTransfer-NB", "RRCConnectionReconfiguration-NB", "RRCConnectionRelease-NB",
    "SecurityModeCommand",      "UECapabilityEnquiry-NB",          "RRCConnectionResume-NB"};
constexpr const char* kUlCcchNames[] = {"RRCConnectionReestablishmentRequest-NB",
                                        "RRCConnectionRequest-NB", "RRCConnectionResumeRequest-NB"};
constexpr const char* kUlDcchNames[] = {"RRCConnectionReconfigurationComplete-NB",
                                        "RRCConnectionReestablishmentComplete-NB",
                                        "RRCConnectionSetupComplete-NB",
                                        "SecurityModeComplete",
                                        "SecurityModeFailure",
                                        "UECapabilityInformation-NB",
                                        "ULInformationTransfer-NB",
                                        "RRCConnectionResumeComplete-NB"};
constexpr const char* kUeCapabilityNames[] = {
    "ue_Category_NB_r14", "MAC-Parameters-NB-r14", "PhyLayerParameters-NB-v1430",
    "RF-Parameters-NB-v1430", "UE-Capability-NB-v1440-IEs"};

constexpr const char* kLcsOperationNames[] = {"LCS_MOLRArg",
                                              "LCS_MOLRRes",
                                              "LocationNotificationArg",
                                              "LocationNotificationRes",
                                              "LCS_PeriodicLocationCancellationArg",
                                              "LCS_PeriodicTriggeredInvokeArg",
                                              "LCS_PeriodicTriggeredInvokeRes"};

// Bit `bit` of the octet, bit 0 being the most significant.
unsigned Bit(std::uint8_t octet, unsigned bit) { return (octet >> (7 - bit)) & 1; }

// Bit 0 chooses c1 (0) or the message class extension; bits 1 to `width` index c1.
const char* C1Name(std::uint8_t octet, unsigned width, std::span<const char* const> names) {
  if (Bit(octet, 0)) return kUnknownMessage;
  // With width 3, octet 0x28 is 0010 1000 in binary: shifted right by 4 and masked with 7 it gives
  // 2, RRCConnectionReject-NB in kDlCcchNames.
  const unsigned index = (octet >> (7 - width)) & ((1u << width) - 1);
  // The index can exceed the table: 4 bits give 16 values for the 8 names of kUlDcchNames, and the
  // rest end as unknown.
  return index < names.size() ? names[index] : kUnknownMessage;
}

}  // namespace

const char* PeekRrcMessageName(std::uint16_t pdu, const std::uint8_t* data, int length) {
  // These three numbers have a fixed name and are answered before the data is checked, so they
  // work with a null pointer or length 0 too.
  switch (pdu) {
    case 0:
      return "MasterInformationBlock";
    case 9:
      return "LPP_Message_STATIC";
    case 10:
      return "LPP_Message_Dyn_DYNAMIC";
    default:
      break;
  }
  if (pdu > 8 || !data || length < 1) return kUnknownMessage;
  const std::uint8_t octet = data[0];
  switch (pdu) {
    case 1:
      if (Bit(octet, 0)) return kUnknownMessage;
      return Bit(octet, 1) ? "SystemInformationBlockType1-NB" : "SystemInformation-NB";
    case 2:
      // The c1 of paging has a single alternative, which takes no index bits in PER, so bit 0
      // settles it.
      return Bit(octet, 0) ? kUnknownMessage : "Paging-NB";
    case 3:
      return C1Name(octet, 3, kDlCcchNames);
    case 4:
      return C1Name(octet, 3, kDlDcchNames);
    case 5:
      return C1Name(octet, 2, kUlCcchNames);
    case 6:
      return C1Name(octet, 4, kUlDcchNames);
    case 7:
      // Here a set bit 0 can still lead to a name: 0x80 gives MbmsCountingRequest-r14, while 0xC0
      // is unknown.
      if (!Bit(octet, 0)) return "SCPTMConfiguration-NB-r14";
      return Bit(octet, 1) ? kUnknownMessage : "MbmsCountingRequest-r14";
    default:  // 8: the UE-capability container
      return C1Name(octet, 3, kUeCapabilityNames);
  }
}

const char* LcsOperationName(std::uint16_t operation) {
  // A number outside the table gives an empty string, not UnknownMessage as for RRC, so callers
  // have to test the two functions differently.
  return operation < std::size(kLcsOperationNames) ? kLcsOperationNames[operation] : "";
}

}  // namespace sigunpack
