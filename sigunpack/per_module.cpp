#include "sigunpack/per_module.h"

namespace sigunpack {
namespace {

// The compiled RRC and LPP modules are not in the library yet: every PDU is unknown.
constexpr AsnPduEntry kPerPdus[] = {{kPduTableEnd, 0, 0, nullptr}};

}  // namespace

const AsnPduEntry* PerPduTable() { return kPerPdus; }

}  // namespace sigunpack
