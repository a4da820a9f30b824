// The PDU table of the test build of the exported interface: the hand-written test modules.
#include "sigunpack/per_module.h"
#include "sigunpack/tests/test_modules.h"

namespace sigunpack {

const AsnPduEntry* PerPduTable() { return testing::kTestPdus; }

}  // namespace sigunpack
