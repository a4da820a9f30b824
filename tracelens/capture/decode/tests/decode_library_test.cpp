/*
 * Checks the packed decode-library file from both ends: the packing and parsing functions, the
 * loader that unpacks a release's library into temporary files, and the packer program. A stored
 * file is a 32-character MD5 text followed by a scrambled body, which holds a mini flag, two sizes
 * and the two parts. The loader finds the file by release index, verifies and unscrambles it,
 * writes all.tmp and perhaps mini.tmp into a folder of its own, and reports trouble through a
 * notifier. Tests build files by hand where the packer would not produce the wanted header.
 */
#include "tracelens/capture/decode/decode_library.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/byte_writer.h"
#include "platform/tests/test_support.h"
#include "tracelens/capture/decode/decode_library_file.h"
#include "tracelens/capture/decode/md5.h"
#include "tracelens/capture/decode/tests/packer_run.h"

namespace qn {
namespace {

using testing::ReadFile;
using testing::RunPacker;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteFile;

struct Notice {
  DecodeNoticeId id;
  std::string text;
};

// Keeps each notice in order of arrival, so a test can check the id, the exact text and that no
// further notice followed.
class RecordingNotifier : public DecodeNotifier {
 public:
  void Notify(DecodeNoticeId id, const std::string& text) override { notices.push_back({id, text}); }
  std::vector<Notice> notices;
};

// Copies the characters without a terminating zero, so "xml" becomes three bytes and the size
// fields match the visible text.
std::vector<std::uint8_t> AsBytes(std::string_view text) { return {text.begin(), text.end()}; }

// The digest of a stored body, then the body.
Bytes WithDigest(const Bytes& body) {
  // The digest covers the body as stored, after scrambling. A reader can therefore verify a file
  // before it knows the key, and a wrong key does not show up as a digest mismatch.
  const std::string digest = Md5Hex(body);
  Bytes file(digest.begin(), digest.end());
  PutBytes(file, body);
  return file;
}

// A decode-library file built by hand: header fields, parts, then scrambling and digest.
std::vector<std::uint8_t> HandBuiltFile(std::uint32_t mini_flag, std::uint32_t full_size,
                                        std::uint32_t mini_size, std::string_view payload,
                                        std::uint8_t key = kDefaultDecodeScrambleKey) {
  // The sizes are written as given and not checked against the payload, which lets a test state
  // sizes that no real payload has. Scrambling covers header and payload alike and wraps at 256,
  // so it must come after all fields are in place and before the digest is taken.
  Bytes body;
  PutU32(body, mini_flag);
  PutU32(body, full_size);
  PutU32(body, mini_size);
  PutText(body, payload);
  for (auto& b : body) b = std::uint8_t(b + key);
  return WithDigest(body);
}

class DecodeLibraryLoaderTest : public ::testing::Test {
 protected:
  // The runtime folder is redirected into the test's own folder, so the loader's temporary files
  // land where the test can inspect them and vanish with it.
  void SetUp() override {
    runtime_ = program_.Path() / "runtime";
    std::filesystem::create_directories(runtime_);
    runtime_env_.emplace("XDG_RUNTIME_DIR", runtime_.string());
  }
  void Install(int release_folder_index, const std::vector<std::uint8_t>& file) {
    WriteBytes(DecodeLibraryPath(program_.Path(), release_folder_index), file);
  }

  TempDir program_;
  std::filesystem::path runtime_;
  // Optional because its value is known only once SetUp has made the folder. Declared after
  // program_, it is destroyed first, so the variable is restored before the folder it names is
  // deleted.
  std::optional<ScopedEnv> runtime_env_;  // restored when the test ends
  RecordingNotifier notifier_;
};

// Pins the byte layout itself, which a round trip could not: a packer and a parser that agreed on
// a different layout would still pass that. The 0x3F is the low byte of size 3, so the fields are
// stored low byte first.
TEST(DecodeLibraryFile, PackerScramblesAsLaidOut) {
  const auto file = PackDecodeLibrary(AsBytes("xml"), std::nullopt, 0x3C);
  // Plain body: flag 0, full size 3, mini size 0, "xml"; each byte plus 0x3C.
  const std::vector<std::uint8_t> body = {0x3C, 0x3C, 0x3C, 0x3C, 0x3F, 0x3C, 0x3C, 0x3C,
                                          0x3C, 0x3C, 0x3C, 0x3C, 0xB4, 0xA9, 0xA8};
  ASSERT_EQ(file.size(), 32 + body.size());
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 32, file.end()), body);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 32), Md5Hex(body));
}

