// The compiled description of the seven LCS operations (TS 24.080 arguments and results with
// TS 29.002 data types) that the BER engine walks: operations 0 to 6, each the root of its
// STB_ structure (lcs_structures.h).
#pragma once

#include "sigunpack/ber_tables.h"

namespace sigunpack {

// Rows for operations 0 to 6, then the end row.
const AsnBerPduEntry* LcsPduTable();
const AsnBerModuleTables& LcsModule();

}  // namespace sigunpack
