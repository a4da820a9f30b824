// The top-level dumpers of the NB-IoT RRC messages, one per structure name of the name dispatch.
// Each appends one item "Msg", typed after the message type, holding the message's tree.
#pragma once

#include "ethergram/core/root_dumper.h"

namespace qn::ethergram::rrc {

void DumpBcchBchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpBcchDlSchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpPcchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpDlCcchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpDlDcchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpUlCcchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpUlDcchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);

}  // namespace qn::ethergram::rrc
