// A log another program writes is read only as a regular file.
#include "tracelens/capture/link/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/tests/test_support.h"

namespace qn {
namespace {

TEST(RegularFile, AFifoOrAFolderIsRefusedWithoutWaiting) {
  const qn::testing::TempDir dir;
  const std::string fifo = dir.Dir() + "log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir.Dir()}) {
    SCOPED_TRACE(path);
    const RegularFile file(path);  // a FIFO's open would wait for a writer
    EXPECT_EQ(file.fd(), -1);
    EXPECT_EQ(file.why(), "not a regular file");
  }
}

}  // namespace
}  // namespace qn