TEST(DecodeLibraryFile, UnscramblingWrapsModulo256) {
  // 0xF0 + 0x3C wraps to 0x2C in the file and must come back as 0xF0.
  const auto parts = ParseDecodeLibrary(HandBuiltFile(0, 1, 0, "\xF0"), 0x3C);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->full, std::vector<std::uint8_t>{0xF0});
  EXPECT_FALSE(parts->mini);
}

TEST(DecodeLibraryFile, RefusesDamagedFiles) {
  // The sound file all cases derive from: sizes 3 and 2 fill the five payload bytes exactly. It is
  // parsed at the end to show that the refusals come from the damage and not from the way the file
  // is built.
  const auto good = HandBuiltFile(1, 3, 2, "abcde");
  auto upper = good;
  // Only the 32 digest characters are raised. The body still matches in value, so a refusal shows
  // that the digest is compared case-sensitively.
  for (int i = 0; i < 32; ++i) upper[i] = std::uint8_t(std::toupper(upper[i]));
  ASSERT_NE(upper, good) << "the digest must hold a letter for this case";
  auto flipped = good;
  flipped.back() ^= 1;
  // The cases from "full size past the end" on have a correct digest, so the size checks alone can
  // refuse them. Full size 6 exceeds 5 bytes, and 3 plus 3 does too although each part alone would
  // fit. With 0xFFFFFFFF a 32-bit sum would wrap: adding the 12 header bytes gives 11, which looks
  // small enough.
  const struct {
    const char* name;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"shorter than the digest", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
      {"shorter than the header", WithDigest({1, 2, 3, 4, 5, 6, 7, 8})},
      {"upper-case digest", upper},
      {"one body byte changed", flipped},
      {"full size past the end", HandBuiltFile(0, 6, 0, "abcde")},
      {"full size near 4 GiB", HandBuiltFile(0, 0xFFFFFFFF, 0, "abcde")},
      {"mini size past the end", HandBuiltFile(1, 3, 3, "abcde")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ParseDecodeLibrary(c.file, kDefaultDecodeScrambleKey));
  }
  EXPECT_TRUE(ParseDecodeLibrary(good, kDefaultDecodeScrambleKey));
}

TEST(DecodeLibraryFile, WrongKeyGivesOtherBytes) {
  const auto parts = ParseDecodeLibrary(HandBuiltFile(0, 3, 0, "xml", 0x3C), 0x3D);
  // The digest still matches (it covers the stored bytes), but the sizes come out as
  // 0xFFFFFF02 and 0xFFFFFFFF and point past the end.
  EXPECT_FALSE(parts);
}

