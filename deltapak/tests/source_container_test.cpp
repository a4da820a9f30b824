// The source container: both heads, the skip, short and malformed containers, the configuration
// blobs and the image name table.
#include "deltapak/dff/allinoneparser/source_container.h"

#include <gtest/gtest.h>

#include <random>

#include "deltapak/tests/deltapak_fixtures.h"
#include "deltapak/tests/log_capture.h"
#include "platform/tests/test_support.h"

namespace qn::deltapak {
namespace {

using namespace qn::deltapak::testing;

class SourceContainerTest : public ::testing::Test {
 protected:
  // The container goes through a real file because the unpacker takes a path. Each call overwrites
  // src.bin and aims at the same output image, so a test that checks for a missing image must not
  // have unpacked one successfully before.
  std::optional<UnpackedContainer> Unpack(const Bytes& container) {
    qn::testing::WriteBytes(dir_.Path() / "src.bin", container);
    return UnpackSourceContainer(dir_.Path() / "src.bin", Image(), dir_.Path());
  }
  std::filesystem::path Image() const { return dir_.Path() / "out.image"; }
  qn::testing::TempDir dir_;
  LogCapture log_;
};

TEST_F(SourceContainerTest, ImageFollowsEitherHeadAndTheSkip) {
  const Bytes image = {1, 2, 3, 4, 5, 6, 7};
  for (const char* tag : {"PASS", "HEAD"}) {
    for (std::uint32_t skip : {0u, 5u}) {
      const Bytes container = BuildContainer(tag, image, IniFor({"a.bin"}), IniFor({"d"}), skip);
      // The image starts after a head of 44 bytes for PASS or 12 for HEAD, plus the skip: byte 49
      // for PASS with a skip of 5, byte 12 for HEAD with none.
      const std::size_t at = (std::string(tag) == "PASS" ? 44 : 12) + skip;
      ASSERT_EQ(Bytes(container.begin() + std::ptrdiff_t(at),
                      container.begin() + std::ptrdiff_t(at + image.size())),
                image);  // the fixture lays it where the format says
      const auto unpacked = Unpack(container);
      ASSERT_TRUE(unpacked) << tag << skip;
      EXPECT_EQ(qn::testing::ReadBytes(Image()), image) << tag << skip;
      ASSERT_TRUE(unpacked->config);
      ASSERT_EQ(unpacked->config->main.size(), 1u);
      EXPECT_EQ(unpacked->config->main[0].image_name, "a.bin");
      // The first blob in the container becomes the main list and the second the dsp list;
      // different names show that they are not swapped.
      EXPECT_EQ(unpacked->config->dsp[0].image_name, "d");
    }
  }
}

TEST_F(SourceContainerTest, ContainerOfFewerThanFourBytesReadsAsAnEmptyPassImage) {
  // Two bytes cannot hold a whole tag, yet this counts as success: an image file of length zero is
  // created and there is no configuration. A wrong tag of full length, in contrast, is refused.
  const auto unpacked = Unpack(Bytes{'P', 'A'});
  ASSERT_TRUE(unpacked);
  EXPECT_TRUE(std::filesystem::exists(Image()));
  EXPECT_EQ(std::filesystem::file_size(Image()), 0u);
  EXPECT_FALSE(unpacked->config);
}

TEST_F(SourceContainerTest, WrongTagMissingFileAndShortImageFail) {
  Bytes wrong = BuildContainer("HEAD", {1, 2}, "x", "y");
  wrong[0] = 'X';
  EXPECT_FALSE(Unpack(wrong));
  EXPECT_TRUE(log_.Has((dir_.Path() / "src.bin").string() + " 文件格式错误\n"));
  EXPECT_FALSE(UnpackSourceContainer(dir_.Path() / "absent", Image(), dir_.Path()));
  EXPECT_TRUE(log_.Has("file=" + (dir_.Path() / "absent").string() + " is not exist\n"));
  // A device never ends: it is refused, not read.
  EXPECT_FALSE(UnpackSourceContainer("/dev/zero", Image(), dir_.Path()));
  Bytes shorter = BuildContainer("HEAD", Bytes(100, 9), "", "");
  // The head still promises 100 image bytes but 60 are left, so the unpacker has to fail instead
  // of writing a shortened image.
  shorter.resize(12 + 60);
  EXPECT_FALSE(Unpack(shorter));
  Bytes oversized = BuildContainer("HEAD", Bytes(10, 9), "a", "b");
  // In a HEAD container the image length is at byte 8. This value is far beyond the file's size.
  PatchLe<std::uint32_t>(oversized, 8, 0xFFFFFFF0);
  EXPECT_FALSE(Unpack(oversized));
  Bytes far_skip = BuildContainer("PASS", Bytes(10, 9), "a", "b");
  // In a PASS container the skip is at byte 4. Added to the 44-byte head in 32 bits, it would wrap
  // round to 43 and seem to lie within the file, so the position needs a wider sum or an earlier
  // check.
  PatchLe<std::uint32_t>(far_skip, 4, 0xFFFFFFFF);
  EXPECT_FALSE(Unpack(far_skip));
  // Checked once for the whole test: none of the refused containers may leave an output image
  // behind.
  EXPECT_FALSE(std::filesystem::exists(Image()));
}

TEST_F(SourceContainerTest, BadConfigurationBlobLeavesNoConfigurationButUnpacks) {
  const Bytes image = {9, 9, 9, 9};
  // The second blob is good, but an empty first one is enough to lose the whole configuration.
  Bytes empty_blob = BuildContainer("HEAD", image, "", IniFor({"d"}));
  Bytes too_long = BuildContainer("HEAD", image, IniFor({"a"}), IniFor({"d"}));
  // The four-byte image occupies bytes 12 to 15, so the length of the first blob is at byte 16.
  PatchLe<std::uint32_t>(too_long, 12 + 4, 0xA00000);
  Bytes cut = BuildContainer("HEAD", image, IniFor({"a"}), IniFor({"d"}));
  // The blob lengths stay as they were while the end of the file is missing, so a blob claims more
  // bytes than remain.
  cut.resize(cut.size() - 3);
  Bytes largest = BuildContainer("HEAD", image, IniFor({"a"}), IniFor({"d"}));
  PatchLe<std::uint32_t>(largest, 12 + 4, 0x9FFFFF);  // allowed, but more than the file holds
  for (const Bytes& container : {empty_blob, too_long, cut, largest}) {
    // A capture for each container, so the expected line must come from this one and cannot be
    // left over from the one before.
    LogCapture log;
    const auto unpacked = Unpack(container);
    ASSERT_TRUE(unpacked);
    EXPECT_FALSE(unpacked->config);
    EXPECT_EQ(qn::testing::ReadBytes(Image()), image);
    EXPECT_TRUE(
        log.Has((dir_.Path() / "src.bin").string() + " has no readable image configuration\n"));
  }
}

// A configuration text padded with comment lines to exactly `size` bytes.
std::string PaddedIni(const std::string& ini, std::size_t size) {
  std::string text = ini;
  // Each round adds one comment line of at most 65536 bytes, newline included, until the size is
  // met exactly. A text already longer than the size comes back unchanged, which is why the caller
  // asserts the length.
  while (text.size() < size) {
    const std::size_t room = size - text.size();
    // A comment line needs two bytes, one for ';' and one for the newline. With a single byte
    // left, room - 2 would wrap to a huge count, so a bare newline fills it. With 65537 bytes to
    // fill, one full line is followed by this newline.
    if (room == 1) {
      text += '\n';
    } else {
      text += ';';
      text.append(std::min<std::size_t>(room, 65536) - 2, 'x');
      text += '\n';
    }
  }
  return text;
}

TEST_F(SourceContainerTest, ConfigurationBlobOfTheLargestLengthReadsOnePastDoesNot) {
  const Bytes image = {1, 2, 3, 4};
  struct Case {
    std::size_t main_size;
    bool read;
  } cases[] = {{kMaxIniBlob, true}, {kMaxIniBlob + 1, false}};
  for (const auto& c : cases) {
    const std::string main = PaddedIni(IniFor({"a.bin"}), c.main_size);
    ASSERT_EQ(main.size(), c.main_size);
    const auto unpacked = Unpack(BuildContainer("HEAD", image, main, IniFor({"d"})));
    ASSERT_TRUE(unpacked) << c.main_size;
    // Unpacking succeeds on both sides of the limit; what changes is whether a configuration comes
    // with the image.
    EXPECT_EQ(unpacked->config.has_value(), c.read) << c.main_size;
    if (c.read) {
      EXPECT_EQ(unpacked->config->main[0].image_name, "a.bin");
    }
  }
}

TEST_F(SourceContainerTest, ConfigurationListEndsAtTheFirstEmptyCore) {
  const auto ini = dir_.Path() / "c.ini";
  // [image1] is complete, but the empty core in [image0] ends the list before it is reached. The
  // result is an empty list, not a failure.
  qn::testing::WriteFile(ini, "[image0]\nimage_core=\n[image1]\nimage_core=1\nimage_name=x\n");
  EXPECT_TRUE(LoadImageConfig(ini)->empty());
  // There is no [image2], and the gap ends the list just as an empty core does: [image3] is not
  // read and two entries remain.
  qn::testing::WriteFile(ini,
                         "[global]\nquarnhash=00\n[image0]\nimage_core=3\nimage_name=boot\n"
                         "image_load_addr=4096\nimage_exec_addr=-8\nimage_type=t\n"
                         "force_exist=1\n[image1]\nimage_core=1\nimage_name=y\n[image3]\n"
                         "image_core=1\nimage_name=z\n");
  const auto list = LoadImageConfig(ini);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].image_core, "3");
  EXPECT_EQ((*list)[0].image_load_addr, 4096u);
  EXPECT_EQ((*list)[0].image_exec_addr, 0xFFFFFFF8u);  // -8, as its 32-bit pattern
  EXPECT_EQ((*list)[0].image_type, "t");
  EXPECT_EQ((*list)[0].force_exist, "1");
  EXPECT_EQ((*list)[1].image_name, "y");
  // A missing file gives no list at all, which callers can tell apart from a file that holds an
  // empty one.
  EXPECT_FALSE(LoadImageConfig(dir_.Path() / "none.ini"));
}

