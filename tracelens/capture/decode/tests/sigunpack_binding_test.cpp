/*
 * Exercises CSigunpackBinding against fake decoder libraries and the one from the build. A test
 * copies a library into a temporary program folder, loads it from there and calls through the
 * binding; the fakes answer with recognisable texts and count their calls and live blocks. Two
 * families of functions are covered, the plain names and those ending in Per, which a library may
 * offer together or without the second. The last tests cover sharing between threads and the
 * process-wide instance.
 */
#include "tracelens/capture/decode/sigunpack_binding.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/tests/test_support.h"

namespace qn {
namespace {

using testing::TempDir;

// The first byte comes back as "first ab" in the fake's text, which shows that the message pointer
// reached the library.
const unsigned char kMessage[] = {0xAB, 0x01, 0x02};

// A program folder holding one of the fake decoder libraries as libsigunpack.so.
class SigunpackBindingTest : public ::testing::Test {
 protected:
  // Overwriting lets a test install again in the same folder. A failed copy throws, so the test
  // stops before Load.
  std::filesystem::path Install(const char* fake) {
    const auto path = SigunpackLibraryPath(program_.Path());
    std::filesystem::copy_file(fake, path, std::filesystem::copy_options::overwrite_existing);
    return path;
  }
  // Keeps the library mapped for the test, so its counters outlive the binding's Unload.
  int Counter(const std::filesystem::path& path, const char* name) {
    // Opening a path that is already loaded yields the same mapping with one more reference, so
    // these are the very counters the binding's calls change. The handle is taken once and kept,
    // so later calls read that library whatever path they pass. A name that is not exported gives
    // -1, which cannot pass for a count.
    if (!hold_) hold_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto fn = reinterpret_cast<int (*)()>(dlsym(hold_, name));
    return fn ? fn() : -1;
  }
  // Gives back the single reference Counter took; a test that never called it has none to close.
  void TearDown() override {
    if (hold_) dlclose(hold_);
  }