TEST_F(DecodeLibraryLoaderTest, WritesBothPartsIntoAPrivateFolder) {
  Install(1, PackDecodeLibrary(AsBytes("<full/>"), AsBytes("<mini/>"), 0x3C));
  DecodeLibraryLoader loader(notifier_);
  ASSERT_EQ(loader.LoadDecodeLibrary(program_.Path(), 1, 0x3C), 1);
  EXPECT_TRUE(notifier_.notices.empty());
  EXPECT_EQ(ReadFile(loader.AllTmpPath()), "<full/>");
  EXPECT_EQ(ReadFile(loader.MiniTmpPath()), "<mini/>");
  EXPECT_TRUE(loader.MiniDecodeLib());
  EXPECT_EQ(loader.AllTmpPath().parent_path(), loader.TmpFolder());
  EXPECT_EQ(loader.TmpFolder().parent_path(), runtime_);
  // The unpacked definitions must be readable by their owner alone. The mask strips the file-type
  // bits that stat returns along with the permissions.
  struct stat st {};
  ASSERT_EQ(stat(loader.TmpFolder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DecodeLibraryLoaderTest, FolderIsRemovedWithTheLoader) {
  Install(1, PackDecodeLibrary(AsBytes("<full/>"), std::nullopt, 0x3C));
  std::filesystem::path folder;
  {
    // The inner scope ends the loader's life, and its destructor has to delete the folder with the
    // files in it. The path is copied out first because the loader can't be asked afterwards.
    DecodeLibraryLoader loader(notifier_);
    ASSERT_EQ(loader.LoadDecodeLibrary(program_.Path(), 1, 0x3C), 1);
    folder = loader.TmpFolder();
    ASSERT_TRUE(std::filesystem::exists(folder / "all.tmp"));
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(DecodeLibraryLoaderTest, TwoViewersKeepSeparateFiles) {
  Install(1, PackDecodeLibrary(AsBytes("<full/>"), std::nullopt, 0x3C));
  // Both loaders live at once under the same runtime folder, so a fixed folder name would make the
  // second overwrite the first one's files.
  DecodeLibraryLoader first(notifier_), second(notifier_);
  ASSERT_EQ(first.LoadDecodeLibrary(program_.Path(), 1, 0x3C), 1);
  ASSERT_EQ(second.LoadDecodeLibrary(program_.Path(), 1, 0x3C), 1);
  EXPECT_NE(first.AllTmpPath(), second.AllTmpPath());
}

TEST_F(DecodeLibraryLoaderTest, PicksTheReleaseFolder) {
  Install(0, PackDecodeLibrary(AsBytes("r13"), std::nullopt, 0x3C));
  Install(1, PackDecodeLibrary(AsBytes("r14"), std::nullopt, 0x3C));
  Install(2, PackDecodeLibrary(AsBytes("master"), std::nullopt, 0x3C));
  const struct {
    int release;
    const char* folder;
    const char* name;
    const char* content;
  } cases[] = {{0, "R13", "Release13", "r13"}, {1, "R14", "Release14", "r14"},
               {2, "Master", "Master", "master"}};
  // One loader serves all three releases in turn, so the test also shows that a later load
  // replaces what an earlier one wrote.
  DecodeLibraryLoader loader(notifier_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(DecodeLibraryPath(program_.Path(), c.release),
              program_.Path() / "DecodeLibrary" / c.folder / "qnDecode");
    EXPECT_EQ(ReleaseName(c.release), c.name);
    ASSERT_EQ(loader.LoadDecodeLibrary(program_.Path(), c.release, 0x3C), 1);
    EXPECT_EQ(ReadFile(loader.AllTmpPath()), c.content);
  }
}

// An index without a folder gives no path to name, so the text is the bare "open fail"; a known
// release whose file is missing has its path in front.
TEST_F(DecodeLibraryLoaderTest, UnknownReleaseIsOpenFailAlone) {
  DecodeLibraryLoader loader(notifier_);
  EXPECT_EQ(loader.LoadDecodeLibrary(program_.Path(), 3, 0x3C), 0);
  ASSERT_EQ(notifier_.notices.size(), 1u);
  EXPECT_EQ(notifier_.notices[0].id, DecodeNoticeId::kOpenFail);
  EXPECT_EQ(notifier_.notices[0].text, "open fail");
  EXPECT_EQ(ReleaseName(3), "");
}

TEST_F(DecodeLibraryLoaderTest, MissingFileNamesItsPath) {
  DecodeLibraryLoader loader(notifier_);
  EXPECT_EQ(loader.LoadDecodeLibrary(program_.Path(), 1, 0x3C), 0);
  ASSERT_EQ(notifier_.notices.size(), 1u);
  EXPECT_EQ(notifier_.notices[0].text,
            (program_.Path() / "DecodeLibrary/R14/qnDecode").string() + " open fail");
}

TEST_F(DecodeLibraryLoaderTest, DamagedFileIsDecodeFileError) {
  // The digest is right and the stated size of 100 exceeds the five bytes present. The loader
  // takes this combination as the sign of a different key and names the key it used in decimal, 60
  // for 0x3C.
  Install(1, HandBuiltFile(0, 100, 0, "short"));
  DecodeLibraryLoader loader(notifier_);
  EXPECT_EQ(loader.LoadDecodeLibrary(program_.Path(), 1, 0x3C), 0);
  ASSERT_EQ(notifier_.notices.size(), 1u);
  EXPECT_EQ(notifier_.notices[0].id, DecodeNoticeId::kDecodeFileError);
  EXPECT_EQ(notifier_.notices[0].text,
            (program_.Path() / "DecodeLibrary/R14/qnDecode").string() +
                " decode file error: its part sizes pass its end, so it was packed with another "
                "key (read with DecodeScrambleKey 60)");
  EXPECT_TRUE(loader.AllTmpPath().empty());
}

TEST_F(DecodeLibraryLoaderTest, MiniFlagDecidesTheMiniPart) {
  DecodeLibraryLoader loader(notifier_);
  // Flag 0 with a mini size: only all.tmp.
  Install(1, HandBuiltFile(0, 3, 2, "abcde"));
  // With the flag at 0 the mini size has no effect: three bytes become all.tmp and the remaining
  // "de" is ignored.
  ASSERT_EQ(loader.LoadDecodeLibrary(program_.Path(), 1, 0x3C), 1);
  EXPECT_EQ(ReadFile(loader.AllTmpPath()), "abc");
  EXPECT_FALSE(loader.MiniDecodeLib());
  EXPECT_TRUE(loader.MiniTmpPath().empty());
  EXPECT_FALSE(std::filesystem::exists(loader.TmpFolder() / "mini.tmp"));
  // Flag 5 with mini size 0: an empty mini.tmp and the mini mode.
  Install(1, HandBuiltFile(5, 3, 0, "abc"));
  ASSERT_EQ(loader.LoadDecodeLibrary(program_.Path(), 1, 0x3C), 1);
  // Any flag other than 0 turns mini mode on, even with an empty part, so the file must exist with
  // no content. The mode counts as changed because the load before it had none.
  EXPECT_TRUE(loader.MiniDecodeLib());
  EXPECT_TRUE(loader.MiniModeChanged());
  EXPECT_EQ(ReadFile(loader.MiniTmpPath()), "");
  EXPECT_TRUE(std::filesystem::exists(loader.MiniTmpPath()));
}

TEST_F(DecodeLibraryLoaderTest, SwitchToAReleaseWithoutMiniEndsMiniMode) {
  Install(0, PackDecodeLibrary(AsBytes("<r13/>"), AsBytes("<mini/>"), 0x3C));
  Install(1, PackDecodeLibrary(AsBytes("<r14/>"), std::nullopt, 0x3C));
  DecodeLibraryLoader loader(notifier_);
  ASSERT_EQ(loader.LoadDecodeLibrary(program_.Path(), 0, 0x3C), 1);
  ASSERT_TRUE(loader.MiniDecodeLib());
  // Remembered before the switch, since the loader forgets the path; the old file must be gone
  // from disk as well, not just from the loader.
  const auto old_mini = loader.MiniTmpPath();
  ASSERT_EQ(loader.LoadDecodeLibrary(program_.Path(), 1, 0x3C), 1);
  EXPECT_FALSE(loader.MiniDecodeLib());
  EXPECT_TRUE(loader.MiniModeChanged());
  EXPECT_TRUE(loader.MiniTmpPath().empty());
  EXPECT_FALSE(std::filesystem::exists(old_mini));
  // Loading the same release again leaves the mode as it was. The change flag describes the latest
  // load against the one before it and is not kept from earlier switches.
  ASSERT_EQ(loader.LoadDecodeLibrary(program_.Path(), 1, 0x3C), 1);
  EXPECT_FALSE(loader.MiniModeChanged());
}

TEST_F(DecodeLibraryLoaderTest, NoWritableFolderIsCreateTmpFileFail) {
  // Both places the loader may use are blocked: the runtime folder does not exist, and no folder
  // can be created below a regular file.
  const ScopedEnv runtime("XDG_RUNTIME_DIR", (program_.Path() / "absent").string());
  WriteFile(program_.Path() / "cache-is-a-file", "x");
  const ScopedEnv cache("XDG_CACHE_HOME", (program_.Path() / "cache-is-a-file").string());
  Install(1, PackDecodeLibrary(AsBytes("<full/>"), AsBytes("<mini/>"), 0x3C));
  DecodeLibraryLoader loader(notifier_);
  // The load still returns 1 because the library itself was read and parsed. A caller has to look
  // at the notice or the empty path to learn that no definitions were written. Two parts fail
  // here, yet one notice is given.
  EXPECT_EQ(loader.LoadDecodeLibrary(program_.Path(), 1, 0x3C), 1);
  ASSERT_EQ(notifier_.notices.size(), 1u);
  EXPECT_EQ(notifier_.notices[0].id, DecodeNoticeId::kCreateTmpFileFail);
  EXPECT_EQ(notifier_.notices[0].text, "create tmp file fail");
  EXPECT_TRUE(loader.AllTmpPath().empty());
  EXPECT_FALSE(loader.MiniDecodeLib());
}

// One enumeration here and one structure below are enough for the packer to accept the files. The
// texts differ, so parts swapped on the way would be noticed.
constexpr char kFullDefinitions[] = "<xmlInfo><enumlist><enum name=\"F\"/></enumlist></xmlInfo>";
constexpr char kMiniDefinitions[] =
    "<xmlInfo><structList><struct name=\"M\" size=\"8\"/></structList></xmlInfo>";

// The packer program writes what the loader reads.
TEST_F(DecodeLibraryLoaderTest, PackerProgramRoundTrip) {
  WriteFile(program_.Path() / "full.xml", kFullDefinitions);
  WriteFile(program_.Path() / "mini.xml", kMiniDefinitions);
  const auto out = DecodeLibraryPath(program_.Path(), 2);
  std::filesystem::create_directories(out.parent_path());
  // Key 77 differs from the default, so a packer that ignored -k would write a file this load
  // refuses.
  ASSERT_EQ(RunPacker({"-k", "77", "-o", out.string(), (program_.Path() / "full.xml").string(),
                       (program_.Path() / "mini.xml").string()}),
            0);

  DecodeLibraryLoader loader(notifier_);
  ASSERT_EQ(loader.LoadDecodeLibrary(program_.Path(), 2, 77), 1);
  EXPECT_EQ(ReadFile(loader.AllTmpPath()), kFullDefinitions);
  EXPECT_EQ(ReadFile(loader.MiniTmpPath()), kMiniDefinitions);
}

// Well-formed XML without an enumeration or a structure would give a library that names
// nothing: it is refused with what it lacks, and nothing is written.
TEST_F(DecodeLibraryLoaderTest, PackerProgramRefusesXmlWithoutDefinitions) {
  struct Case {
    const char* xml;
    const char* told;
  };
  const Case cases[] = {
      {"<x/>", "its root element is <x>, not <xmlInfo>"},
      {"<xmlInfo><enumlist/><structList/></xmlInfo>",
       "<xmlInfo> has no <enum> in an <enumlist> and no <struct> in a <structList>"},
  };
  const auto input = program_.Path() / "defs.xml";
  const auto out = program_.Path() / "out";
  const auto err = program_.Path() / "err.txt";
  // Both inputs share one output path. It has to be absent after each refusal, which shows that
  // the input is judged before any output is left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    WriteFile(input, c.xml);
    EXPECT_EQ(RunPacker({"-o", out.string(), input.string()}, err), 1);
    EXPECT_EQ(ReadFile(err),
              "qndecode-pack: " + input.string() + " holds no definitions: " + c.told + "\n");
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

// A pack that cannot be written leaves what stood at its output, and no file of its own: a
// folder named as the output (root may open it), a file the user made read-only (for others
// than root, whom no mode stops).
TEST_F(DecodeLibraryLoaderTest, PackerProgramFailureLeavesTheOutputAsItWas) {
  WriteFile(program_.Path() / "defs.xml", kFullDefinitions);
  const auto folder = program_.Path() / "ro";
  std::filesystem::create_directories(folder / "empty");
  WriteFile(folder / "qnDecode", "old library");
  // Replacing a file by renaming needs write permission on the folder only, so the read-only mode
  // would not stop a packer that writes elsewhere and renames. The test demands that the mode be
  // respected all the same.
  std::filesystem::permissions(folder / "qnDecode", std::filesystem::perms::owner_read);
  std::vector<std::string> outputs = {"empty"};
  if (geteuid() != 0) outputs.push_back("qnDecode");
  const auto err = program_.Path() / "err.txt";
  for (const std::string& name : outputs) {
    SCOPED_TRACE(name);
    const auto out = folder / name;
    EXPECT_EQ(RunPacker({"-o", out.string(), (program_.Path() / "defs.xml").string()}, err), 1);
    // Compares the beginning only, because the reason after the colon comes from whatever stopped
    // the write.
    EXPECT_EQ(ReadFile(err).rfind("qndecode-pack: cannot write " + out.string() + ": ", 0), 0u)
        << ReadFile(err);
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder / "empty"));
  EXPECT_EQ(ReadFile(folder / "qnDecode"), "old library");
  // The two entries are the folder and the old library; a third would be a temporary file the
  // packer left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            2);
}

// A file that is not XML is refused with the parser's message, and nothing is written.
TEST_F(DecodeLibraryLoaderTest, PackerProgramRefusesInvalidXml) {
  WriteFile(program_.Path() / "bad.xml", "<bad");
  const auto out = program_.Path() / "out";
  const auto err = program_.Path() / "err.txt";
  EXPECT_EQ(RunPacker({"-o", out.string(), (program_.Path() / "bad.xml").string()}, err), 1);
  EXPECT_EQ(ReadFile(err), "qndecode-pack: " + (program_.Path() / "bad.xml").string() +
                               " is not valid XML: Error parsing start element tag at byte 3\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(DecodeLibraryLoaderTest, PackerProgramFailsOnMissingInput) {
  // Any status above 0 will do; which one is not fixed here.
  EXPECT_GT(RunPacker({"-o", (program_.Path() / "out").string(),
                       (program_.Path() / "absent.xml").string()}),
            0);
  EXPECT_FALSE(std::filesystem::exists(program_.Path() / "out"));
}

}  // namespace
}  // namespace qn
