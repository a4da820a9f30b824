/*
 * Builds display trees for test-loop control messages from decoded structures. Activation and the
 * header-only messages are plain row tables applied to the root. Closing a loop instead uses the
 * mode octet to pick one set-up form, and mode A needs code of its own because it holds a counted
 * list. No state is kept between calls.
 */
#include "ethergram/nas/test_loop_trees.h"

#include <array>
#include <cstddef>

#include "ethergram/nas/nas_member_rows.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::ethergram::nas {
namespace {

using namespace qn::nas;

// The test-loop structures show their own bytes with the type text "UCHAR", the header "UINT8".
constexpr MemberRow Uchar(std::string_view name, std::size_t offset) {
  // Only the displayed type text changes; the octet is read as for any U8 row.
  MemberRow row = U8(name, offset);
  row.type = "UCHAR";
  return row;
}

constexpr std::array kHeader = {
    Bits("b4ProtDiscriminator", 0, 0, 4),
    Bits("b4SkipIndicator", 0, 4, 4),
    U8("ucMsgType", offsetof(ST_LTC_MSG_HEADER, ucMsgType)),
};

constexpr std::array kHeaderOnly = {
    Branch("ST_LTC_MSG_HEADER", "MsgHeader", 0, DumpRows<kHeader>),
};
constexpr std::array kActivateTestMode = {
    Branch("ST_LTC_MSG_HEADER", "MsgHeader", 0, DumpRows<kHeader>),
    Uchar("ucUeTestLoopMode", offsetof(ST_LTC_ACTIVATE_TEST_MODE, ucUeTestLoopMode)),
};

// Taken from the structure sizes, so the bound follows the real array. The "[8]" in the label
// below is plain text and does not.
constexpr std::size_t kLbSetupEntries =
    sizeof(ST_LTC_CLOSE_UE_TEST_LOOP_A_LB_SETUP::LoopALBSetupList) /
    sizeof(ST_LTC_LOOP_A_LB_SETUP_LIST);

// One LB setup DRB entry of mode A, its three octets raw.
void AddLbSetupDrb(Nodes& out, const std::uint8_t* entry) {
  constexpr std::size_t kOctets = sizeof(ST_LTC_LOOP_A_LB_SETUP_LIST::ucLBSetupDrb);
  // The three octets appear as decimal leaves under one array node; `entry` must point at the
  // start of a list entry.
  AddArray(out, "UCHAR", "ucLBSetupDrb[3]", kOctets, [&](std::size_t i, Nodes& leaves) {
    AddDecimal(leaves, "UCHAR", ElementName(i), entry[i]);
  });
}

// The count, then the entries it names, never more than the list holds.
void DumpModeA(const std::uint8_t* data, Nodes& out, const DumpContext&) {
  const std::uint8_t count =
      data[offsetof(ST_LTC_CLOSE_UE_TEST_LOOP_A_LB_SETUP, ucALBSetupListNumber)];
  const std::uint8_t* list =
      data + offsetof(ST_LTC_CLOSE_UE_TEST_LOOP_A_LB_SETUP, LoopALBSetupList);
  // The stored count is shown before it is clamped, so a count of 12 appears as 12 above a list
  // cut to the array's capacity.
  AddDecimal(out, "UCHAR", "ucALBSetupListNumber", count);
  AddArray(out, "ST_LTC_LOOP_A_LB_SETUP_LIST", "LoopALBSetupList[8]",
           ClampCount(count, kLbSetupEntries), [&](std::size_t i, Nodes& elements) {
             AddBranch(elements, "ST_LTC_LOOP_A_LB_SETUP_LIST", ElementName(i),
                       [&](Nodes& children) {
                         AddLbSetupDrb(children, list + i * sizeof(ST_LTC_LOOP_A_LB_SETUP_LIST));
                       });
           });
}

constexpr std::array kModeB = {Uchar("ucIpPduDelay", 0)};
// Modes G and H share this table and the same structure.
constexpr std::array kModeGh = {
    Uchar("ucOperMode", offsetof(ST_LTC_CLOSE_UE_TEST_LOOP_GH_LB_SETUP, ucOperMode)),
    Uchar("ucReptNum", offsetof(ST_LTC_CLOSE_UE_TEST_LOOP_GH_LB_SETUP, ucReptNum)),
    Uchar("ucUplinkDataDelay", offsetof(ST_LTC_CLOSE_UE_TEST_LOOP_GH_LB_SETUP, ucUplinkDataDelay)),
};

// Test loop modes 0 (A), 1 (B), 6 (G) and 7 (H) have a set-up.
constexpr ChoiceForm kLoopSetups[] = {
    {0, "ST_LTC_CLOSE_UE_TEST_LOOP_A_LB_SETUP", "UeTestLoopALBSetup", DumpModeA},
    {1, "ST_LTC_CLOSE_UE_TEST_LOOP_B_LB_SETUP", "UeTestLoopBLBSetup", DumpRows<kModeB>},
    {6, "ST_LTC_CLOSE_UE_TEST_LOOP_GH_LB_SETUP", "UeTestLoopGHLBSetup", DumpRows<kModeGh>},
    {7, "ST_LTC_CLOSE_UE_TEST_LOOP_GH_LB_SETUP", "UeTestLoopGHLBSetup", DumpRows<kModeGh>},
};

}  // namespace

void DumpCloseUeTestLoop(const std::uint8_t* data, AirStructRoot& root,
                         const DumpContext& context) {
  // The mode A member's offset serves as the base for all modes, since the form tables read the
  // set-up from that one place. The mode octet is only the selector, and a mode without an entry
  // in kLoopSetups adds nothing.
  AddChoiceForm(root.items, data + offsetof(ST_LTC_CLOSE_UE_TEST_LOOP, UeTestLoopALBSetup),
                data[offsetof(ST_LTC_CLOSE_UE_TEST_LOOP, ucUeTestLoopMode)], kLoopSetups, context);
}
void DumpActivateTestMode(const std::uint8_t* data, AirStructRoot& root,
                          const DumpContext& context) {
  AddMemberRows(root.items, data, kActivateTestMode, context);
}
void DumpTestLoopHeaderOnly(const std::uint8_t* data, AirStructRoot& root,
                            const DumpContext& context) {
  // The table reads the header alone, so one function can serve any message that starts with it.
  AddMemberRows(root.items, data, kHeaderOnly, context);
}

}  // namespace qn::ethergram::nas