TEST_F(SourceContainerTest, ConfigurationStopsAfterImage255AndCutsValuesAt259Bytes) {
  std::string text;
  // These are 257 sections, each with a core, so the limit on the section number ends the list and
  // not an empty core.
  for (int n = 0; n <= 256; ++n) {
    text +=
        "[image" + std::to_string(n) + "]\nimage_core=1\nimage_name=n" + std::to_string(n) + "\n";
    // A value of 259 bytes is kept whole, while the one of 260 in the next section loses its last
    // byte.
    if (n == 0) text += "image_type=" + std::string(259, 't') + "\n";
    if (n == 1) text += "image_type=" + std::string(260, 'u') + "\n";
  }
  const auto ini = dir_.Path() / "c.ini";
  qn::testing::WriteFile(ini, text);
  const auto list = LoadImageConfig(ini);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 256u);  // [image0] to [image255]; [image256] is not read
  EXPECT_EQ(list->back().image_name, "n255");
  EXPECT_EQ((*list)[0].image_type, std::string(259, 't'));
  EXPECT_EQ((*list)[1].image_type, std::string(259, 'u'));
}

TEST(ImageNameTable, DspNamesFirstThenMainNamesWithoutDotImg) {
  auto config = [](std::vector<std::string> main, std::vector<std::string> dsp) {
    ContainerConfig c;
    for (auto& n : main) c.main.push_back({"1", 0, 0, n, "", ""});
    for (auto& n : dsp) c.dsp.push_back({"1", 0, 0, n, "", ""});
    return c;
  };
  const auto table = BuildImageNameTable(config({"a.bin", "dsp.img", "b.bin"}, {"d1", "d2"}));
  std::vector<std::string> names;
  for (const auto& e : table) {
    names.push_back(e.name);
    EXPECT_EQ(e.mode, 0u);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"d1", "d2", "a.bin", "b.bin"}));
  // The second name shows that ".img" drops a main name wherever it stands, not just at the end.
  EXPECT_TRUE(BuildImageNameTable(config({"x.img", "y.img.bak"}, {})).empty());
  EXPECT_EQ(BuildImageNameTable(config({"x.IMG"}, {})).size(), 1u);  // case-sensitive
}

TEST_F(SourceContainerTest, RandomContainersNeverReadOutOfBounds) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(240);
  const Bytes good = BuildContainer("PASS", Bytes(64, 1), IniFor({"a"}), IniFor({"b"}));
  for (int round = 0; round < 1500; ++round) {
    Bytes c = good;
    // The bound is drawn again at each pass of the loop, so between one and four bytes are
    // overwritten, possibly the same one twice.
    for (int i = 0; i < 1 + int(rng() % 4); ++i) c[rng() % c.size()] = std::uint8_t(rng());
    if (rng() % 2) c.resize(rng() % c.size());
    const auto unpacked = Unpack(c);
    // Damaged containers may be accepted or refused; what must hold is that an accepted one yields
    // an image no larger than its container. A stray read would show as a crash or under a memory
    // checker.
    if (unpacked) {
      EXPECT_LE(std::filesystem::file_size(Image()), c.size());
    }
  }
}

}  // namespace
}  // namespace qn::deltapak
