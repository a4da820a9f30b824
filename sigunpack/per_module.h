// The PDU table of the PER PDUs that the library decodes, ended by a kPduTableEnd entry. A
// catalogue PDU without an entry decodes as an unknown PDU.
#pragma once

#include "sigunpack/asn_tables.h"

namespace sigunpack {

const AsnPduEntry* PerPduTable();

}  // namespace sigunpack
