// End to end: two fixture containers give the upgrade and the downgrade package, every result
// code, the private work folder, and the command-line program.
#include "deltapak/dff/qndiff/deltapak_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include <random>
#include <thread>

#include "deltapak/tests/deltapak_fixtures.h"
#include "deltapak/tests/log_capture.h"
#include "platform/spawn_program.h"
#include "platform/tests/test_support.h"

namespace qn::deltapak {
namespace {

using namespace qn::deltapak::testing;
namespace fs = std::filesystem;

// The bytes depend on the length and seed alone, so a release built twice is the same; the tests
// rely on this when they rebuild one to compare with a package. Two of every 8 bytes are random
// from 0 to 3, the other six follow from the position.
Bytes Firmware(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(i % 8 < 2 ? rng() % 4 : (i * 29) % 253);
  return b;
}

// Inserts 8 bytes at `at`, which must not lie past the end, and flips two bits near the end. The
// length stays a multiple of 4 if it was one, so the word reversal still applies to the last
// block.
Bytes Changed(Bytes b, std::size_t at) {
  b.insert(b.begin() + std::ptrdiff_t(at), {1, 2, 3, 4, 5, 6, 7, 8});
  b[b.size() - 3] ^= 0x42;
  return b;
}

struct Release {
  std::vector<FixtureImage> main;
  std::vector<FixtureImage> dsp;
};

Release OldRelease() {
  // The images differ in what they exercise: boot.bin keeps its byte order, app with 80000 bytes
  // needs two segments, and nvm is the same in both releases, so the package must leave it out.
  return {{{1, 0x100, 0x104, 0, "boot.bin", Firmware(5000, 1)},
           {4, 0x200, 0x204, 0, "app", Firmware(80000, 2)},
           {3, 0x300, 0x304, 0, "nvm", Firmware(64, 3)}},
          {{11, 0, 0, 0, "dsp_code", Firmware(9000, 4)}}};
}

Release NewRelease() {
  Release r = OldRelease();
  r.main[0].data = Changed(r.main[0].data, 10);
  // Offset 70000 lies in the second 64 KB block, so the first segment of app compares two equal
  // blocks.
  r.main[1].data = Changed(r.main[1].data, 70000);
  r.dsp[0].data = Changed(r.dsp[0].data, 4000);
  return r;
}

std::vector<std::string> Names(const std::vector<FixtureImage>& images) {
  std::vector<std::string> names;
  for (const auto& i : images) names.push_back(i.name);
  return names;
}

Bytes ContainerOf(const Release& r, const std::string& tag = "PASS") {
  return BuildContainer(tag, BuildOuter(r.main, r.dsp), IniFor(Names(r.main)),
                        IniFor(Names(r.dsp)));
}

// The flat image list the package refers to: main images without the DSP entry, then the DSP's.
std::vector<FixtureImage> Flat(const Release& r) {
  std::vector<FixtureImage> all = r.main;
  all.insert(all.end(), r.dsp.begin(), r.dsp.end());
  return all;
}

class DeltapakFileTest : public ::testing::Test {
 protected:
  // temp_directory_path reads TMPDIR at each call, so setting it before the folder exists does no
  // harm. The builds of a test then work in a folder of that test's own, and TmpIsEmpty sees
  // nothing of other programs.
  DeltapakFileTest() : tmp_env_("TMPDIR", (dir_.Path() / "tmp").string()) {
    fs::create_directories(dir_.Path() / "tmp");
  }
  fs::path Path(const std::string& name) const { return dir_.Path() / name; }
  fs::path Write(const std::string& name, const Bytes& bytes) {
    qn::testing::WriteBytes(Path(name), bytes);
    return Path(name);
  }
  bool TmpIsEmpty() const { return fs::is_empty(dir_.Path() / "tmp"); }