  // Declared before binding_, so the folder is destroyed after the binding that loaded a library
  // from it.
  TempDir program_;
  CSigunpackBinding binding_;
  void* hold_ = nullptr;
};

TEST_F(SigunpackBindingTest, UnboundGivesEmptyResults) {
  // A non-null marker that is never dereferenced. With a null start, a call that wrote null could
  // not be told from one that left the pointer alone.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_FALSE(binding_.IsLoaded());
  EXPECT_EQ(binding_.GetRRCMsgType(0, kMessage, 3), "");
  EXPECT_EQ(binding_.GetRRCMsgTypePer(0, kMessage, 3), "");
  EXPECT_EQ(binding_.GetPDUStr(1), "");
  EXPECT_EQ(binding_.GetStructNamePer(1), "");
  EXPECT_EQ(binding_.MsgDecodeOnline(0, kMessage, 3, &out), 0);
  EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
  binding_.FreeMem(nullptr);
  // Unloading with nothing bound still reports 1.
  EXPECT_EQ(binding_.Unload(), 1);
}

TEST_F(SigunpackBindingTest, MissingLibraryIsNotLoaded) {
  // Nothing was installed, so the path names no file and Load returns 0 instead of throwing.
  EXPECT_EQ(binding_.Load(SigunpackLibraryPath(program_.Path())), 0);
  EXPECT_FALSE(binding_.IsLoaded());
  EXPECT_EQ(binding_.GetPDUStr(1), "");
}

TEST_F(SigunpackBindingTest, BindsBothFamiliesAndInitialises) {
  const auto path = Install(FAKE_SIGUNPACK_FULL);
  ASSERT_EQ(binding_.Load(path), 1);
  EXPECT_EQ(Counter(path, "FakeInitCalls"), 1);
  // Names only come back once Init ran.
  EXPECT_EQ(binding_.GetRRCMsgType(4, kMessage, 3), "rrc msg pdu 4 len 3 first ab");
  EXPECT_EQ(binding_.GetRRCMsgTypePer(2, kMessage, 3), "lcs msg op 2");  // by number alone
  EXPECT_EQ(binding_.GetPDUStr(3), "rrc pdu 3");
  EXPECT_EQ(binding_.GetPDUDir(3), "rrc dir 3");
  EXPECT_EQ(binding_.GetStructName(0), "rrc struct 0");
  EXPECT_EQ(binding_.GetPDUStrPer(5), "lcs pdu 5");
  EXPECT_EQ(binding_.GetPDUDirPer(5), "lcs dir 5");
  EXPECT_EQ(binding_.GetStructNamePer(6), "lcs struct 6");
  // The largest unsigned short is unknown to the fake; its text arrives unchanged, trailing
  // newline included.
  EXPECT_EQ(binding_.GetPDUStr(65535), "Unknown PDU 65535\n");
}

TEST_F(SigunpackBindingTest, TextResultsAreCopies) {
  ASSERT_EQ(binding_.Load(Install(FAKE_SIGUNPACK_FULL)), 1);
  // Were the result a view of the library's buffer, first would read "rrc pdu 2" after the next
  // call.
  const std::string first = binding_.GetPDUStr(1);
  const std::string second = binding_.GetPDUStr(2);  // overwrites the library's buffer
  EXPECT_EQ(first, "rrc pdu 1");
  EXPECT_EQ(second, "rrc pdu 2");
}

TEST_F(SigunpackBindingTest, DecodesAndFreesThroughTheLibrary) {
  const auto path = Install(FAKE_SIGUNPACK_FULL);
  ASSERT_EQ(binding_.Load(path), 1);
  void* rrc = nullptr;
  void* lcs = nullptr;
  // The result number comes from the return value and the decoded block through the out pointer.
  // Each block goes back through the free function of its own family, and the live count of 2 must
  // fall to 0.
  EXPECT_EQ(binding_.MsgDecodeOnline(0, kMessage, 3, &rrc), 52);
  EXPECT_EQ(binding_.MsgDecodeOnlinePer(0, kMessage, 3, &lcs), 20);
  ASSERT_NE(rrc, nullptr);
  ASSERT_NE(lcs, nullptr);
  EXPECT_EQ(Counter(path, "FakeLiveBlocks"), 2);
  binding_.FreeMem(rrc);
  binding_.FreeMemPer(lcs);
  EXPECT_EQ(Counter(path, "FakeLiveBlocks"), 0);
  void* failed = nullptr;
  // A failed decode returns -1 and leaves no block, unlike an unbound call, which returns 0.
  EXPECT_EQ(binding_.MsgDecodeOnline(7, kMessage, 3, &failed), -1);
  EXPECT_EQ(failed, nullptr);
}

TEST_F(SigunpackBindingTest, PlainOnlyLibraryLeavesTheSecondFamilyEmpty) {
  // Load succeeds although the second family is absent; its calls then act as if unbound, with
  // empty texts, 0 and an untouched out pointer.
  ASSERT_EQ(binding_.Load(Install(FAKE_SIGUNPACK_PLAIN)), 1);
  EXPECT_EQ(binding_.GetRRCMsgType(0, kMessage, 3), "rrc msg pdu 0 len 3 first ab");
  EXPECT_EQ(binding_.GetRRCMsgTypePer(0, kMessage, 3), "");
  EXPECT_EQ(binding_.GetStructNamePer(0), "");
  void* out = nullptr;
  EXPECT_EQ(binding_.MsgDecodeOnlinePer(0, kMessage, 3, &out), 0);
  EXPECT_EQ(out, nullptr);
}

TEST_F(SigunpackBindingTest, SecondLoadKeepsTheFirstLibrary) {
  const auto path = Install(FAKE_SIGUNPACK_FULL);
  ASSERT_EQ(binding_.Load(path), 1);
  // A second folder gives the other library its own path, so the refused Load is not merely a
  // repeat of the same file.
  TempDir other;
  const auto plain = SigunpackLibraryPath(other.Path());
  std::filesystem::copy_file(FAKE_SIGUNPACK_PLAIN, plain);
  EXPECT_EQ(binding_.Load(plain), 0);
  // The plain library has no second family, so this text can come only from the one loaded first.
  EXPECT_EQ(binding_.GetPDUStrPer(1), "lcs pdu 1");
  EXPECT_EQ(Counter(path, "FakeInitCalls"), 1);
}

TEST_F(SigunpackBindingTest, UnloadCallsUnintAndClearsEverySlot) {
  const auto path = Install(FAKE_SIGUNPACK_FULL);
  ASSERT_EQ(binding_.Load(path), 1);
  // Besides checking the start value, this call opens hold_ before Unload. Without it the library
  // could be unmapped and its counters lost before they are read.
  ASSERT_EQ(Counter(path, "FakeUnintCalls"), 0);
  EXPECT_EQ(binding_.Unload(), 1);
  EXPECT_EQ(Counter(path, "FakeUnintCalls"), 1);
  EXPECT_FALSE(binding_.IsLoaded());
  EXPECT_EQ(binding_.GetRRCMsgType(0, kMessage, 3), "");
  EXPECT_EQ(binding_.GetPDUDirPer(1), "");
  // Loadable again afterwards.
  EXPECT_EQ(binding_.Load(path), 1);
  // The count goes on from 1 to 2 because hold_ kept the library mapped between the loads.
  EXPECT_EQ(Counter(path, "FakeInitCalls"), 2);
}

// The library's text buffer is shared; without the binding's lock, threads would read each
// other's texts (and race under the sanitizers).
TEST_F(SigunpackBindingTest, CallsFromSeveralThreadsAreSerialised) {
  ASSERT_EQ(binding_.Load(Install(FAKE_SIGUNPACK_FULL)), 1);
  std::vector<std::thread> threads;
  for (unsigned short pdu = 0; pdu < 4; ++pdu) {
    // pdu is captured by value, as the loop changes it while the thread runs. Each thread expects
    // its own text, so a mix-up between buffers shows as a mismatch.
    threads.emplace_back([this, pdu] {
      const std::string expected = "rrc pdu " + std::to_string(pdu);
      // ASSERT_EQ returns from the lambda alone: a mismatch ends that thread's loop while the
      // others run on.
      for (int i = 0; i < 20000; ++i) ASSERT_EQ(binding_.GetPDUStr(pdu), expected);
    });
  }
  // The threads use binding_, so they must be joined before the fixture is destroyed.
  for (auto& t : threads) t.join();
}

// The decoder library of the build, bound as the viewer binds it: both families answer.
TEST_F(SigunpackBindingTest, BindsTheDecoderLibrary) {
  ASSERT_EQ(binding_.Load(Install(SIGUNPACK_LIBRARY)), 1);
  const unsigned char setup[] = {0x30};
  EXPECT_EQ(binding_.GetRRCMsgType(3, setup, 1), "RRCConnectionSetup-NB");
  EXPECT_EQ(binding_.GetPDUStr(3), "DL_CCCH_Message_NB_STATIC");
  EXPECT_EQ(binding_.GetPDUDir(8), "Unknown PDU 8\n");
  EXPECT_EQ(binding_.GetStructName(9), "ST_LPP_MSG");
  EXPECT_EQ(binding_.GetRRCMsgTypePer(2, setup, 1), "LocationNotificationArg");
  EXPECT_EQ(binding_.GetPDUStrPer(2), "UL/DL");
  EXPECT_EQ(binding_.GetPDUDirPer(2), "LocationNotificationArg_STATIC");
  EXPECT_EQ(binding_.GetStructNamePer(5), "STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG");
  void* root = nullptr;
  // A message that cannot be decoded gives -1 and leaves root null, as with the fake.
  EXPECT_EQ(binding_.MsgDecodeOnline(11, setup, 1, &root), -1);
  EXPECT_EQ(root, nullptr);
  // Null must be accepted with a library bound too; the unbound case has its own test.
  binding_.FreeMem(nullptr);
  binding_.FreeMemPer(nullptr);
  EXPECT_EQ(binding_.Unload(), 1);
}

// A library bound through the process-wide binding on one thread is bound for every thread;
// a release unbinds it, and the next instance starts empty.
TEST_F(SigunpackBindingTest, ProcessWideBindingIsSharedUntilReleased) {
  // Fails if another test in this process left a library bound, which would make the Load below
  // return 0.
  EXPECT_FALSE(CSigunpackBinding::GetInstance()->IsLoaded());
  const auto path = Install(FAKE_SIGUNPACK_FULL);
  // Joining first ensures that the load is finished before this thread asks about it.
  std::thread([&] { EXPECT_EQ(CSigunpackBinding::GetInstance()->Load(path), 1); }).join();
  EXPECT_TRUE(CSigunpackBinding::GetInstance()->IsLoaded());
  EXPECT_EQ(CSigunpackBinding::GetInstance()->GetPDUStr(3), "rrc pdu 3");
  CSigunpackBinding::ReleaseInstance();
  EXPECT_FALSE(CSigunpackBinding::GetInstance()->IsLoaded());
  // The check above created a fresh instance, which is released here so that none is left behind.
  CSigunpackBinding::ReleaseInstance();
}

}  // namespace
}  // namespace qn
