// Codeforge: the code pair rule against digests made by md5sum, the key file's bytes and
// mode, and the dialog driven as a user would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <set>

#include "platform/about/tests/about_probe.h"
#include "platform/tests/test_support.h"
#include "utilities/codeforge/code_pair.h"
#include "utilities/codeforge/codeforge_dialog.h"

namespace qn {
namespace {

using testing::ReadFile;
using testing::TempDir;

// The length is checked as well, because an empty string also has no character outside the set.
bool IsLowerHex32(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Keeps only the permission bits, so the file type in st_mode does not disturb the comparison with
// 0600.
unsigned ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 0777;
}

TEST(CodePair, DecodeIsTheDigestOfTheEncodeText) {
  // printf '0' | md5sum; printf 'cfcd208495d565ef66e7dff9f98764da' | md5sum
  const CodePair zero = CodePairFromSeed("0");
  EXPECT_EQ(zero.encode, "cfcd208495d565ef66e7dff9f98764da");
  EXPECT_EQ(zero.decode, "dcfcd07e645d245babe887e5e2daa016");
  // RFC 1321 appendix A.5 gives MD5("abc"); md5sum gives the digest of that digest.
  const CodePair abc = CodePairFromSeed("abc");
  EXPECT_EQ(abc.encode, "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(abc.decode, "ec0405c5aef93e771cd80e0db180b88b");
}

TEST(CodePair, FreshPairsAreHexAndNeverRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const auto pair = NewCodePair();
    ASSERT_TRUE(pair);
    EXPECT_TRUE(IsLowerHex32(pair->encode)) << pair->encode;
    // Hashing the encode code as if it were a seed must give the decode code, which checks the
    // link between the two without knowing the random seed.
    EXPECT_EQ(CodePairFromSeed(pair->encode).encode, pair->decode);
    // insert() reports false for a value already in the set, so any repeat among the 200 fails.
    EXPECT_TRUE(seen.insert(pair->encode).second);
  }
}

TEST(KeyFile, TwoLinesSecondWithoutLineEndModeOwnerOnly) {
  TempDir dir;
  const auto path = dir.Path() / "QnKey.txt";
  testing::WriteFile(path, "old content that is longer than the new one, to see truncation ....");
  ::chmod(path.c_str(), 0644);
  // The file was just opened up to 0644, so the 0600 found below can only come from the save
  // narrowing an existing file.
  ASSERT_EQ(SaveKeyFile(path.string(), CodePairFromSeed("0")), KeySave::kSaved);
  EXPECT_EQ(ReadFile(path),
            "EncodeCode:cfcd208495d565ef66e7dff9f98764da\r\n"
            "DecodeCode:dcfcd07e645d245babe887e5e2daa016");
  EXPECT_EQ(ModeOf(path), 0600u);
  // A path with no file yet covers the other way to 0600, where the mode is given at creation.
  const auto fresh = dir.Path() / "new.txt";
  ASSERT_EQ(SaveKeyFile(fresh.string(), CodePairFromSeed("1")), KeySave::kSaved);
  EXPECT_EQ(ModeOf(fresh), 0600u);
}

TEST(KeyFile, RefusesEmptyCodesAndReportsACreateFailure) {
  TempDir dir;
  const auto path = dir.Path() / "QnKey.txt";
  // The empty pair is refused before the file is opened, so the path must still not exist
  // afterwards.
  EXPECT_EQ(SaveKeyFile(path.string(), {}), KeySave::kNoCodes);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(SaveKeyFile("", CodePairFromSeed("0")), KeySave::kCreateFailed);
  // The parent folder does not exist, and saving does not make it, so opening the file fails.
  EXPECT_EQ(SaveKeyFile((dir.Path() / "missing" / "k.txt").string(), CodePairFromSeed("0")),
            KeySave::kCreateFailed);
}

class CodeforgeDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because QApplication goes on using argc and argv after this function returns.
    static int argc = 1;
    static char name[] = "codeforge_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  static inline QApplication* app_ = nullptr;
  // Collects prompt texts in the fixture instead of showing a message box, which would stop the
  // test until someone closed it.
  DialogPrompt Recorder() {
    return [this](QWidget*, const QString& text) { messages_.push_back(text.toStdString()); };
  }
  std::vector<std::string> messages_;
};

// The window's About item opens the About box of the program.
TEST_F(CodeforgeDialogTest, AboutItemShowsTheAboutBox) {
  CCodeforgeDlg dialog(nullptr, Recorder());
  dialog.show();
  testing::ExpectAboutItemShowsTheAboutBox(dialog, "Codeforge");
}

// Follows one dialog through its states: no codes, codes without a path, then both.
TEST_F(CodeforgeDialogTest, UntouchedSaveIsRefusedThenGenerateAndSave) {
  TempDir dir;
  CCodeforgeDlg dialog(nullptr, Recorder());
  dialog.show();
  QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
  EXPECT_EQ(messages_, std::vector<std::string>{kKeyNoCodes});

  QTest::mouseClick(dialog.GenerateButton(), Qt::LeftButton);
  const CodeforgeData first = dialog.Data();
  EXPECT_TRUE(IsLowerHex32(first.encode));
  // Shows that the two fields belong to the same pair, not merely that each looks like a digest.
  EXPECT_EQ(CodePairFromSeed(first.encode).encode, first.decode);
  QTest::mouseClick(dialog.GenerateButton(), Qt::LeftButton);
  EXPECT_NE(dialog.Data().encode, first.encode);

  QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);  // no key path chosen
  // The codes are present now, so the refusal has moved on to the empty path.
  EXPECT_EQ(messages_.back(), kKeyCreateFailed);

  // The path is set through SetData() because the browse button would open a file dialog and wait
  // for a user. Starting from Data() keeps the generated codes.
  CodeforgeData data = dialog.Data();
  data.key_path = (dir.Path() / "QnKey.txt").string();
  dialog.SetData(data);
  QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
  EXPECT_EQ(messages_.back(), kKeySaved);
  // Expects the codes of the second press, the ones on show when Save was clicked.
  EXPECT_EQ(ReadFile(data.key_path), "EncodeCode:" + data.encode + "\r\nDecodeCode:" + data.decode);
}

}  // namespace
}  // namespace qn