  // The package's images applied to `from` reproduce `to`, image by changed image, in order.
  void ExpectPackageTurns(const fs::path& package_path, const Release& from, const Release& to) {
    const Bytes file = qn::testing::ReadBytes(package_path);
    const auto package = ParsePackage(file);
    // A failed ASSERT leaves this helper only; the test that called it runs on.
    ASSERT_TRUE(package);
    // The first 28 bytes stay out of the HMAC: magic 4, version 4 and the HMAC itself 20.
    EXPECT_EQ(package->check, Hmac(std::span(file).subspan(28)));
    // Both releases must list the same images in the same order, because one index is used for
    // both lists.
    const auto from_flat = Flat(from), to_flat = Flat(to);
    std::size_t packaged = 0;
    for (std::size_t i = 0; i < to_flat.size(); ++i) {
      // An unchanged image has no record, so `packaged` falls behind i. With these releases, flat
      // indexes 0, 1 and 3 meet package records 0, 1 and 2.
      if (to_flat[i].data == from_flat[i].data) continue;
      ASSERT_LT(packaged, package->images.size());
      const ReadImage& image = package->images[packaged++];
      EXPECT_EQ(image.core, to_flat[i].core);
      EXPECT_EQ(ApplySegments(image, from_flat[i].data, to_flat[i].name), to_flat[i].data)
          << to_flat[i].name;
    }
    EXPECT_EQ(packaged, package->images.size());
    // Index 1 is app, so a release passed to this helper must keep app in second place. The digest
    // is that of the target release, in diff byte order.
    EXPECT_EQ(package->digest, ComputeSha1(DiffOrder("app", to_flat[1].data)));
  }

