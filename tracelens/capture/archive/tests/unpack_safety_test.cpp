// Unpacking hostile and damaged archives: every one is refused, nothing lands outside the
// target, and a refused unpack leaves the target as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "tracelens/capture/archive/tests/archive_fixtures.h"
#include "tracelens/capture/archive/tests/run_program.h"
#include "tracelens/capture/archive/zip_folder_helper.h"

namespace fs = std::filesystem;

namespace qn {
namespace {

using test::BadCrc;
using test::File;
using test::FixtureItem;
using test::FolderListing;
using test::Link;
using test::Lying;
using test::MakeZip;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// PlanItems takes an item with this extension as the store; an otherwise acceptable archive
// without one ends as kNoStore. The folder part is also what the tests below create in the target
// beforehand.
constexpr const char* kStoreItem = "qnl20190312101530/qnl20190312101530.qnl";
// Small bounds so that the oversize cases stay small.
const UnpackLimits kTestLimits{.max_item_bytes = 1000, .max_total_bytes = 1500};

// A valid store item first: a refusal must also undo what the good items would have written.
FixtureItem GoodStore() { return File(kStoreItem, "store rows"); }

// `items` is a plain function pointer, so its lambdas capture nothing. The outside folder exists
// only once a case runs and is therefore passed in.
struct HostileCase {
  const char* label;
  std::vector<FixtureItem> (*items)(const fs::path& outside);
  ArchiveStatus expected;
};

const HostileCase kHostileCases[] = {
    {"parent level",
     [](const fs::path&) {
       return std::vector<FixtureItem>{GoodStore(), File("../x", "escaped")};
     },
     ArchiveStatus::kUnsafeEntry},
    {"parent level below a folder",
     [](const fs::path&) {
       // One level down and two up ends one level above the target, so looking at the first
       // component alone would not find it.
       return std::vector<FixtureItem>{GoodStore(), File("qnl1/../../x", "escaped")};
     },
     ArchiveStatus::kUnsafeEntry},
    {"windows parent level",
     [](const fs::path&) {
       // On POSIX a backslash is an ordinary character and std::filesystem sees a single component
       // here, so the refusal has to come from SafeEntryPath.
       return std::vector<FixtureItem>{GoodStore(), File("..\\x", "escaped")};
     },
     ArchiveStatus::kUnsafeEntry},
    {"absolute path",
     [](const fs::path& outside) {
       // Joining a path with an absolute one drops the left side: target / "/out/x" is "/out/x",
       // which is outside the target.
       return std::vector<FixtureItem>{GoodStore(), File((outside / "x").string(), "escaped")};
     },
     ArchiveStatus::kUnsafeEntry},
    {"symbolic link",
     [](const fs::path& outside) {
       // The link comes before the file below it: if the link were created, writing the file would
       // go through it into `outside`.
       return std::vector<FixtureItem>{GoodStore(), Link("qnl1/link", outside.string()),
                                       File("qnl1/link/x", "escaped")};
     },
     ArchiveStatus::kUnsafeEntry},
    {"item larger than the bound",
     [](const fs::path&) {
       // One byte over the item bound of 1000, while the sum of 10 + 1001 = 1011 stays under 1500,
       // so only the item bound can refuse it.
       return std::vector<FixtureItem>{GoodStore(), File("qnl1/big", std::string(1001, 'a'))};
     },
     ArchiveStatus::kTooLarge},
    {"items larger than the total bound",
     [](const fs::path&) {
       // Each item is under 1000, but the running sum goes 10, 810, 1610 and passes 1500 at the
       // last one.
       return std::vector<FixtureItem>{GoodStore(), File("qnl1/a", std::string(800, 'a')),
                                       File("qnl1/b", std::string(800, 'b'))};
     },
     ArchiveStatus::kTooLarge},
    {"header claims less than the data holds",
     [](const fs::path&) {
       // The claimed 100 bytes fit both bounds, so planning accepts the item. Its 5000 bytes come
       // to light only while inflating, when the good store already sits in a temporary file that
       // must be rolled back.
       return std::vector<FixtureItem>{GoodStore(),
                                       Lying("qnl1/liar", std::string(5000, 'a'), 100)};
     },
     ArchiveStatus::kCorrupt},
    {"wrong CRC",
     [](const fs::path&) {
       return std::vector<FixtureItem>{GoodStore(), BadCrc("qnl1/x", "abc")};
     },
     ArchiveStatus::kCorrupt},
};

// The target lies two levels below the temporary folder and neither level exists. Cases refused
// while planning never create them; the two corrupt ones get past planning, so the rollback has to
// remove both.
TEST(UnpackSafety, RefusesHostileArchivesWithoutWriting) {
  for (const HostileCase& c : kHostileCases) {
    SCOPED_TRACE(c.label);
    TempDir temp;
    const fs::path outside = temp.Path() / "outside";
    fs::create_directories(outside);
    const fs::path target = temp.Path() / "play" / "Tmpplay";
    MakeZip(temp.Path() / "hostile.qnz", c.items(outside));

    const UnpackResult unpacked = ZipFolderHelper(kDefaultZipLevel, kTestLimits)
                                      .UnpackArchive(temp.Path() / "hostile.qnz", target);
    EXPECT_EQ(unpacked.status, c.expected);
    EXPECT_TRUE(unpacked.store.empty());
    EXPECT_TRUE(fs::is_empty(outside));
    // The folders the unpack made are gone again, and nothing else appeared.
    EXPECT_EQ(FolderListing(temp.Path()), (std::vector<std::string>{"hostile.qnz", "outside"}));
  }
}

// With the bounds every unpack has: a bomb (32 MB of zeros, a thousandfold) with less room than
// it inflates to, more items than a store archive holds, a target without the room, and a
// cancelled unpack write nothing.
TEST(UnpackSafety, RefusesBombsAndFloodsBeforeWriting) {
  // The store and 1000 more make 1001 items, one above kMaxEntries. The extra items are empty, so
  // the byte bounds play no part.
  std::vector<FixtureItem> many = {GoodStore()};
  for (int i = 0; i < 1000; ++i) many.push_back(File("qnl1/e" + std::to_string(i), ""));
  // Set from the start, so the unpack stops before its first item, but after MakeTarget has
  // created "play"; the rollback must take that folder away again.
  const std::atomic<bool> cancelled{true};
  struct Case {
    const char* label;
    std::vector<FixtureItem> items;
    UnpackLimits limits;
    UnpackControl control;
    ArchiveStatus expected;
  };
  // Empty braces keep the defaults, so each case departs from a normal unpack in one respect. The
  // zeros need 33554432 bytes plus the store's 10 against 16777216 free; the "no room" case needs
  // 10 against 5.
  const Case cases[] = {
      {"32 MB of zeros, 16 MB free",
       {GoodStore(), File("qnl1/zeros", std::string(32 << 20, '\0'))},
       {.free_bytes = [](const fs::path&) { return std::uint64_t{16} << 20; }},
       {},
       ArchiveStatus::kNoSpace},
      {"1001 items", many, {}, {}, ArchiveStatus::kTooManyEntries},
      {"no room", {GoodStore()}, {.free_bytes = [](const fs::path&) { return 5u; }}, {},
       ArchiveStatus::kNoSpace},
      {"cancelled", {GoodStore()}, {}, {.cancel = &cancelled}, ArchiveStatus::kCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir temp;
    MakeZip(temp.Path() / "a.qnz", c.items);
    const UnpackResult unpacked = ZipFolderHelper(kDefaultZipLevel, c.limits)
                                      .UnpackArchive(temp.Path() / "a.qnz", temp.Path() / "play",
                                                     c.control);
    EXPECT_EQ(unpacked.status, c.expected);
    EXPECT_EQ(FolderListing(temp.Path()), std::vector<std::string>{"a.qnz"});
  }
}

// Takes an archive from the zip program instead of MakeZip, so recognising a link does not depend
// on how the fixtures write one.
TEST(UnpackSafety, RefusesLinkMadeByDebianZip) {
  TempDir temp;
  const fs::path outside = temp.Path() / "outside";
  fs::create_directories(outside);
  fs::create_directories(temp.Path() / "src" / "qnl1");
  WriteFile(temp.Path() / "src" / "qnl1" / "qnl1.qnl", "store rows");
  fs::create_directory_symlink(outside, temp.Path() / "src" / "qnl1" / "link");
  // With -y zip stores the link itself; without it zip would follow the link and the archive would
  // hold no link to refuse. Running inside "src" makes the entry names start with "qnl1/".
  ASSERT_EQ(
      RunProgram({"/usr/bin/zip", "-q", "-r", "-y", "../linked.qnz", "qnl1"}, temp.Path() / "src"),
      0);
  const fs::path target = temp.Path() / "target";
  const UnpackResult unpacked = ZipFolderHelper().UnpackArchive(temp.Path() / "linked.qnz", target);
  EXPECT_EQ(unpacked.status, ArchiveStatus::kUnsafeEntry);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_empty(outside));
}

// The archive itself is acceptable here and passes planning; the link waits in the target, where
// MakeFolder finds it.
TEST(UnpackSafety, DoesNotFollowLinkAlreadyInTarget) {
  TempDir temp;
  const fs::path outside = temp.Path() / "outside";
  const fs::path target = temp.Path() / "target";
  fs::create_directories(outside);
  fs::create_directories(target);
  // It has the name of the archive's own folder, so following it would put the store into
  // `outside`.
  fs::create_directory_symlink(outside, target / "qnl20190312101530");
  MakeZip(temp.Path() / "a.qnz", {GoodStore()});
  const UnpackResult unpacked = ZipFolderHelper().UnpackArchive(temp.Path() / "a.qnz", target);
  EXPECT_EQ(unpacked.status, ArchiveStatus::kUnsafeEntry);
  EXPECT_TRUE(fs::is_empty(outside));
}

// Shows why the renames wait for the whole archive: the new store inflates without error before a
// later item turns out to be damaged.
TEST(UnpackSafety, FailedUnpackKeepsTheExistingStore) {
  TempDir temp;
  const fs::path target = temp.Path() / "target";
  fs::create_directories(target / "qnl20190312101530");
  WriteFile(target / kStoreItem, "good old store");
  // The order matters: the good item has to come first, so that its replacement is ready when the
  // second one fails.
  MakeZip(temp.Path() / "a.qnz",
          {File(kStoreItem, "new store"), BadCrc("qnl20190312101530/dump.bin", "abc")});
  const UnpackResult unpacked = ZipFolderHelper().UnpackArchive(temp.Path() / "a.qnz", target);
  EXPECT_EQ(unpacked.status, ArchiveStatus::kCorrupt);
  EXPECT_EQ(ReadFile(target / kStoreItem), "good old store");
  // No temporary file is left, and the folder stays because it was there before the unpack and is
  // not among those the rollback removes.
  EXPECT_EQ(FolderListing(target), (std::vector<std::string>{"qnl20190312101530", kStoreItem}));
}

// The counterpart of the failed unpack: the rename in Commit replaces the file that already has
// the final name.
TEST(UnpackSafety, ReplacesAnExistingStoreOnSuccess) {
  TempDir temp;
  const fs::path target = temp.Path() / "target";
  fs::create_directories(target / "qnl20190312101530");
  WriteFile(target / kStoreItem, "good old store");
  MakeZip(temp.Path() / "a.qnz", {File(kStoreItem, "new store")});
  const UnpackResult unpacked = ZipFolderHelper().UnpackArchive(temp.Path() / "a.qnz", target);
  ASSERT_EQ(unpacked.status, ArchiveStatus::kOk);
  EXPECT_EQ(ReadFile(target / kStoreItem), "new store");
}

// `keep_bytes` gets the size of the whole archive, so a cut can be placed from the start or from
// the end.
struct TruncationCase {
  const char* label;
  std::size_t (*keep_bytes)(std::size_t whole_size);
};

// A zip's end record takes 22 bytes when it has no comment. Dropping 22 removes just that record,
// dropping 10 leaves its first 12 bytes.
const TruncationCase kTruncations[] = {
    {"empty file", [](std::size_t) -> std::size_t { return 0; }},
    {"local header only", [](std::size_t) -> std::size_t { return 20; }},
    {"cut in half", [](std::size_t size) { return size / 2; }},
    {"end record missing", [](std::size_t size) { return size - 22; }},
    {"end record cut short", [](std::size_t size) { return size - 10; }},
};

// Different cuts may be noticed at different steps, so any status but kOk will do; what must hold
// for each is that no target remains.
TEST(UnpackSafety, TruncatedArchiveFailsCleanly) {
  for (const TruncationCase& c : kTruncations) {
    SCOPED_TRACE(c.label);
    TempDir temp;
    MakeZip(temp.Path() / "whole.qnz", {GoodStore(), File("qnl1/rows", test::StoreBytes())});
    // The cut file is a prefix of a complete archive, so the missing tail is the only thing wrong
    // with it.
    const std::string whole = ReadFile(temp.Path() / "whole.qnz");
    WriteFile(temp.Path() / "cut.qnz", whole.substr(0, c.keep_bytes(whole.size())));
    const fs::path target = temp.Path() / "target";
    const UnpackResult unpacked = ZipFolderHelper().UnpackArchive(temp.Path() / "cut.qnz", target);
    EXPECT_NE(unpacked.status, ArchiveStatus::kOk);
    EXPECT_FALSE(fs::exists(target));
  }
}

// OpenAndPlan refuses a path that is no regular file before the reader opens it, and so before any
// target folder is made.
TEST(UnpackSafety, MissingArchiveIsABadArgument) {
  TempDir temp;
  EXPECT_EQ(ZipFolderHelper().UnpackArchive(temp.Path() / "none.qnz", temp.Path() / "t").status,
            ArchiveStatus::kBadArgument);
  EXPECT_FALSE(fs::exists(temp.Path() / "t"));
}

}  // namespace
}  // namespace qn
