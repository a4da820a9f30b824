// The one export of libdeltapak.so; everything else of the library stays inside it.
#include "deltapak/dff/qndiff/deltapak_file.h"

extern "C" int DeltapakFile(const char* old_source, const char* new_source, const char* out) {
  return qn::deltapak::DeltapakFileOfText(old_source, new_source, out);
}
