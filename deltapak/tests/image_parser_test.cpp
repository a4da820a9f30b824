// The all-in-one image parser over fixture images built from the format: flattening, every check
// value, the texts of each refusal, truncation and oversized counts, and a random-input run.
#include <gtest/gtest.h>

#include <random>

#include "deltapak/dff/allinoneparser/all_in_one.h"
#include "deltapak/tests/deltapak_fixtures.h"
#include "deltapak/tests/log_capture.h"
#include "platform/tests/test_support.h"

namespace qn::deltapak {
namespace {

using namespace qn::deltapak::testing;

// Builds sound images in memory, damages copies in chosen or random ways and checks what the
// parser returns and logs. Pattern fills the entry data, kMain and kDsp describe the outer and
// nested entries, and BuildOuter joins them into one file. Damage behind the head is usually
// followed by Reseal, since otherwise the total check value would refuse the copy before the
// deeper checks ran. The log lines then tell one refusal from another.
Bytes Pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  // The cast wraps modulo 256. As 7 is odd, no value repeats within 256 bytes, so data taken from
  // a shifted offset compares unequal.
  for (std::size_t i = 0; i < n; ++i) b[i] = std::uint8_t(seed + i * 7);
  return b;
}

// Cores 1 and 4 avoid the values 2 and 7 that mark a DSP image, so these entries alone make a file
// without one.
const std::vector<FixtureImage> kMain = {
    {1, 0x1000, 0x1004, 3, "boot.bin", Pattern(40, 1)},
    {4, 0x2000, 0x2004, 0, "app", Pattern(33, 2)},
};
// The second entry has no data, so the nested image ends in an empty block.
const std::vector<FixtureImage> kDsp = {
    {11, 0x3000, 0x3004, 1, "dsp_a", Pattern(17, 3)},
    {12, 0x4000, 0x4004, 2, "dsp_b", Pattern(0, 4)},
};

// Rewrites the head check value after a change, so that later checks are reached.
void Reseal(Bytes& image) {
  // The check value covers everything from the entry count at byte 28 and is stored in bytes 8 to
  // 27, so the image must hold at least 28 bytes. The key is the default kTestKey, which the
  // parser must be given too.
  const Digest check = Hmac(std::span(image).subspan(28));
  std::copy(check.begin(), check.end(), image.begin() + 8);
}

TEST(ImageParser, FlattensOuterEntriesWithoutTheDspEntryThenTheDspImages) {
  const Bytes file = BuildOuter(kMain, kDsp, 1);  // boot.bin, dsp.img (core 7), app
  const auto list = ParseAllInOne(file, kTestKey);
  ASSERT_TRUE(list);
  // Three outer entries, less the DSP one, plus two nested ones give 4.
  ASSERT_EQ(list->size(), 4u);
  const char* names[] = {"boot.bin", "app", "dsp_a", "dsp_b"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ((*list)[i].image_name, names[i]);
  EXPECT_EQ((*list)[0].image_load_addr, 0x1000u);
  EXPECT_EQ((*list)[0].image_exec_addr, 0x1004u);
  EXPECT_EQ((*list)[0].image_type, 3u);
  EXPECT_EQ((*list)[1].data, Pattern(33, 2));
  EXPECT_EQ((*list)[2].image_core, 11u);
  EXPECT_EQ((*list)[2].data, Pattern(17, 3));
  EXPECT_TRUE((*list)[3].data.empty());
}

TEST(ImageParser, TheLastCore2Or7EntryIsTheDspImage) {
  std::vector<FixtureImage> main = kMain;
  // This core 2 entry holds 8 bytes, too few for a 32-byte header, so taking it as the DSP image
  // would fail. The real one goes in at index 3, behind app.
  main.insert(main.begin(), FixtureImage{2, 0, 0, 0, "early", Pattern(8, 9)});
  const auto list = ParseAllInOne(BuildOuter(main, kDsp, 3), kTestKey);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 5u);
  EXPECT_EQ((*list)[0].image_name, "early");
  EXPECT_EQ((*list)[0].image_core, 2u);
}

TEST(ImageParser, RefusalsLogTheirTexts) {
  const Bytes good = BuildOuter(kMain, kDsp);
  struct Case {
    const char* what;
    Bytes file;
    const char* line;  // expected log line, or nullptr for none beyond failed/out
  };
  std::vector<Case> cases;
  cases.push_back({"31 bytes", Bytes(good.begin(), good.begin() + 31),
                   "total image of 31 bytes is shorter than its 32-byte header\n"});
  cases.push_back({"empty", Bytes(), "total image of 0 bytes is shorter than its 32-byte header\n"});
  // Magic and version fill bytes 0 to 7, outside the range of the check value, so these two copies
  // need no Reseal.
  Bytes magic = good;
  PatchLe<std::uint32_t>(magic, 0, 9528);
  cases.push_back({"magic", magic, "wrong magic num 9528, should be 9527\n"});
  Bytes version = good;
  PatchLe<std::uint32_t>(version, 4, 2);
  cases.push_back({"version", version, "wrong version 2, should be 1\n"});
  // Byte 40 lies in the first entry's exec address. Without Reseal the total check refuses it.
  Bytes tampered = good;
  tampered[40] ^= 1;
  cases.push_back({"body byte", tampered, "wrong total sha\n"});
  Bytes check = good;
  check[8] ^= 1;
  cases.push_back({"check byte", check, "wrong total sha\n"});
  Bytes data = good;
  data.back() ^= 0x80;  // last byte of the last image's data
  // With the total check sound again, the entry's own check value is the one that fails.
  Reseal(data);
  cases.push_back({"image data", data, "wrong image sha\n"});
  // Both layers carry correct check values, so the outer image passes and only the nested magic is
  // wrong.
  Bytes nested_magic = BuildAllInOne(
      9527, {kMain[0], FixtureImage{7, 0, 0, 0, "dsp.img", BuildAllInOne(9527, kDsp)}});
  cases.push_back({"nested magic", nested_magic, "wrong magic num 9527, should be 5847\n"});
  cases.push_back(
      {"no dsp entry", BuildAllInOne(9527, kMain), "no dsp image (image_core 2 or 7)\n"});
  // Resealed, so the refusal must come from the table not fitting in the file rather than from the
  // total check.
  Bytes count = good;
  PatchLe<std::uint32_t>(count, 28, 0xFFFFFFFF);
  Reseal(count);
  cases.push_back({"count", count, nullptr});
  Bytes name = good;
  // The head takes 32 bytes and four 4-byte fields precede the name length, which puts it at byte
  // 48.
  PatchLe<std::uint32_t>(name, 32 + 16, 0x7FFFFFFF);  // first entry's name length
  Reseal(name);
  cases.push_back({"name length", name, nullptr});

  qn::testing::TempDir dir;
  for (const auto& c : cases) {
    const auto path = dir.Path() / "image";
    qn::testing::WriteBytes(path, c.file);
    LogCapture log;
    EXPECT_FALSE(ParseAllInOneFile(path, kTestKey)) << c.what;
    // Path, failed and out are the least a refusal logs. Stopping here also keeps the size() - 2
    // index below in range.
    ASSERT_GE(log.Lines().size(), 3u) << c.what;
    EXPECT_EQ(log.Lines().front(), path.string() + "\n");
    EXPECT_EQ(log.Lines()[log.Lines().size() - 2], "failed\n") << c.what;
    EXPECT_EQ(log.Lines().back(), "out\n");
    if (c.line) {
      EXPECT_TRUE(log.Has(c.line)) << c.what;
    }
  }
}

TEST(ImageParser, EveryTruncationFailsInsideTheBytesPresent) {
  const Bytes good = BuildOuter(kMain, kDsp);
  for (std::size_t cut = 28; cut < good.size(); ++cut) {
    Bytes shorter(good.begin(), good.begin() + std::ptrdiff_t(cut));
    // Cuts of 28 to 31 bytes fail on the header length alone. From 32 on, a matching check value
    // lets the parser reach the table and data bounds.
    if (cut >= 32) Reseal(shorter);
    LogCapture quiet;
    // A heap copy of exactly `cut` bytes: any read past it is caught by the address sanitizer.
    EXPECT_FALSE(ParseAllInOne(shorter, kTestKey)) << cut;
  }
}

TEST(ImageParser, MissingFileIsAnErrorNotAnExit) {
  qn::testing::TempDir dir;
  LogCapture log;
  EXPECT_FALSE(ParseAllInOneFile(dir.Path() / "absent", kTestKey));
  EXPECT_TRUE(log.Has("file=" + (dir.Path() / "absent").string() + " is not exist\n"));
}

TEST(ImageParser, RandomInputNeverReadsOutOfBounds) {
  // A fixed seed makes a failing round repeatable.
  std::mt19937 rng(2404);
  const Bytes good = BuildOuter(kMain, kDsp);
  LogCapture quiet;
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    Bytes file = good;
    // Every fourth round is pure noise of 0 to 199 bytes and is never resealed. The others start
    // from the good file and change 1 to 6 bytes from offset 28 on, so magic and version stay
    // valid.
    if (round % 4 == 0) {
      file.resize(rng() % 200);
      for (auto& b : file) b = std::uint8_t(rng());
    } else {
      const int flips = 1 + int(rng() % 6);
      for (int i = 0; i < flips; ++i) file[28 + rng() % (file.size() - 28)] = std::uint8_t(rng());
      // The new length is at least 32 and below the old one, so the header survives.
      if (rng() % 3 == 0) file.resize(32 + rng() % (file.size() - 32));
    }
    if (file.size() >= 32 && round % 4 != 0) Reseal(file);
    const auto list = ParseAllInOne(file, kTestKey);
    if (!list) continue;
    ++accepted;
    std::size_t total = 0;
    for (const auto& e : *list) total += e.data.size() + e.image_name.size();
    // An accepted file may not yield more name and data bytes than it holds, which would show
    // overlapping or invented ranges.
    EXPECT_LE(total, file.size());
  }
  // A byte can be overwritten with its own value, so some rounds may be accepted, but not all.
  EXPECT_LT(accepted, 4000);
}

