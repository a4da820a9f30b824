/*
 * Exercises the library's entry point, which takes a structure name, a pointer to the raw
 * structure, a root to fill and a release number, and returns 1 when it has built a tree and 0
 * otherwise. The tests run the full list of known names over zeroed memory, then names that come
 * close to known ones, null data, and a one-byte structure whose whole tree can be checked. A
 * refused request must leave the caller's root untouched. The last test repeats requests from
 * several threads at once.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "ethergram/core/ethergram.h"
#include "ethergram/core/tests/air_struct_tree_text.h"

namespace qn::ethergram {
namespace {

using testing::TreeText;

// The structure names the library shows, in the order it compares them.
constexpr std::array<const char*, 88> kNames = {
    "ST_BCCH_BCH_MSG_NB",
    "ST_BCCH_DL_SCH_MSG_NB",
    "ST_PCCH_MSG_NB",
    "ST_DL_CCCH_MSG_NB",
    "ST_DL_DCCH_MSG_NB",
    "ST_UL_CCCH_MSG_NB",
    "ST_UL_DCCH_MSG_NB",
    "ST_LPP_MSG",
    "ST_LPP_MSG_DYN",
    "STB_LCS_MOLR_ARG",
    "STB_LCS_MOLR_RES",
    "STB_LOCAT_NOTIFICATION_ARG",
    "STB_LOCAT_NOTIFICATION_RES",
    "STB_LCS_PERIOD_LOCAT_CANCELLATION_ARG",
    "STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG",
    "STB_LCS_PERIOD_TRIGGERED_INVOKE_RES",
    "ST_LTE_PDN_CONNECTIVITY_REQ",
    "ST_LTE_PDN_CONNECTIVITY_REJECT",
    "ST_LTE_PDN_DISCONNECT_REJECT",
    "ST_LTE_PDN_DISCONNECT_REQ",
    "ST_LTE_TRACKING_AREA_UPDATE_REQ",
    "ST_LTE_TRACKING_AREA_UPDATE_ACCEPT",
    "ST_LTE_TAU_COMPLETE",
    "ST_LTE_TRACKING_AREA_UPDATE_REJECT",
    "ST_LTE_ATTACH_REJECT",
    "ST_LTE_ATTACH_REQ",
    "ST_LTE_ATTACH_ACCEPT",
    "ST_LTE_ATTACH_COMPLETE",
    "ST_LTE_DETACH_REQUEST_TER",
    "ST_LTE_DETACH_REQUEST_ORI",
    "ST_LTE_DETACH_ACCEPT_ORI",
    "ST_LTE_DETACH_ACCEPT_TER",
    "ST_LTE_EXTENDED_SERVICE_REQ",
    "ST_LTE_CTRL_PLANE_SERV_REQ",
    "ST_LTE_SERV_REJECT",
    "ST_LTE_SERV_ACCEPT",
    "ST_LTE_GUTI_REALLOCATION_COMMAND",
    "ST_LTE_GUTI_REALLOCATION_COMPLETE",
    "ST_LTE_AUTHENTICATION_REQUEST",
    "ST_LTE_AUTHENTICATION_RESPONSE",
    "ST_LTE_AUTHENTICATION_REJECT",
    "ST_LTE_IDENTITY_REQUEST",
    "ST_LTE_ID_RESPONSE",
    "ST_AUTH_FAIL_IE",
    "ST_LTE_SECUR_MODE_COMMAND",
    "ST_LTE_MSG_SECUR_MODE_CMPL",
    "ST_LTE_SECURITY_MODE_REJECT",
    "ST_LTE_EMM_STATUS",
    "ST_LTE_EMM_INFORMATION",
    "ST_LTE_DOWNLINK_NAS_TRANSPORT",
    "ST_LTE_UL_NAS_TRANSP",
    "ST_LTE_DL_GENERIC_NAS_TRANSP",
    "ST_LTE_UL_GENERIC_NAS_TRANSP",
    "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ",
    "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT",
    "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT",
    "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ",
    "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT",
    "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT",
    "ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REQ",
    "ST_LTE_MODIFY_EPS_BEARER_CONTEXT_ACCEPT",
    "ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT",
    "ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ",
    "ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT",
    "ST_LTE_BEARER_RESOURCE_ALLOC_REQ",
    "ST_LTE_BEARER_RESOURCE_ALLOC_REJECT",
    "ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ",
    "ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT",
    "ST_LTE_ESM_INFO_REQ",
    "ST_LTE_ESM_INFO_RESPONSE",
    "ST_LTE_NOTIFICATION_IE",
    "ST_LTE_ESM_DUMMY_MSG",
    "ST_LTE_ESM_STA",
    "ST_LTE_ESM_DATA_TRANSP",
    "ST_LTE_SECUR_PROTECTED_NAS_MSG",
    "ST_LTE_SERVICE_REQ",
    "ST_LTC_CLOSE_UE_TEST_LOOP",
    "ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE",
    "ST_LTC_OPEN_UE_TEST_LOOP",
    "ST_LTC_OPEN_UE_TEST_LOOP_COMPLETE",
    "ST_LTC_ACTIVATE_TEST_MODE",
    "ST_LTC_ACTIVATE_TEST_MODE_COMPLETE",
    "ST_LTC_DEACTIVATE_TEST_MODE",
    "ST_LTC_DEACTIVATE_TEST_MODE_COMPLETE",
    "ST_LTE_MSG_REGISTER_MS_TO_NETWORK",
    "ST_LTE_MSG_REGISTER_NETWORK_TO_MS",
    "ST_LTE_MSG_FACILITY",
    "ST_LTE_MSG_RELEASE_COMPLETE",
};

TEST(ParseAirStructByName, EveryListedNameGivesATree) {
  // The largest listed structure, MODIFY EPS BEARER CONTEXT REQUEST, is just under 8 KB.
  alignas(8) static char structure[16384] = {};
  // The array's size is written out, so it must change with the list: a surplus name fails to
  // compile, but a missing one leaves a null pointer at the end that this loop would pass on.
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    // A fresh root for each name, so that the name and items checked below can only come from this
    // call.
    AirStructRoot root;
    EXPECT_EQ(ParseAirStructByName(name, structure, root, 0), 1);
    EXPECT_EQ(root.name, name);
    EXPECT_FALSE(root.items.empty());
  }
}

// A root that already holds something, to see that an unanswered request leaves it as it came.
AirStructRoot Prefilled() {
  AirStructRoot root;
  root.name = "before";
  root.items.emplace_back("UINT8", "ucKept", "1", kLeaf);
  return root;
}

TEST(ParseAirStructByName, OtherNamesGiveZeroAndLeaveTheRoot) {
  // Matching is exact: a change of case, an added blank or line break, a dropped last letter or a
  // doubled one each make a different name. The empty name matches nothing either.
  const char* const names[] = {
      "st_lte_attach_req",
      "ST_LTE_ATTACH_REQ ",
      " ST_LTE_ATTACH_REQ",
      "ST_LTE_ATTACH_RE",
      "ST_LTE_ATTACH_REQQ",
      "St_LTE_ATTACH_REQ",
      "",
      "ST_SC_MCCH_MSG_NB",
      "UE_Capability_NB_Ext_r14_IEs",
      "NULL",
      "ST_LTE_ATTACH_REQ\n",
  };
  alignas(8) char structure[4096] = {};
  const std::string expected = TreeText(Prefilled());
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Rebuilt for each name, so a root altered by one failing case cannot spoil the next.
    AirStructRoot root = Prefilled();
    EXPECT_EQ(ParseAirStructByName(name, structure, root, 0), 0);
    EXPECT_EQ(TreeText(root), expected);
  }
  // A name with an embedded zero is not the name before it.
  AirStructRoot root = Prefilled();
  // The explicit length of 19 covers the 17 letters of the valid name, the zero byte and the x.
  // Without it the string would end at the zero and equal the valid name.
  EXPECT_EQ(ParseAirStructByName(std::string("ST_LTE_ATTACH_REQ\0x", 19), structure, root, 0), 0);
}

TEST(ParseAirStructByName, NullDataGivesZero) {
  // Both calls share this root, so the checks at the end cover both refusals: it must still have
  // no name and no items.
  AirStructRoot root;
  EXPECT_EQ(ParseAirStructByName("ST_LTE_ATTACH_REQ", nullptr, root, 0), 0);
  EXPECT_EQ(ParseAirStructByName("STB_LCS_PERIOD_TRIGGERED_INVOKE_RES", nullptr, root, 2), 0);
  EXPECT_EQ(root.name, "");
  EXPECT_TRUE(root.items.empty());
}

TEST(ParseAirStructByName, OneByteResultShowsThePlaceholderLeaf) {
  struct Case {
    unsigned char byte;
    const char* expected;
  };
  const Case cases[] = {
      {0, "STB_LCS_PERIOD_TRIGGERED_INVOKE_RES\n  NULL_SEQ placehold = \"0\"\n"},
      {200, "STB_LCS_PERIOD_TRIGGERED_INVOKE_RES\n  NULL_SEQ placehold = \"200\"\n"},
  };
  for (const Case& c : cases) {
    // A single char is the whole structure, so this test suits only a name whose parser reads one
    // byte.
    char structure = static_cast<char>(c.byte);
    AirStructRoot root;
    EXPECT_EQ(ParseAirStructByName("STB_LCS_PERIOD_TRIGGERED_INVOKE_RES", &structure, root, 1), 1);
    EXPECT_EQ(TreeText(root), c.expected);
  }
}

// The library keeps no state between requests: requests on several threads, each with its own
// structure and release, each get the tree of their own structure.
TEST(ParseAirStructByName, ConcurrentRequestsGetTheirOwnTrees) {
  std::vector<std::thread> threads;
  for (int release = 0; release < 3; ++release) {
    threads.emplace_back([release] {
      // The threads use 100, 101 and 102, which fit a char whether it is signed or not. A
      // different byte for each thread makes a tree mixed up between threads show as a wrong
      // value.
      char structure = static_cast<char>(100 + release);
      for (int i = 0; i < 2000; ++i) {
        AirStructRoot root;
        // Index 15 is STB_LCS_PERIOD_TRIGGERED_INVOKE_RES, the one-byte structure. Reordering
        // kNames would pair the single char with a larger structure, which would be read past its
        // end. A failed assertion leaves only this thread's function.
        ASSERT_EQ(ParseAirStructByName(kNames[15], &structure, root, release), 1);
        ASSERT_EQ(root.items.at(0).value, std::to_string(100 + release));
      }
    });
  }
  // Every thread must be joined before the vector goes, since destroying a joinable std::thread
  // ends the program.
  for (auto& t : threads) t.join();
}

}  // namespace
}  // namespace qn::ethergram
