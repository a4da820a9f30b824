// What one tree request carries down to every dumper: the 3GPP release the viewer asks for and
// the decoder binding for the one dumper that decodes an embedded container. It is passed by
// argument, never kept process-wide, so requests on several threads do not see each other's
// release.
#pragma once

#include <initializer_list>

namespace qn::ethergram {

class LazySigunpackBinding;

// The release selector's values.
inline constexpr int kRelease13 = 0;
inline constexpr int kRelease14 = 1;
inline constexpr int kReleaseMaster = 2;

struct DumpContext {
  int release = kRelease13;
  LazySigunpackBinding* decoder = nullptr;  // null: no decoder, embedded containers stay empty

  // A release-dependent member is shown only under the releases its table names.
  bool ShowsIn(std::initializer_list<int> releases) const {
    for (int r : releases)
      if (r == release) return true;
    return false;
  }
};

}  // namespace qn::ethergram
