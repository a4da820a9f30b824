// The dumpers the pointer-linked LPP message tree (ST_LPP_MSG_DYN) takes from its location and
// assistance-data parts: each fills a message's "CrtclExtens" branch from the address of the
// message's critical-extensions choice.
#pragma once

#include <cstdint>

#include "ethergram/core/dumper_conventions.h"
#include "ethergram/positioning/positioning_rows.h"

namespace qn::ethergram::positioning {

void DumpProvideLocatInfoCho1(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpProvideAssistDataCho1(const std::uint8_t* data, Nodes& out, const DumpContext& context);

// The OTDOA error choice and the reference EARFCN extension, shown alike in the location and the
// assistance-data trees.
void DumpOtdoaErr(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpOtdoaSignalMeasInfoSeq2(const std::uint8_t* data, Nodes& out, const DumpContext& context);

}  // namespace qn::ethergram::positioning

// The critical-extensions and c1 choices of the pointer-linked messages: the c1 choice behind a
// pointer, then the release-9 IEs behind a pointer, the three spares all shown as
// "CrtclExtensFuture".

#define POS_DYN_C1_CHOICE(table, st, r9_type, r9_name, r9_member, r9_rows)                   \
  constexpr Row table[] = {                                                                  \
      Choice(),                                                                              \
      IfChoice(0, POS_POINTER_BRANCH(r9_type, r9_name, st, u.r9_member, DumpRows<r9_rows>)), \
      IfChoice(1, POS_BYTE("NULL_SEQ", "CrtclExtensFuture", st, u.spare3)),                  \
      IfChoice(2, POS_BYTE("NULL_SEQ", "CrtclExtensFuture", st, u.spare2)),                  \
      IfChoice(3, POS_BYTE("NULL_SEQ", "CrtclExtensFuture", st, u.spare1)),                  \
  }
#define POS_DYN_CRITICAL_EXTENSIONS(table, st, c1_type, c1_rows)                              \
  constexpr Row table[] = {                                                                   \
      Choice(),                                                                               \
      IfChoice(0, POS_POINTER_BRANCH(c1_type, "*pC1", st, u.c1, DumpRows<c1_rows>)),          \
      IfChoice(1, POS_BYTE("NULL_SEQ", "CrtclExtensFuture", st, u.criticalExtensionsFuture)), \
  }