// The nested DSP table damaged inside a sound outer image: its own bounds checks are reached.
TEST(ImageParser, RandomNestedTablesNeverReadOutOfBounds) {
  std::mt19937 rng(2405);
  const Bytes good = BuildAllInOne(5847, kDsp);
  LogCapture quiet;
  int accepted = 0;
  for (int round = 0; round < 1500; ++round) {
    Bytes nested = good;
    const int flips = 1 + int(rng() % 6);
    for (int i = 0; i < flips; ++i) nested[28 + rng() % (nested.size() - 28)] = std::uint8_t(rng());
    if (rng() % 3 == 0) nested.resize(32 + rng() % (nested.size() - 32));
    // Must come before the nested bytes are placed in an entry: BuildAllInOne then computes the
    // entry and outer check values over the damaged bytes, and both match.
    Reseal(nested);
    std::vector<FixtureImage> main = kMain;
    main.insert(main.begin() + 1, {7, 0x100, 0x200, 0, "dsp.img", nested});
    const Bytes file = BuildAllInOne(9527, main);
    const auto list = ParseAllInOne(file, kTestKey);
    if (!list) continue;
    ++accepted;
    std::size_t total = 0;
    for (const auto& e : *list) total += e.data.size() + e.image_name.size();
    // The dsp.img entry itself is dropped from the list, so its bytes count only through the
    // nested entries.
    EXPECT_LE(total, file.size());
  }
  EXPECT_LT(accepted, 1500);
}

}  // namespace
}  // namespace qn::deltapak