  // The order of these members matters: tmp_env_ is initialised from dir_, and it is destroyed
  // first, so TMPDIR is restored before the folder goes.
  qn::testing::TempDir dir_;
  qn::testing::ScopedEnv tmp_env_;
  LogCapture log_;
  DeltapakKeys keys_ = DefaultDeltapakKeys();
};

// The old container is tagged PASS and the new one HEAD, so a single run reads both kinds of head.
TEST_F(DeltapakFileTest, UpgradeAndDowngradeTurnEachReleaseIntoTheOther) {
  const auto old_source = Write("old.src", ContainerOf(OldRelease()));
  const auto new_source = Write("new.src", ContainerOf(NewRelease(), "HEAD"));
  ASSERT_EQ(DeltapakFile(old_source, new_source, Path("fota"), keys_), kDeltapakOk);
  ExpectPackageTurns(Path("fota"), OldRelease(), NewRelease());
  ExpectPackageTurns(Path("fota_downgrade"), NewRelease(), OldRelease());
  EXPECT_TRUE(TmpIsEmpty());
  EXPECT_TRUE(log_.Has("old_allinone_file successfully parsed\n"));
}

// The threads build the same pair in opposite directions. If they shared a work folder, old and
// new images would be mixed up and a package would no longer apply.
TEST_F(DeltapakFileTest, TwoCallsAtOnceKeepTheirWorkFilesApart) {
  const auto old_source = Write("old.src", ContainerOf(OldRelease()));
  const auto new_source = Write("new.src", ContainerOf(NewRelease()));
  DeltapakResult results[2] = {};
  {
    // A jthread joins when it is destroyed, so both builds have ended at the closing brace and the
    // results can be read without a lock.
    std::jthread first(
        [&] { results[0] = DeltapakFile(old_source, new_source, Path("a"), keys_); });
    std::jthread second(
        [&] { results[1] = DeltapakFile(new_source, old_source, Path("b"), keys_); });
  }
  EXPECT_EQ(results[0], kDeltapakOk);
  EXPECT_EQ(results[1], kDeltapakOk);
  ExpectPackageTurns(Path("a"), OldRelease(), NewRelease());
  ExpectPackageTurns(Path("b"), NewRelease(), OldRelease());
  EXPECT_TRUE(TmpIsEmpty());
}

TEST_F(DeltapakFileTest, ResultCodes) {
  const auto old_source = Write("old.src", ContainerOf(OldRelease()));
  const auto new_source = Write("new.src", ContainerOf(NewRelease()));
  Release all_img = NewRelease();
  // With every main image named *.img and a second configuration whose section gives no name, the
  // build has to end in kDeltapakNoNameTable.
  for (auto& image : all_img.main) image.name += ".img";
  const auto no_table =
      Write("noname.src", BuildContainer("HEAD", BuildOuter(all_img.main, {}),
                                         IniFor(Names(all_img.main)), "[image0]\nimage_core=\n"));
  Bytes broken_image = ContainerOf(NewRelease(), "HEAD");
  // The first 12 bytes are the container's head. Offset 40 in the image lies 8 bytes past its
  // 32-byte header, so the header itself stays intact.
  broken_image[12 + 40] ^= 1;  // inside the all-in-one image: its check value fails
  const auto broken = Write("broken.src", broken_image);
  // The old release has an image that the new configuration does not name: the upgrade leaves
  // it out, the downgrade (new to old) cannot build it.
  Release extra = OldRelease();
  extra.main.push_back({5, 0, 0, 0, "retired", Firmware(100, 9)});
  const auto old_extra =
      Write("extra.src", BuildContainer("HEAD", BuildOuter(extra.main, extra.dsp), "", ""));
  // 20 bytes: a "HEAD" head and an image of 8 bytes.
  const auto short_source = Write("short.src", {'H', 'E', 'A', 'D', 0, 0, 0, 0, 8, 0, 0, 0, 1, 2,
                                                3, 4, 5, 6, 7, 8});
  // An earlier pair's downgrade package: it must not stay beside a new upgrade package alone.
  qn::testing::WriteFile(Path("o6_downgrade"), "earlier downgrade");
  // A downgrade package that cannot be renamed into place: neither package is written.
  qn::testing::WriteFile(Path("o9"), "earlier upgrade");
  // A file cannot be renamed over a folder, whatever rights the test runs with, so this blocks the
  // target even for root.
  fs::create_directories(Path("o9_downgrade") / "inside");
  struct Case {
    const char* what;
    fs::path old_source, new_source, out;
    DeltapakResult expected;
  } cases[] = {
      {"empty output", old_source, new_source, "", kDeltapakEmptyArgument},
      {"empty old", "", new_source, Path("o1"), kDeltapakEmptyArgument},
      {"missing old", Path("absent"), new_source, Path("o2"), kDeltapakOldNotUnpacked},
      {"missing new", old_source, Path("absent"), Path("o3"), kDeltapakNewNotUnpacked},
      {"no name", old_source, no_table, Path("o4"), kDeltapakNoNameTable},
      {"broken new image", old_source, broken, Path("o5"), kDeltapakUpgradeFailed},
      {"downgrade only", old_extra, new_source, Path("o6"), kDeltapakDowngradeFailed},
      {"output folder missing", old_source, new_source, Path("none/o7"), kDeltapakUpgradeFailed},
      {"container shorter than the image head", old_source, short_source, Path("o10"),
       kDeltapakUpgradeFailed},
      {"downgrade not renamed", old_source, new_source, Path("o9"), kDeltapakUpgradeFailed},
  };
  // Each case that names an output has its own, so the checks after the loop can tell which case
  // left which file.
  for (const auto& c : cases) {
    EXPECT_EQ(DeltapakFile(c.old_source, c.new_source, c.out, keys_), c.expected) << c.what;
    EXPECT_TRUE(TmpIsEmpty()) << c.what;
  }
  EXPECT_FALSE(fs::exists(Path("o5")));
  EXPECT_FALSE(fs::exists(Path("none")));
  EXPECT_TRUE(log_.Has(Path("none/o7").string() + " cannot be written\n"));
  // The two downgrade failures end differently. One that cannot be built leaves the new upgrade
  // package in place (o6); one that cannot be renamed leaves the earlier upgrade package as it was
  // (o9).
  EXPECT_TRUE(fs::exists(Path("o6")));
  EXPECT_FALSE(fs::exists(Path("o6_downgrade")));
  EXPECT_TRUE(log_.Has(Path("o6_downgrade").string() + " of an earlier build removed\n"));
  EXPECT_TRUE(log_.Has("total image of 8 bytes is shorter than its 32-byte header\n"));
  EXPECT_FALSE(fs::exists(Path("o10")));
  EXPECT_EQ(qn::testing::ReadFile(Path("o9")), "earlier upgrade");
  EXPECT_TRUE(log_.Has(Path("o9_downgrade").string() + " cannot be written\n"));
  EXPECT_STREQ(DeltapakResultText(kDeltapakDowngradeFailed),
               "the upgrade package was written, the downgrade package was not");
  // The leading :: picks the global function that takes C strings, not the one in this namespace
  // that takes paths and keys. A null path counts as an empty argument.
  EXPECT_EQ(::DeltapakFile(nullptr, "a", "b"), kDeltapakEmptyArgument);
  // A temporary folder that is a file: no work folder can be made there.
  qn::testing::ScopedEnv no_tmp("TMPDIR", old_source.string());
  // Belongs at the end of the test, since TMPDIR now names a file until the test returns.
  EXPECT_EQ(DeltapakFile(old_source, new_source, Path("o8"), keys_), kDeltapakNoWorkFolder);
  EXPECT_FALSE(fs::exists(Path("o8")));
}

// The configuration's addresses are kept, not used: every form the firmware build writes gives
// the same packages; text that is no address stops the build, naming the user's container.
TEST_F(DeltapakFileTest, ImageAddressesAsTheFirmwareBuildWritesThem) {
  const auto old_source = Write("old.src", ContainerOf(OldRelease()));
  // Overwrites new.src at each call, so a container has to be used before the next one is made.
  auto new_with = [&](const std::string& load_addr) {
    const Release r = NewRelease();
    return Write("new.src", BuildContainer("HEAD", BuildOuter(r.main, r.dsp),
                                           IniFor(Names(r.main)) + "[image0]\nimage_load_addr=" +
                                               load_addr + "\nimage_exec_addr=0x88000004\n",
                                           IniFor(Names(r.dsp))));
  };
  ASSERT_EQ(DeltapakFile(old_source, new_with("256"), Path("plain"), keys_), kDeltapakOk);
  const Bytes plain = qn::testing::ReadBytes(Path("plain"));
  // 2281701376 is 0x88000000 in decimal, so the first two values are one address in two forms. The
  // empty value must be accepted too, and the last is the largest 32-bit number with trailing text
  // after a semicolon.
  for (const char* value : {"2281701376", "0x88000000", "", "4294967295 ; top"}) {
    SCOPED_TRACE(value);
    ASSERT_EQ(DeltapakFile(old_source, new_with(value), Path("fota"), keys_), kDeltapakOk);
    EXPECT_EQ(qn::testing::ReadBytes(Path("fota")), plain);
  }
  const auto refused = new_with("12abc");
  // The text begins with digits, so a reader that stopped at the first letter would take it as 12.
  // The refusal shows that the whole value is checked.
  EXPECT_EQ(DeltapakFile(old_source, refused, Path("refused"), keys_), kDeltapakNewNotUnpacked);
  EXPECT_TRUE(log_.Has("image_load_addr=12abc in [image0] of quarnSrc.ini of " + refused.string() +
                       " is not a 32-bit address\n"));
  EXPECT_FALSE(fs::exists(Path("refused")));
  EXPECT_TRUE(TmpIsEmpty());
}

TEST_F(DeltapakFileTest, LongPathsAndTheCExportWithKeysFromSettings) {
  fs::path deep = dir_.Path();
  // Twelve names of 30 characters with their separators add 12 * 31 = 372 characters, so the path
  // passes 264 however short the temporary folder's own path is.
  for (int i = 0; i < 12; ++i) deep /= std::string(30, char('a' + i));
  fs::create_directories(deep);
  ASSERT_GT(deep.string().size(), 264u);
  const std::string key = "OtherK";
  auto container = [&](const Release& r) {
    std::vector<FixtureImage> main = r.main;
    FixtureImage nested{7, 0, 0, 0, "dsp.img", BuildAllInOne(5847, r.dsp, key)};
    // The DSP images are packed with the same key into an all-in-one of their own, placed second
    // among the main images. IniFor below gets r.main, without this entry, so the configuration
    // does not name it.
    main.insert(main.begin() + 1, nested);
    return BuildContainer("HEAD", BuildAllInOne(9527, main, key), IniFor(Names(r.main)),
                          IniFor(Names(r.dsp)));
  };
  qn::testing::WriteBytes(deep / "old.src", container(OldRelease()));
  qn::testing::WriteBytes(deep / "new.src", container(NewRelease()));
  // Makes the C export look for its settings file in this test's folder.
  qn::testing::ScopedEnv home("QN_HOME", dir_.Dir());
  const auto out = deep / "fota";
  // With the default key the images' check values do not hold.
  EXPECT_EQ(::DeltapakFile((deep / "old.src").c_str(), (deep / "new.src").c_str(), out.c_str()),
            kDeltapakUpgradeFailed);
  // The settings are read again at each call: in one process, the same pair fails without the
  // file, succeeds with the right key and is refused with a bad modulus.
  qn::testing::WriteFile(dir_.Path() / "qnDownLoadCfg.ini", "[Deltapak]\nHmacKey=" + key + "\n");
  EXPECT_EQ(::DeltapakFile((deep / "old.src").c_str(), (deep / "new.src").c_str(), out.c_str()),
            kDeltapakOk);
  EXPECT_TRUE(fs::exists(deep / "fota_downgrade"));
  // The key from the settings must not appear in any log line, including those of the failed call.
  for (const auto& line : log_.Lines()) EXPECT_EQ(line.find(key), std::string::npos) << line;
  // This replaces the whole file, so the right HmacKey is gone as well. The result must still be
  // the one for bad settings, not a failed upgrade.
  qn::testing::WriteFile(dir_.Path() / "qnDownLoadCfg.ini", "[Deltapak]\nSignModulus=99x\n");
  EXPECT_EQ(::DeltapakFile((deep / "old.src").c_str(), (deep / "new.src").c_str(), out.c_str()),
            kDeltapakBadKeySettings);
  EXPECT_TRUE(TmpIsEmpty());
}

// Starts the deltapak program of the build with `args` and program folder `home`.
SpawnResult StartProgram(const fs::path& home, const std::vector<std::string>& args) {
  // The link /proc/self/exe leads to the running test program, and the deltapak program is
  // expected in the same build folder.
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  std::error_code ec;
  // Made once per home, since several runs share it. An error is not reported here but shows when
  // the program fails to start.
  if (!fs::exists(home / "deltapak")) fs::create_symlink(bin / "deltapak", home / "deltapak", ec);
  // Holds until the function returns, so the child is started with it and the test then gets its
  // earlier value back.
  qn::testing::ScopedEnv env("QN_HOME", home.string() + "/");
  return SpawnProgram("deltapak", args);
}

// The program's wait status; -1 when it could not be started or waited for.
int WaitStatus(const SpawnResult& spawned) {
  int status = 0;
  // On success waitpid returns the pid it was asked for, so any other value, such as that of an
  // interrupted wait, becomes -1.
  if (!spawned || waitpid(spawned.pid, &status, 0) != spawned.pid) return -1;
  return status;
}

// Runs the program to its end; its exit code.
int RunProgram(const fs::path& home, const std::vector<std::string>& args) {
  const int status = WaitStatus(StartProgram(home, args));
  // A program ended by a signal gives -1 as well, which no expected exit code equals.
  return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DeltapakFileTest, CommandLineProgramExitCodes) {
  const auto old_source = Write("old.src", ContainerOf(OldRelease()));
  const auto new_source = Write("new.src", ContainerOf(NewRelease()));
  const fs::path home = dir_.Path() / "home";
  fs::create_directories(home);
  EXPECT_EQ(RunProgram(home, {"--help"}), 0);
  // The program takes three paths; no arguments and two arguments both give 64.
  EXPECT_EQ(RunProgram(home, {}), 64);
  EXPECT_EQ(RunProgram(home, {"a", "b"}), 64);
  EXPECT_EQ(RunProgram(home, {Path("absent").string(), new_source.string(), Path("p").string()}),
            kDeltapakOldNotUnpacked);
  EXPECT_EQ(RunProgram(home, {old_source.string(), new_source.string(), Path("p").string()}), 0);
  EXPECT_TRUE(fs::exists(Path("p_downgrade")));
  // Written after the successful run, so the runs above use the default keys.
  qn::testing::WriteFile(home / "qnDownLoadCfg.ini", "[Deltapak]\nSignPublicExponent=5\n");
  EXPECT_EQ(RunProgram(home, {old_source.string(), new_source.string(), Path("q").string()}),
            kDeltapakBadKeySettings);
  EXPECT_TRUE(TmpIsEmpty());
}

// Whether a work folder in the temporary folder holds the new release's image yet.
bool WorkFolderHoldsNewImage(const fs::path& tmp) {
  // With the error code, a folder that cannot be opened gives an empty range, and the answer is
  // simply no.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(tmp, ec))
    if (fs::exists(entry.path() / "new.image", ec)) return true;
  return false;
}

TEST_F(DeltapakFileTest, AStoppedProgramRemovesItsWorkFolder) {
  Release large = OldRelease();
  // 4 MiB is 64 blocks; the 8 bytes inserted later bring the new image to 65 segments and shift
  // everything after the first MiB.
  large.main[1].data = Firmware(4 << 20, 11);  // long enough to be stopped while it diffs
  const auto old_source = Write("old.src", ContainerOf(large));
  large.main[1].data = Changed(large.main[1].data, 1 << 20);
  const auto new_source = Write("new.src", ContainerOf(large));
  const fs::path home = dir_.Path() / "home";
  fs::create_directories(home);
  // Both rounds share one temporary folder. If the first left its work folder behind, the second
  // would see that new.image and send its signal too early.
  for (const int stop : {SIGTERM, SIGINT}) {
    const SpawnResult spawned =
        StartProgram(home, {old_source.string(), new_source.string(), Path("p").string()});
    ASSERT_TRUE(spawned);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A signal sent before the work folder holds files would prove nothing about their removal.
    // The deadline keeps the test from hanging when the program never gets that far.
    while (!WorkFolderHoldsNewImage(dir_.Path() / "tmp") &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop also ends at the deadline, so this tells a timeout from success.
    ASSERT_TRUE(WorkFolderHoldsNewImage(dir_.Path() / "tmp"));
    kill(spawned.pid, stop);
    const int status = WaitStatus(spawned);
    // The program must end by the signal itself and not by an exit code of its own, so that
    // whoever started it can see that it was stopped.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), stop);
    EXPECT_TRUE(TmpIsEmpty()) << strsignal(stop);
    EXPECT_FALSE(fs::exists(Path("p")));
  }
}

}  // namespace
}  // namespace qn::deltapak
