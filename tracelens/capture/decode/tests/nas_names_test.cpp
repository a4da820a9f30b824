/*
 * Pins the texts CNasNames gives for message indexes and directions, and the results its Decode
 * reports. A table drives both name lookups with the same index and flag, so display name and
 * structure name are checked as a pair. The last test goes through the process-wide instance, from
 * another thread and again after a release.
 */
#include "tracelens/capture/decode/nas_names.h"

#include <gtest/gtest.h>

#include <thread>

namespace qn {
namespace {

// One lookup and both expected texts; name is just the label shown when a row fails.
struct NasNameCase {
  const char* name;
  int index;
  // In the rows where direction matters, 1 picks the downlink text, while 0, 2 and 7 pick the
  // uplink one.
  int flag;
  const char* display;
  const char* structure;
};

// Texts are compared exactly, odd spellings included, so correcting one here breaks the match.
// Reserved indexes give "NULL" for both names, whereas indexes outside the known ranges give a
// text with the number in it, such as -1 or 94. Index 258 cut to 8 bits would be 2 and come back
// as Attach_Complete, which is why both have a row.
constexpr NasNameCase kNasNameCases[] = {
    {"first EMM", 0, 0, "Attach_Req", "ST_LTE_ATTACH_REQ"},
    {"detach request uplink", 4, 0, "Detach_Requeori", "ST_LTE_DETACH_REQUEST_ORI"},
    {"detach request downlink", 4, 1, "Detach_Requester", "ST_LTE_DETACH_REQUEST_TER"},
    {"detach accept uplink", 5, 0, "Detach_accept_Ori", "ST_LTE_DETACH_ACCEPT_ORI"},
    {"detach accept direction 7 is uplink", 5, 7, "Detach_accept_Ori", "ST_LTE_DETACH_ACCEPT_ORI"},
    {"register direction 2 is uplink", 259, 2, "register_ms_to_network",
     "ST_LTE_MSG_REGISTER_MS_TO_NETWORK"},
    {"reserved", 6, 0, "NULL", "NULL"},
    {"reserved run", 75, 1, "NULL", "NULL"},
    {"short structure name", 9, 0, "Tracking_Area_Update_Complete", "ST_LTE_TAU_COMPLETE"},
    {"kept spelling", 29, 0, "MSsg_Secur_Mode_Cmpl", "ST_LTE_MSG_SECUR_MODE_CMPL"},
    {"last EMM", 40, 0, "UL_Generic_Nas_Transport", "ST_LTE_UL_GENERIC_NAS_TRANSP"},
    {"first ESM", 41, 0, "Activate_Default_Eps_Bearer_Context_Req",
     "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ"},
    {"kept spelling ESM", 62, 0, "Bearer_Resource_Modifyication_Req",
     "ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ"},
    {"last ESM", 83, 0, "Esm_Data_Trans", "ST_LTE_ESM_DATA_TRANSP"},
    {"security protected", 84, 0, "Secur_Protected_Nas_msg", "ST_LTE_SECUR_PROTECTED_NAS_MSG"},
    {"service request", 85, 1, "SERVICE_REQ", "ST_LTE_SERVICE_REQ"},
    {"last test loop", 93, 0, "LTC_DEACTIVATE_Temode_Complete",
     "ST_LTC_DEACTIVATE_TEST_MODE_COMPLETE"},
    {"past the test loop", 94, 0, "unkown message 94", "unkown message 94"},
    {"release complete", 242, 0, "release_complete", "ST_LTE_MSG_RELEASE_COMPLETE"},
    {"facility is not cut to 8 bits", 258, 0, "ms_facility", "ST_LTE_MSG_FACILITY"},
    {"index 2 is not 258", 2, 0, "Attach_Complete", "ST_LTE_ATTACH_COMPLETE"},
    {"register uplink", 259, 0, "register_ms_to_network", "ST_LTE_MSG_REGISTER_MS_TO_NETWORK"},
    {"register downlink", 259, 1, "register_network_to_ms", "ST_LTE_MSG_REGISTER_NETWORK_TO_MS"},
    {"no index", -1, 0, "unkown message -1", "unkown message -1"},
    {"large index", 100000, 0, "unkown message 100000", "unkown message 100000"},
};

TEST(NasNames, NamesMessagesByIndexAndDirection) {
  const CNasNames names;
  for (const auto& c : kNasNameCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(names.NasMsgName(c.index, c.flag), c.display);
    EXPECT_EQ(names.NasMsgStName(c.index, c.flag), c.structure);
  }
}

TEST(NasNames, NamesDirections) {
  const CNasNames names;
  EXPECT_EQ(names.NasPduKindName(0), "NAS_UL_AIR_MSG");
  EXPECT_EQ(names.NasPduKindName(1), "NAS_DL_AIR_MSG");
  EXPECT_EQ(names.NasPduKindName(2), "Unknown_PDU");
  EXPECT_EQ(names.NasDirName(0), "UL");
  EXPECT_EQ(names.NasDirName(1), "DL");
  EXPECT_EQ(names.NasDirName(2), "Unknown_Dir");
}

TEST(NasNames, DecodeForwardsToTheCodecAndPresetsTheIndex) {
  const CNasNames names;
  const unsigned char attach_request[] = {0x07, 0x41, 0x71};
  const unsigned char unknown_discriminator[] = {0x05, 0x41, 0x71};
  // 17 is neither expected result, so the checks below prove that Decode wrote the index: 0 for
  // the decoded message, -1 for the one not handled.
  int index = 17;
  EXPECT_EQ(names.Decode(attach_request, nullptr, sizeof attach_request, &index, 0, 1),
            kNasDecoded);
  EXPECT_EQ(index, 0);
  index = 17;
  EXPECT_EQ(names.Decode(unknown_discriminator, nullptr, 3, &index, 0, 1), kNasNotHandled);
  EXPECT_EQ(index, -1);
  // A null message, a negative length and a null index pointer are each refused. The null second
  // argument is not the cause, since the successful call above passes it too.
  EXPECT_EQ(names.Decode(nullptr, nullptr, 3, &index, 0, 1), kNasBadArguments);
  EXPECT_EQ(names.Decode(attach_request, nullptr, -5, &index, 0, 1), kNasBadArguments);
  EXPECT_EQ(names.Decode(attach_request, nullptr, 3, nullptr, 0, 1), kNasBadArguments);
  names.Free(nullptr);
}

// Every thread reaches the same instance; after a release a new one names messages again.
TEST(NasNames, ProcessWideInstance) {
  const CNasNames* from_thread = nullptr;
  // The join comes before the comparison, so from_thread is written before this thread reads it.
  std::thread([&] { from_thread = CNasNames::GetInstance(); }).join();
  EXPECT_EQ(from_thread, CNasNames::GetInstance());
  CNasNames::ReleaseInstance();
  EXPECT_EQ(CNasNames::GetInstance()->NasMsgName(242, 0), "release_complete");
  // The call above made a new instance, so it needs a release of its own.
  CNasNames::ReleaseInstance();
}

}  // namespace
}  // namespace qn
