#include "ethergram/core/lazy_sigunpack_binding.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "platform/tests/test_support.h"

namespace qn::ethergram {
namespace {

const unsigned char kMessage[] = {0x30};

// A program folder holding a decoder library as libsigunpack.so, and the test's own hold on that
// library so that the counters of the counting double can be read after the binding let go.
class LazySigunpackBindingTest : public ::testing::Test {
 protected:
  void Install(const char* library) {
    std::filesystem::copy_file(library, SigunpackLibraryPath(program_.Path()),
                               std::filesystem::copy_options::overwrite_existing);
  }
  int Counter(const char* name) {
    if (!hold_) hold_ = dlopen(SigunpackLibraryPath(program_.Path()).c_str(), RTLD_NOW);
    auto fn = reinterpret_cast<int (*)()>(dlsym(hold_, name));
    return fn ? fn() : -1;
  }
  void TearDown() override {
    if (hold_) dlclose(hold_);
  }

  qn::testing::TempDir program_;
  void* hold_ = nullptr;
};

TEST_F(LazySigunpackBindingTest, BindsOnFirstUseOnly) {
  Install(FAKE_SIGUNPACK_FULL);
  LazySigunpackBinding lazy(program_.Path());
  EXPECT_EQ(Counter("FakeInitCalls"), 0);  // constructing binds nothing
  EXPECT_TRUE(lazy.Get().IsLoaded());
  EXPECT_EQ(&lazy.Get(), &lazy.Get());
  EXPECT_EQ(Counter("FakeInitCalls"), 1);
  EXPECT_EQ(Counter("FakeUnintCalls"), 0);
}

// The second family's slots hold the library's "...Ber" exports.
TEST_F(LazySigunpackBindingTest, DecodesThroughBothFamilies) {
  Install(FAKE_SIGUNPACK_FULL);
  LazySigunpackBinding lazy(program_.Path());
  void* rrc = nullptr;
  void* lcs = nullptr;
  EXPECT_EQ(lazy.Get().MsgDecodeOnline(0, kMessage, 1, &rrc), 52);
  EXPECT_EQ(lazy.Get().MsgDecodeOnlinePer(0, kMessage, 1, &lcs), 20);
  EXPECT_EQ(Counter("FakeLiveBlocks"), 2);
  lazy.Get().FreeMem(rrc);
  lazy.Get().FreeMemPer(lcs);
  EXPECT_EQ(Counter("FakeLiveBlocks"), 0);
  EXPECT_EQ(lazy.Get().GetStructNamePer(6), "lcs struct 6");
}

TEST_F(LazySigunpackBindingTest, ReleaseCallsUnintOnceAndOnlyWhenBound) {
  Install(FAKE_SIGUNPACK_FULL);
  { LazySigunpackBinding unused(program_.Path()); }
  EXPECT_EQ(Counter("FakeInitCalls"), 0);
  EXPECT_EQ(Counter("FakeUnintCalls"), 0);
  {
    LazySigunpackBinding used(program_.Path());
    used.Get();
    used.Get();
  }
  EXPECT_EQ(Counter("FakeInitCalls"), 1);
  EXPECT_EQ(Counter("FakeUnintCalls"), 1);
}

TEST_F(LazySigunpackBindingTest, MissingLibraryGivesEmptyResultsAndIsNotRetried) {
  LazySigunpackBinding lazy(program_.Path());
  EXPECT_FALSE(lazy.Get().IsLoaded());
  void* out = nullptr;
  EXPECT_EQ(lazy.Get().MsgDecodeOnline(8, kMessage, 1, &out), 0);
  EXPECT_EQ(out, nullptr);
  lazy.Get().FreeMem(out);
  Install(FAKE_SIGUNPACK_FULL);  // appears later: the binding stays as it was
  EXPECT_FALSE(lazy.Get().IsLoaded());
  EXPECT_EQ(Counter("FakeInitCalls"), 0);
}

TEST_F(LazySigunpackBindingTest, ConcurrentFirstUsesBindOnce) {
  Install(FAKE_SIGUNPACK_FULL);
  LazySigunpackBinding lazy(program_.Path());
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&lazy] { lazy.Get().GetPDUStr(1); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Counter("FakeInitCalls"), 1);
}

// The viewer and Ethergram bind the same decoder; releasing Ethergram's binding leaves the
// viewer's decoding (the decoder counts its openings).
TEST_F(LazySigunpackBindingTest, ReleasingItLeavesTheViewersBindingWorking) {
  Install(SIGUNPACK_LIBRARY);
  CSigunpackBinding viewer;
  ASSERT_EQ(viewer.Load(SigunpackLibraryPath(program_.Path())), 1);
  {
    LazySigunpackBinding lazy(program_.Path());
    ASSERT_TRUE(lazy.Get().IsLoaded());
    EXPECT_EQ(lazy.Get().GetRRCMsgType(3, kMessage, 1), "RRCConnectionSetup-NB");
    EXPECT_EQ(lazy.Get().GetStructNamePer(5), "STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG");
  }
  EXPECT_EQ(viewer.GetRRCMsgType(3, kMessage, 1), "RRCConnectionSetup-NB");
  EXPECT_EQ(viewer.GetStructNamePer(5), "STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG");
}

// Ethergram's own binding takes the decoder the suite built beside the program, which for the
// tests is the build's output folder, whatever program folder QN_HOME names.
TEST(LazySigunpackBindingProcess, FindsTheDecoderBesideTheExecutableWhateverQnHome) {
  qn::testing::TempDir elsewhere;
  qn::testing::ScopedEnv home("QN_HOME", elsewhere.Dir());
  CSigunpackBinding& binding = LazySigunpackBinding::Process().Get();
  ASSERT_TRUE(binding.IsLoaded());
  EXPECT_EQ(binding.GetStructName(9), "ST_LPP_MSG");
  EXPECT_EQ(binding.GetStructNamePer(0), "STB_LCS_MOLR_ARG");
}

}  // namespace
}  // namespace qn::ethergram
