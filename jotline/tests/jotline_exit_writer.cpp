// Queues many lines and returns from main at once, so most of them are still queued when the
// program exits: the drain at unload has to write them all.
#include <cstdlib>

#include "jotline/jotline.h"

int main(int argc, char** argv) {
  int lines = argc > 1 ? std::atoi(argv[1]) : 0;
  for (int i = 0; i < lines; ++i) qn::WriteJotline("line %d", i);
  return 0;
}
