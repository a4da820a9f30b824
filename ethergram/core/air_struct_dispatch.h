// The structure-name dispatch: a decoded structure's type name selects the dumper that fills its
// display tree. Names are matched exactly (case and blanks count). The decoders' structures
// without an entry (ST_SC_MCCH_MSG_NB, UE_Capability_NB_Ext_r14_IEs, the NAS decoder's "NULL")
// are shown by the viewer without this library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ethergram/core/air_struct_tree.h"
#include "ethergram/core/dump_context.h"

namespace qn::ethergram {

inline constexpr std::size_t kAirStructCount = 88;

// 1 .. kAirStructCount: the name's place in the order of comparison; 0 for a name not listed.
int AirStructPosition(std::string_view struct_name);
// The name at `position` (1 .. kAirStructCount); empty for any other position.
std::string_view AirStructName(int position);

// 1 with the root named after the structure and filled from `data`; 0 for a name not listed or
// null data, with the root left as it came.
int DispatchAirStruct(std::string_view struct_name, const std::uint8_t* data, AirStructRoot& root,
                      const DumpContext& context);

}  // namespace qn::ethergram
