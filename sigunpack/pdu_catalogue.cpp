/*
 * Turns PDU and operation numbers into fixed texts held in constant arrays. Each public function
 * passes its own array and the number to one bounds-checked template, so an array's length alone
 * decides which numbers have a text. The arrays share their numbering but not their length: PDU 8
 * has a name and a structure name but no direction. The texts are string literals, so callers may
 * keep the pointers and must not free them.
 */
#include "sigunpack/pdu_catalogue.h"

#include <iterator>

namespace sigunpack {
namespace {

// Names for PDUs 0 to 9 only: PDU 10, the dynamic LPP form, has none.
constexpr const char* kPduNames[] = {"BCCH_BCH_Message_NB_STATIC",
                                     "BCCH_DL_SCH_Message_NB_DYNAMIC",
                                     "PCCH_Message_NB_STATIC",
                                     "DL_CCCH_Message_NB_STATIC",
                                     "DL_DCCH_Message_NB_STATIC",
                                     "UL_CCCH_Message_NB_STATIC",
                                     "UL_DCCH_Message_NB_STATIC",
                                     "SC_MCCH_Message_NB_DYNAMIC",
                                     "UE_Capability_NB_Ext_r14_IEs_STATIC",
                                     "LPP_Message_STATIC"};

// Directions for the RRC PDUs 0 to 7 only.
constexpr const char* kPduDirections[] = {"DL", "DL", "DL", "DL", "DL", "UL", "UL", "DL"};

// One entry longer than kPduNames: PDU 10 gives "ST_LPP_MSG_DYN" here while PduName(10) is null,
// so having one text does not imply having the other.
constexpr const char* kPduStructNames[] = {
    "ST_BCCH_BCH_MSG_NB", "ST_BCCH_DL_SCH_MSG_NB", "ST_PCCH_MSG_NB",
    "ST_DL_CCCH_MSG_NB",  "ST_DL_DCCH_MSG_NB",     "ST_UL_CCCH_MSG_NB",
    "ST_UL_DCCH_MSG_NB",  "ST_SC_MCCH_MSG_NB",     "UE_Capability_NB_Ext_r14_IEs",
    "ST_LPP_MSG",         "ST_LPP_MSG_DYN"};

// The position is the operation number, so the order must stay in step with kOperationStructNames.
constexpr const char* kOperationStaticNames[] = {"LCS_MOLRArg_STATIC",
                                                 "LCS_MOLRRes_STATIC",
                                                 "LocationNotificationArg_STATIC",
                                                 "LocationNotificationRes_STATIC",
                                                 "LCS_PeriodicLocationCancellationArg_STATIC",
                                                 "LCS_PeriodicTriggeredInvokeArg_STATIC",
                                                 "LCS_PeriodicTriggeredInvokeRes_STATIC"};

constexpr const char* kOperationStructNames[] = {"STB_LCS_MOLR_ARG",
                                                 "STB_LCS_MOLR_RES",
                                                 "STB_LOCAT_NOTIFICATION_ARG",
                                                 "STB_LOCAT_NOTIFICATION_RES",
                                                 "STB_LCS_PERIOD_LOCAT_CANCELLATION_ARG",
                                                 "STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG",
                                                 "STB_LCS_PERIOD_TRIGGERED_INVOKE_RES"};

// N is deduced from the array, so adding an entry widens the accepted range by itself. With the
// eight directions, number 7 gives "DL" and number 8 gives null.
template <std::size_t N>
const char* Lookup(const char* const (&table)[N], std::uint16_t number) {
  return number < N ? table[number] : nullptr;
}

}  // namespace

const char* PduName(std::uint16_t pdu) { return Lookup(kPduNames, pdu); }
const char* PduDirection(std::uint16_t pdu) { return Lookup(kPduDirections, pdu); }
const char* PduStructName(std::uint16_t pdu) { return Lookup(kPduStructNames, pdu); }
const char* OperationStaticName(std::uint16_t operation) {
  return Lookup(kOperationStaticNames, operation);
}
const char* OperationStructName(std::uint16_t operation) {
  return Lookup(kOperationStructNames, operation);
}

}  // namespace sigunpack
