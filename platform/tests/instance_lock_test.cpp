/*
 * Tests a named lock kept as a file: how the file name is built, which folder it goes to, and that
 * a second holder is refused, in the same process or another. Tests that take a lock first point
 * XDG_RUNTIME_DIR or XDG_CACHE_HOME at a TempDir. Locals are destroyed in reverse order, so a lock
 * goes before its variable is restored, and the folder goes last.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/tests/test_support.h"

namespace qn {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(InstanceLock, FileNameKeepsSafeBytesAndEscapesTheRest) {
  EXPECT_EQ(InstanceLockFileName("Global\\MutexPortmux23327"),
            "qn-Global%5CMutexPortmux23327.lock");
  // Dots are kept but each slash becomes %2F, so the name stays a single path component.
  EXPECT_EQ(InstanceLockFileName("../etc/x"), "qn-..%2Fetc%2Fx.lock");
  EXPECT_EQ(InstanceLockFileName("a b%"), "qn-a%20b%25.lock");
}

// Permission bits without the file type; 0 when stat fails, so a missing path fails the mode
// checks.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(InstanceLock, LivesInTheRuntimeFolderElseInAFolderOfTheUsersOwn) {
  TempDir temp;
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", temp.Path().string());
    InstanceLock lock("Global\\MutexPortmux23324");
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(lock.LockPath(), temp.Path().string() + "/qn-Global%5CMutexPortmux23324.lock");
  }
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv cache("XDG_CACHE_HOME", (temp.Path() / "cache").string());
  const std::string folder = (temp.Path() / "cache" / "qn7300").string();
  InstanceLock lock("qn-lock-test");
  EXPECT_TRUE(lock.Held());
  EXPECT_EQ(lock.LockPath(), folder + "/qn-qn-lock-test.lock");
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(lock.LockPath()), 0600u);
}

TEST(InstanceLock, AFolderOpenToOthersIsClosedAndALinkIsRefused) {
  TempDir temp;
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv cache("XDG_CACHE_HOME", temp.Path().string());
  const std::string folder = (temp.Path() / "qn7300").string();
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  // The umask cuts the mode given to mkdir (0777 becomes 0755 under 022); chmod sets it in full.
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  EXPECT_TRUE(InstanceLock("qn-lock-open").Held());
  EXPECT_EQ(ModeOf(folder), 0700u);

  // The link's target was just closed to 0700, so the refusal comes from the link, not from the
  // mode.
  ASSERT_EQ(rename(folder.c_str(), (folder + "-moved").c_str()), 0);
  ASSERT_EQ(symlink((folder + "-moved").c_str(), folder.c_str()), 0);
  InstanceLock through_link("qn-lock-link");
  EXPECT_FALSE(through_link.Held());
  EXPECT_EQ(through_link.Error(), std::errc::permission_denied);
}

TEST(InstanceLock, SecondHolderFailsUntilTheFirstIsGone) {
  TempDir temp;
  ScopedEnv runtime("XDG_RUNTIME_DIR", temp.Path().string());
  // Optional, so that reset() can destroy the first holder in mid-test.
  std::optional<InstanceLock> first(std::in_place, "Global\\MutexPortmux23325");
  ASSERT_TRUE(first->Held());
  InstanceLock second("Global\\MutexPortmux23325");
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(second.Error(), std::errc::resource_unavailable_try_again);
  InstanceLock other_port("Global\\MutexPortmux23326");
  EXPECT_TRUE(other_port.Held());
  first.reset();
  EXPECT_TRUE(InstanceLock("Global\\MutexPortmux23325").Held());
}

TEST(InstanceLock, AnotherProcessIsRefused) {
  TempDir temp;
  ScopedEnv runtime("XDG_RUNTIME_DIR", temp.Path().string());
  InstanceLock lock("Global\\MutexPortmux23330");
  ASSERT_TRUE(lock.Held());
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child reports a refusal as exit code 0. _exit skips destructors, so the child's copy of
  // `temp` does not remove the folder the parent still uses.
  if (child == 0) _exit(InstanceLock("Global\\MutexPortmux23330").Held() ? 1 : 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(InstanceLock, MovedLockStaysHeld) {
  TempDir temp;
  ScopedEnv runtime("XDG_RUNTIME_DIR", temp.Path().string());
  InstanceLock moved = InstanceLock("moved");
  ASSERT_TRUE(moved.Held());
  EXPECT_FALSE(InstanceLock("moved").Held());
}

}  // namespace
}  // namespace qn
