/*
 * Turns NAS message indexes into display names and structure names, and passes message bytes on to
 * the NAS codec. Both name lookups search one sorted constant table and then choose the uplink or
 * downlink wording by the caller's flag; an index without an entry yields a text that carries the
 * number. The index that Decode reports is the key those lookups take. The name and codec methods
 * touch no shared mutable state here; only the creation and release of the single shared instance
 * are guarded by a mutex.
 */
#include "tracelens/capture/decode/nas_names.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>

namespace qn {
namespace {

// One message index. The downlink names are empty when they equal the uplink ones.
struct NasName {
  // The search key. Values need not be contiguous: nothing lies between 93 and 242.
  int index;
  // The views point at string literals, so they stay valid for the whole run of the program.
  std::string_view name;
  std::string_view st_name;
  std::string_view dl_name = {};
  std::string_view dl_st_name = {};
};

// Sorted by index. Reserved message types of TS 24.301 / TS 36.509 read "NULL".
constexpr NasName kNasNames[] = {
    {0, "Attach_Req", "ST_LTE_ATTACH_REQ"},
    {1, "Attach_Accept", "ST_LTE_ATTACH_ACCEPT"},
    {2, "Attach_Complete", "ST_LTE_ATTACH_COMPLETE"},
    {3, "Attach_Reject", "ST_LTE_ATTACH_REJECT"},
    {4, "Detach_Requeori", "ST_LTE_DETACH_REQUEST_ORI", "Detach_Requester",
     "ST_LTE_DETACH_REQUEST_TER"},
    {5, "Detach_accept_Ori", "ST_LTE_DETACH_ACCEPT_ORI", "Detach_accept_Ter",
     "ST_LTE_DETACH_ACCEPT_TER"},
    {6, "NULL", "NULL"},
    {7, "Tracking_Area_Update_Req", "ST_LTE_TRACKING_AREA_UPDATE_REQ"},
    {8, "Tracking_Area_Update_Accept", "ST_LTE_TRACKING_AREA_UPDATE_ACCEPT"},
    {9, "Tracking_Area_Update_Complete", "ST_LTE_TAU_COMPLETE"},
    {10, "Tracking_Area_Update_Reject", "ST_LTE_TRACKING_AREA_UPDATE_REJECT"},
    {11, "Extended_Service_Req", "ST_LTE_EXTENDED_SERVICE_REQ"},
    {12, "CTrl_Plane_Serv_Req", "ST_LTE_CTRL_PLANE_SERV_REQ"},
    {13, "Serv_Reject", "ST_LTE_SERV_REJECT"},
    {14, "Serv_Accept", "ST_LTE_SERV_ACCEPT"},
    {15, "Guti_Reallocation_Command", "ST_LTE_GUTI_REALLOCATION_COMMAND"},
    {16, "Guti_Reallocation_Complete", "ST_LTE_GUTI_REALLOCATION_COMPLETE"},
    {17, "Authentication_Request", "ST_LTE_AUTHENTICATION_REQUEST"},
    {18, "Authentication_Response", "ST_LTE_AUTHENTICATION_RESPONSE"},
    {19, "Authentication_Reject", "ST_LTE_AUTHENTICATION_REJECT"},
    {20, "Identity_Request", "ST_LTE_IDENTITY_REQUEST"},
    {21, "Identity_Response", "ST_LTE_ID_RESPONSE"},
    {22, "NULL", "NULL"},
    {23, "NULL", "NULL"},
    {24, "NULL", "NULL"},
    {25, "NULL", "NULL"},
    {26, "NULL", "NULL"},
    {27, "Auth_Fail_IE", "ST_AUTH_FAIL_IE"},
    {28, "Secur_Mode_Command", "ST_LTE_SECUR_MODE_COMMAND"},
    {29, "MSsg_Secur_Mode_Cmpl", "ST_LTE_MSG_SECUR_MODE_CMPL"},
    {30, "Secur_Mode_Reject", "ST_LTE_SECURITY_MODE_REJECT"},
    {31, "Emm_Status", "ST_LTE_EMM_STATUS"},
    {32, "Emm_Information", "ST_LTE_EMM_INFORMATION"},
    {33, "Downlink_Nas_Transport", "ST_LTE_DOWNLINK_NAS_TRANSPORT"},
    {34, "UL_Nas_Transport", "ST_LTE_UL_NAS_TRANSP"},
    {35, "NULL", "NULL"},
    {36, "NULL", "NULL"},
    {37, "NULL", "NULL"},
    {38, "NULL", "NULL"},
    {39, "DL_Generic_Nas_Transport", "ST_LTE_DL_GENERIC_NAS_TRANSP"},
    {40, "UL_Generic_Nas_Transport", "ST_LTE_UL_GENERIC_NAS_TRANSP"},
    {41, "Activate_Default_Eps_Bearer_Context_Req",
     "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ"},
    {42, "Activate_Default_Eps_Bearer_Context_Accept",
     "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT"},
    {43, "Activate_Default_Eps_Bearer_Context_Reject",
     "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT"},
    {44, "NULL", "NULL"},
    {45, "Activate_DDCTD_Eps_Bearer_Context_Req", "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ"},
    {46, "Activate_DDCTD_Eps_Bearer_Context_Accept",
     "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT"},
    {47, "Activate_DDCTD_Eps_Bearer_Context_Reject",
     "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT"},
    {48, "NULL", "NULL"},
    {49, "Modify_EPS_Bearer_Context_Req", "ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REQ"},
    {50, "Modify_EPS_Bearer_Context_Accept", "ST_LTE_MODIFY_EPS_BEARER_CONTEXT_ACCEPT"},
    {51, "Modify_EPS_Bearer_Context_Reject", "ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT"},
    {52, "NULL", "NULL"},
    {53, "Deactivate_EPS_Bearer_Context_Req", "ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ"},
    {54, "Deactivate_EPS_Bearer_Context_ACCEPT", "ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT"},
    {55, "NULL", "NULL"},
    {56, "PDN_Connectivity_Req", "ST_LTE_PDN_CONNECTIVITY_REQ"},
    {57, "PDN_Connectivity_Reject", "ST_LTE_PDN_CONNECTIVITY_REJECT"},
    {58, "PDN_Disconnect_Req", "ST_LTE_PDN_DISCONNECT_REQ"},
    {59, "PDN_Disconnect_Reject", "ST_LTE_PDN_DISCONNECT_REJECT"},
    {60, "Bearer_Resource_Alloc_Req", "ST_LTE_BEARER_RESOURCE_ALLOC_REQ"},
    {61, "Bearer_Resource_Alloc_Reject", "ST_LTE_BEARER_RESOURCE_ALLOC_REJECT"},
    {62, "Bearer_Resource_Modifyication_Req", "ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ"},
    {63, "Bearer_Resource_Modifyication_Reject", "ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT"},
    {64, "NULL", "NULL"},
    {65, "Esm_Info_Req", "ST_LTE_ESM_INFO_REQ"},
    {66, "Esm_Info_Response", "ST_LTE_ESM_INFO_RESPONSE"},
    {67, "Notification_IE", "ST_LTE_NOTIFICATION_IE"},
    {68, "Esm_Dummy_Msg", "ST_LTE_ESM_DUMMY_MSG"},
    {69, "NULL", "NULL"},
    {70, "NULL", "NULL"},
    {71, "NULL", "NULL"},
    {72, "NULL", "NULL"},
    {73, "NULL", "NULL"},
    {74, "NULL", "NULL"},
    {75, "NULL", "NULL"},
    {76, "NULL", "NULL"},
    {77, "NULL", "NULL"},
    {78, "NULL", "NULL"},
    {79, "NULL", "NULL"},
    {80, "Esm_Sta", "ST_LTE_ESM_STA"},
    {81, "NULL", "NULL"},
    {82, "NULL", "NULL"},
    {83, "Esm_Data_Trans", "ST_LTE_ESM_DATA_TRANSP"},
    {84, "Secur_Protected_Nas_msg", "ST_LTE_SECUR_PROTECTED_NAS_MSG"},
    {85, "SERVICE_REQ", "ST_LTE_SERVICE_REQ"},
    {86, "Ltc_Close_ue_Teloop", "ST_LTC_CLOSE_UE_TEST_LOOP"},
    {87, "Ltc_Close_ue_Teloop_Complete", "ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE"},
    {88, "Ltc_Open_ue_Teloop", "ST_LTC_OPEN_UE_TEST_LOOP"},
    {89, "Ltc_Open_ue_Teloop_Complete", "ST_LTC_OPEN_UE_TEST_LOOP_COMPLETE"},
    {90, "Ltc_Activate_Temode", "ST_LTC_ACTIVATE_TEST_MODE"},
    {91, "Ltc_Activate_Temode_Complete", "ST_LTC_ACTIVATE_TEST_MODE_COMPLETE"},
    {92, "Ltc_Deactivate_Temode", "ST_LTC_DEACTIVATE_TEST_MODE"},
    {93, "LTC_DEACTIVATE_Temode_Complete", "ST_LTC_DEACTIVATE_TEST_MODE_COMPLETE"},
    {242, "release_complete", "ST_LTE_MSG_RELEASE_COMPLETE"},
    {258, "ms_facility", "ST_LTE_MSG_FACILITY"},
    // REGISTER: an uplink one is decoded as MS to network, a downlink one as network to MS
    // (the two structures differ in size), so the names follow the direction.
    {259, "register_ms_to_network", "ST_LTE_MSG_REGISTER_MS_TO_NETWORK",
     "register_network_to_ms", "ST_LTE_MSG_REGISTER_NETWORK_TO_MS"},
};

// Find searches by halving, which gives wrong results on an unsorted table, so a misplaced entry
// stops the build. Equal neighbours would pass this check, and Find would then return the first of
// them.
static_assert(std::is_sorted(std::begin(kNasNames), std::end(kNasNames),
                             [](const NasName& a, const NasName& b) { return a.index < b.index; }));

// Returns the entry with exactly this index, or null. The pointer refers to the constant table and
// never expires.
const NasName* Find(int index) {
  const auto it = std::lower_bound(std::begin(kNasNames), std::end(kNasNames), index,
                                   [](const NasName& e, int i) { return e.index < i; });
  // lower_bound stops at the first entry not below the index, which may be a different one: 100
  // lands on 242, so equality is tested. For 300 it returns the end, which must not be
  // dereferenced.
  return it != std::end(kNasNames) && it->index == index ? &*it : nullptr;
}

// The fixed text takes 15 characters and an int at most 11 with its sign, so with the terminator
// 27 of the 40 bytes are enough.
std::string Unknown(int index) {
  char text[40];
  std::snprintf(text, sizeof text, "unkown message %d", index);
  return text;
}

// The downlink text is used only when the flag says downlink and the entry has one; otherwise the
// uplink text serves both directions. For index 4 a downlink flag gives "Detach_Requester", while
// index 0 gives "Attach_Req" either way. Only the low 8 bits of flag reach the direction test.
std::string Pick(std::string_view uplink, std::string_view downlink, int flag) {
  const bool down = IsNasDownlink(static_cast<unsigned char>(flag));
  return std::string(down && !downlink.empty() ? downlink : uplink);
}

// Returns a reference so that creation and release act on the same pointer. Callers must hold
// InstanceMutex while they use it.
std::unique_ptr<CNasNames>& Instance() {
  static std::unique_ptr<CNasNames> instance;
  return instance;
}
// A function-local static is initialised once even when several threads arrive together, so the
// lock exists before its first use.
std::mutex& InstanceMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

// The check and the creation happen under one lock, so threads racing on the first call receive
// the same object. The instance keeps ownership; callers must not delete the pointer.
CNasNames* CNasNames::GetInstance() {
  std::lock_guard lock(InstanceMutex());
  if (!Instance()) Instance() = std::make_unique<CNasNames>();
  return Instance().get();
}

// Pointers obtained earlier from GetInstance dangle after this, so their users must have finished.
// A later GetInstance builds a new object, and releasing when none exists does nothing.
void CNasNames::ReleaseInstance() {
  std::lock_guard lock(InstanceMutex());
  Instance().reset();
}

// A reserved index and an absent one read differently: 22 has an entry and gives the text "NULL",
// while 94 has none and gives "unkown message 94".
std::string CNasNames::NasMsgName(int msg_index, int flag) const {
  const NasName* entry = Find(msg_index);
  return entry ? Pick(entry->name, entry->dl_name, flag) : Unknown(msg_index);
}

// The same lookup for the structure name. For 259 the flag matters, because the two directions
// name different structures.
std::string CNasNames::NasMsgStName(int msg_index, int flag) const {
  const NasName* entry = Find(msg_index);
  return entry ? Pick(entry->st_name, entry->dl_st_name, flag) : Unknown(msg_index);
}

// Here dir is compared with 0 and 1 exactly, unlike the flag of the name lookups, which goes
// through IsNasDownlink. A value such as 2 is reported as unknown.
std::string CNasNames::NasPduKindName(unsigned short dir) const {
  return dir == 0 ? "NAS_UL_AIR_MSG" : dir == 1 ? "NAS_DL_AIR_MSG" : "Unknown_PDU";
}

std::string CNasNames::NasDirName(unsigned short dir) const {
  return dir == 0 ? "UL" : dir == 1 ? "DL" : "Unknown_Dir";
}

// Returns NasDecode's result code unchanged. A structure handed out through out belongs to the
// caller and goes back through Free.
unsigned char CNasNames::Decode(const unsigned char* msg, AirStruct** out, int len,
                                int* msg_index, unsigned char dir,
                                unsigned char index_only) const {
  // NasDecode can return without writing the index, so it is preset to -1, which matches no table
  // entry, and a stale value from the caller cannot be taken for a result.
  if (msg_index) *msg_index = -1;
  // A negative length becomes 0, which NasDecode answers with kNasBadArguments. Converted
  // directly, -1 would turn into a length of 4294967295.
  return NasDecode(msg, out, len > 0 ? std::uint32_t(len) : 0, msg_index, dir, index_only);
}

void CNasNames::Free(AirStruct* p) const { NasFree(p); }

}  // namespace qn
