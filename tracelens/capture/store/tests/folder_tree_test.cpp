/*
 * Exercises folder deletion confined to a parent folder, and a file move that refuses an occupied
 * destination, on real files. The tests pair the returned bool with what is left on disk, because
 * a refusal must also leave the files alone.
 */
#include "tracelens/capture/store/folder_tree.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tracelens/capture/store/tests/storelife_fixtures.h"

namespace qn::testing {
namespace {

class FolderTreeTest : public StoreLifeTest {
 protected:
  // Parent folders are made first because an ofstream does not create them; the unnamed stream
  // closes at the end of its statement, so the text is written before the path is returned.
  fs::path Touch(const fs::path& path, const std::string& text = "x") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(FolderTreeTest, DeletesOnlyFoldersInsideTheGivenFolder) {
  const fs::path inside = Touch(root_ / "cap" / "qnl1" / "a.qnl").parent_path();
  const fs::path outside = Touch(home_ / "other" / "keep.txt").parent_path();
  EXPECT_FALSE(DeleteFolderTree(outside, root_ / "cap"));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  // This path starts with the allowed folder, yet its two ".." steps climb above root_, so
  // comparing unresolved prefixes would wrongly accept it.
  EXPECT_FALSE(DeleteFolderTree(root_ / "cap" / ".." / ".." / "other", root_ / "cap"));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
  EXPECT_FALSE(DeleteFolderTree(root_ / "cap", root_ / "cap")) << "the folder itself is not inside";
  EXPECT_TRUE(DeleteFolderTree(inside, root_ / "cap"));
  EXPECT_FALSE(fs::exists(inside));
  // A folder that is already absent counts as deleted.
  EXPECT_TRUE(DeleteFolderTree(root_ / "cap" / "missing", root_ / "cap"));
}

TEST_F(FolderTreeTest, LinksInsideAreRemovedNotFollowed) {
  const fs::path target = Touch(home_ / "other" / "keep.txt").parent_path();
  const fs::path work = root_ / "cap" / "qnl1";
  fs::create_directories(work);
  fs::create_directory_symlink(target, work / "link");
  EXPECT_TRUE(DeleteFolderTree(work, root_ / "cap"));
  EXPECT_TRUE(fs::exists(target / "keep.txt"));
  // A link that leads out of the folder is not a folder inside it.
  fs::create_directory_symlink(target, root_ / "cap" / "out");
  EXPECT_FALSE(DeleteFolderTree(root_ / "cap" / "out", root_ / "cap"));
  EXPECT_TRUE(fs::exists(target / "keep.txt"));
}

TEST_F(FolderTreeTest, MoveNeverReplacesAFile) {
  const fs::path from = Touch(home_ / "a" / "s.qnl", "new");
  const fs::path to = Touch(home_ / "b" / "s.qnl", "old");
  EXPECT_FALSE(MoveFileNoReplace(from, to));
  std::string text;
  // Existence alone would not reveal an overwrite, so the content is compared.
  std::ifstream(to) >> text;
  EXPECT_EQ(text, "old");
  EXPECT_TRUE(fs::exists(from));
  EXPECT_TRUE(MoveFileNoReplace(from, home_ / "b" / "t.qnl"));
  EXPECT_FALSE(fs::exists(from));
}

}  // namespace
}  // namespace qn::testing
