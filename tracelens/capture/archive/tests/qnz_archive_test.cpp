// Packing stores into ".qnz" archives and unpacking them, with Debian's zip and unzip as the
// other side.
#include "tracelens/capture/archive/qnz_archive.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "tracelens/capture/archive/capture_names.h"
#include "tracelens/capture/archive/tests/archive_fixtures.h"
#include "tracelens/capture/archive/tests/run_program.h"
#include "tracelens/capture/archive/zip_folder_helper.h"

namespace fs = std::filesystem;

namespace qn {
namespace {

using test::ArchiveEntries;
using test::FolderListing;
using test::StoreBytes;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Turns a local calendar time into a time_t. QnzStamp prints local time again, so the expected
// digits hold in whatever time zone the tests run.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm local = testing::CalendarTime(year, month, day, hour, minute, second);
  local.tm_isdst = -1;  // let mktime find whether daylight saving is in force
  return std::mktime(&local);
}

// Single-digit parts must be padded with zeros: 2024-01-05 03:04:09 gives "20240105030409", still
// 14 digits.
TEST(QnzStamp, PrintsFourteenDigitsOfLocalTime) {
  EXPECT_EQ(QnzStamp(LocalTime(2019, 3, 12, 10, 15, 30)), "20190312101530");
  EXPECT_EQ(QnzStamp(LocalTime(2024, 1, 5, 3, 4, 9)), "20240105030409");
}

bool CreateNewFileAt(const fs::path& path) {
  std::error_code ec;
  return CreateNewFile(path, ec);
}

// Each test starts with a capture folder holding one store stamped 10:00:00, while `when_` is
// 10:15:30. As the two stems differ, a listing shows whether the store still has its own name or
// was moved under the archive's.
class QnzArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    capture_ = temp_.Path() / "Com3_0312101000";
    fs::create_directories(capture_);
    store_ = capture_ / "qnl20190312100000.qnl";
    WriteFile(store_, StoreBytes());
  }

  TempDir temp_;
  fs::path capture_;
  fs::path store_;
  const std::time_t when_ = LocalTime(2019, 3, 12, 10, 15, 30);
};

TEST_F(QnzArchiveTest, PacksTheStoreAsOneItemInItsStampFolder) {
  const StoreArchive packed = PackStoreArchive(store_, capture_, when_);
  ASSERT_EQ(packed.status, ArchiveStatus::kOk);
  EXPECT_EQ(packed.archive, capture_ / "qnl20190312101530.qnz");
  EXPECT_EQ(packed.folder, capture_ / "qnl20190312101530");
  // The marker stays for the caller to remove once it is done with the work folder.
  EXPECT_EQ(packed.marker, capture_ / ".qnl20190312101530.qnpacking");
  EXPECT_TRUE(fs::is_regular_file(packed.marker));
  EXPECT_EQ(ArchiveEntries(packed.archive),
            std::vector<std::string>{"qnl20190312101530/qnl20190312101530.qnl"});
  EXPECT_FALSE(fs::exists(store_));
  EXPECT_EQ(ReadFile(packed.folder / "qnl20190312101530.qnl"), StoreBytes());
}

// A foreign unzip must recreate the folder from the item's name alone, since the archive holds no
// separate folder item.
TEST_F(QnzArchiveTest, DebianUnzipExtractsTheStoreFolder) {
  const StoreArchive packed = PackStoreArchive(store_, capture_, when_);
  ASSERT_EQ(packed.status, ArchiveStatus::kOk);
  const fs::path out = temp_.Path() / "unzipped";
  ASSERT_EQ(RunProgram({"/usr/bin/unzip", "-q", packed.archive.string(), "-d", out.string()},
                       temp_.Path()),
            0);
  EXPECT_EQ(
      FolderListing(out),
      (std::vector<std::string>{"qnl20190312101530", "qnl20190312101530/qnl20190312101530.qnl"}));
  EXPECT_EQ(ReadFile(out / "qnl20190312101530/qnl20190312101530.qnl"), StoreBytes());
}

TEST_F(QnzArchiveTest, UnpacksOwnArchiveToTheStorePath) {
  const StoreArchive packed = PackStoreArchive(store_, capture_, when_);
  ASSERT_EQ(packed.status, ArchiveStatus::kOk);
  const fs::path tmpplay = temp_.Path() / "bin" / "Tmpplay";
  const UnpackResult unpacked = ZipFolderHelper().UnpackArchive(packed.archive, tmpplay);
  ASSERT_EQ(unpacked.status, ArchiveStatus::kOk);
  EXPECT_EQ(unpacked.store, tmpplay / "qnl20190312101530/qnl20190312101530.qnl");
  EXPECT_EQ(ReadFile(unpacked.store), StoreBytes());
  EXPECT_EQ(
      FolderListing(tmpplay),
      (std::vector<std::string>{"qnl20190312101530", "qnl20190312101530/qnl20190312101530.qnl"}));
}

// A store of repeated records (4 KB records of zeros) deflates a thousandfold: the viewer's
// unpacker takes its archive all the same.
TEST_F(QnzArchiveTest, UnpacksOwnArchiveOfARepetitiveStore) {
  const std::string zeros(std::size_t{8} << 20, '\0');
  WriteFile(store_, zeros);
  const StoreArchive packed = PackStoreArchive(store_, capture_, when_);
  ASSERT_EQ(packed.status, ArchiveStatus::kOk) << ArchiveStatusText(packed.status);
  // Checks the premise first: the archive of these 8388608 bytes must take at most 83886, or the
  // unpacking below would not show that a ratio above 100 is accepted.
  ASSERT_LT(fs::file_size(packed.archive) * 100, zeros.size());
  const UnpackResult unpacked =
      ZipFolderHelper().UnpackArchive(packed.archive, temp_.Path() / "Tmpplay");
  ASSERT_EQ(unpacked.status, ArchiveStatus::kOk) << ArchiveStatusText(unpacked.status);
  EXPECT_TRUE(ReadFile(unpacked.store) == zeros);
}

// The archive is read back by the unpacker it is made for before the store leaves: one that
// unpacker refuses is removed and the store stays where it was, unchanged.
TEST_F(QnzArchiveTest, ArchiveItsUnpackerRefusesLeavesTheStore) {
  // StoreBytes is far longer than 100 bytes (100 rows of more than 50 characters), so the archive
  // can be written but its item is over the limit when it is read back: hence kTooLarge.
  const ZipFolderHelper small_items(kDefaultZipLevel, {.max_item_bytes = 100});
  const StoreArchive packed = PackStoreArchive(store_, capture_, when_, small_items);
  EXPECT_EQ(packed.status, ArchiveStatus::kTooLarge);
  EXPECT_TRUE(packed.archive.empty());
  EXPECT_EQ(ReadFile(store_), StoreBytes());
  // The work folder and the marker must be gone too; the listing includes dot files, so a leftover
  // marker would show.
  EXPECT_EQ(FolderListing(capture_), std::vector<std::string>{"qnl20190312100000.qnl"});
}

TEST_F(QnzArchiveTest, UnpacksAnArchiveMadeByDebianZip) {
  const fs::path folder = temp_.Path() / "qnl20190312101530";
  fs::create_directories(folder);
  WriteFile(folder / "qnl20190312101530.qnl", StoreBytes());
  // zip runs in the temporary folder with a relative name, so the stored names begin at the stamp
  // folder.
  ASSERT_EQ(RunProgram({"/usr/bin/zip", "-q", "-r", "made_by_zip.qnz", "qnl20190312101530"},
                       temp_.Path()),
            0);
  // zip adds a folder item "qnl20190312101530/" before the store.
  ASSERT_EQ(ArchiveEntries(temp_.Path() / "made_by_zip.qnz").size(), 2u);
  const fs::path target = temp_.Path() / "target";
  const UnpackResult unpacked =
      ZipFolderHelper().UnpackArchive(temp_.Path() / "made_by_zip.qnz", target);
  ASSERT_EQ(unpacked.status, ArchiveStatus::kOk);
  EXPECT_EQ(unpacked.store, target / "qnl20190312101530/qnl20190312101530.qnl");
  EXPECT_EQ(ReadFile(unpacked.store), StoreBytes());
}

TEST_F(QnzArchiveTest, SameSecondArchivesGetNumberedNames) {
  const StoreArchive first = PackStoreArchive(store_, capture_, when_);
  ASSERT_EQ(first.status, ArchiveStatus::kOk);
  const fs::path second_store = capture_ / "qnl20190312101000.qnl";
  // Both packs use the same `when_`. The first work folder and archive still occupy the plain
  // stem, so the second pack takes "_1", and its folder, store and archive all carry that suffix.
  WriteFile(second_store, "second store");
  const StoreArchive second = PackStoreArchive(second_store, capture_, when_);
  ASSERT_EQ(second.status, ArchiveStatus::kOk);
  EXPECT_EQ(second.archive, capture_ / "qnl20190312101530_1.qnz");
  EXPECT_EQ(ArchiveEntries(second.archive),
            std::vector<std::string>{"qnl20190312101530_1/qnl20190312101530_1.qnl"});
  EXPECT_EQ(ArchiveEntries(first.archive),
            std::vector<std::string>{"qnl20190312101530/qnl20190312101530.qnl"});
}

// What a run killed at each step of an archive (or right after a roll-over) leaves, and what
// the repair makes of it: every store in a ".qnl" or ".qnz" of the capture folder, nothing left
// that the archiver's marker names, nothing touched that no marker names, and a second repair
// that finds nothing.
TEST_F(QnzArchiveTest, RepairLeavesEveryStoreWhereTheViewerLooks) {
  const std::string stem = "qnl20190312101530";
  const fs::path work = capture_ / stem;
  const std::string store = (work / (stem + ".qnl")).string();
  // TakeArchiveStem leaves both the marker and an empty work folder, which `moved_in` needs as the
  // target of its rename. A failed ASSERT inside a lambda leaves only the lambda: the failure is
  // recorded, but the case runs on.
  auto marked = [&] { ASSERT_TRUE(TakeArchiveStem(capture_, stem)); };
  auto moved_in = [&] {
    marked();
    fs::rename(store_, store);
  };
  // The archive of store_ made whole, its work folder and marker still there.
  auto packed = [&] { ASSERT_TRUE(PackStoreArchive(store_, capture_, when_)); };
  // The archive finished as the archiver finishes it; a user unzips it in place and adds files.
  auto unzipped_in_place = [&] {
    const StoreArchive made = PackStoreArchive(store_, capture_, when_);
    ASSERT_TRUE(made);
    // Without the marker the folder counts as the user's: the repair must leave even the extracted
    // store, though the archive beside it holds the same bytes.
    fs::remove(made.marker);
    fs::remove_all(made.folder);
    ASSERT_EQ(RunProgram({"/usr/bin/unzip", "-q", made.archive.string()}, capture_), 0);
    WriteFile(work / "notes.txt", "mine");
  };
  // One state of a capture folder: `make` builds it on a fresh folder, `lines` is what the repair
  // must report, word for word and in order, and `listing` is what must be there afterwards,
  // leaving out the decoy folder added to all cases.
  struct Case {
    const char* state;
    std::function<void()> make;
    bool keep_work_folders;
    std::vector<std::string> lines;  // with %s for the capture folder
    std::vector<std::string> listing;
  };
  // No listing contains a marker, so the repair must remove it even where it has nothing to tell,
  // as in the first case and for kept captures. The last case has no marker at all: an empty store
  // goes because of its size.
  const Case cases[] = {
      {"killed before the work folder was made",
       [&] { ASSERT_TRUE(CreateNewFileAt(StemMarker(capture_, stem))); },
       false,
       {},
       {"qnl20190312100000.qnl"}},
      {"killed before the store moved in",
       marked,
       false,
       {"interrupted archive found: empty work folder %s/qnl20190312101530 removed"},
       {"qnl20190312100000.qnl"}},
      {"killed while the archive was written",
       [&] {
         // No archive holds the store yet, so it must go back. It returns under the archive's
         // stem, 20190312101530, and not under its first name, 20190312100000.
         moved_in();
         WriteFile(capture_ / (".qnpart-" + stem), "partial");
       },
       false,
       {"interrupted archive found: store put back as %s/qnl20190312101530.qnl",
        "partial archive %s/.qnpart-qnl20190312101530 removed"},
       {"qnl20190312101530.qnl"}},
      {"killed while the archive was written, the live store of the same second beside it",
       [&] {
         moved_in();
         WriteFile(capture_ / (stem + ".qnl"), "live");
       },
       false,
       {"interrupted archive found: store put back as %s/qnl20190312101530_1.qnl"},
       {"qnl20190312101530.qnl", "qnl20190312101530_1.qnl"}},
      {"killed after the archive was complete",
       packed,
       false,
       {"interrupted archive found: %s/qnl20190312101530.qnz is complete, its store "
        "%s/qnl20190312101530/qnl20190312101530.qnl removed"},
       {"qnl20190312101530.qnz"}},
      {"kept captures keep the work folder beside its archive",
       packed,
       true,
       {},
       {"qnl20190312101530", "qnl20190312101530.qnz", "qnl20190312101530/qnl20190312101530.qnl"}},
      {"an archive of that name that does not hold the store",
       [&] {
         // An archive of the right name is not enough: this one can't be read, so the store must
         // be put back and not deleted. The unreadable file stays and occupies the stem, which
         // sends the store to "_1".
         moved_in();
         WriteFile(capture_ / (stem + ".qnz"), "not this store");
       },
       false,
       {"interrupted archive found: store put back as %s/qnl20190312101530_1.qnl"},
       {"qnl20190312101530.qnz", "qnl20190312101530_1.qnl"}},
      {"a work folder that also holds a user's file",
       [&] {
         // The user's file keeps the work folder in place, and a folder occupies its stem just as
         // a file does. The store therefore goes to "_1" here, while it gets the plain stem when
         // the emptied folder can be removed.
         moved_in();
         WriteFile(work / "notes.txt", "mine");
       },
       false,
       {"interrupted archive found: store put back as %s/qnl20190312101530_1.qnl",
        "interrupted archive found: %s/qnl20190312101530 holds files the archiver did not make: "
        "left where it is"},
       {"qnl20190312101530", "qnl20190312101530/notes.txt", "qnl20190312101530_1.qnl"}},
      {"an archive unzipped in place, with a user's file in its folder",
       unzipped_in_place,
       false,
       {},
       {"qnl20190312101530", "qnl20190312101530.qnz", "qnl20190312101530/notes.txt",
        "qnl20190312101530/qnl20190312101530.qnl"}},
      {"a partial archive and a work folder no marker names",
       [&] {
         // Same layout as the archiver's own leftovers, but no marker: the repair must not go by
         // names alone, so it touches neither and tells nothing.
         fs::create_directory(work);
         fs::rename(store_, store);
         WriteFile(capture_ / ".qnpart-Ab12Cd", "partial");
       },
       false,
       {},
       {".qnpart-Ab12Cd", "qnl20190312101530", "qnl20190312101530/qnl20190312101530.qnl"}},
      {"killed right after a roll-over made its store",
       [&] { WriteFile(capture_ / "qnl20190312101531.qnl", ""); },
       false,
       {"empty store %s/qnl20190312101531.qnl removed (it held no log)"},
       {"qnl20190312100000.qnl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    fs::remove_all(capture_);
    fs::create_directories(capture_);
    WriteFile(store_, StoreBytes());
    // A decoy laid out like a work folder but named by no marker. It is there in every case and
    // must survive each repair.
    WriteFile(capture_ / "qnl2019" / "qnl2019.qnl", "not an archive's folder");
    c.make();
    std::vector<std::string> lines;
    for (std::string line : c.lines) {
      // The capture folder is known only at run time. A line can hold two %s, as the one for a
      // complete archive does, hence the loop.
      for (auto at = line.find("%s"); at != std::string::npos; at = line.find("%s"))
        line.replace(at, 2, capture_.string());
      lines.push_back(line);
    }
    EXPECT_EQ(RepairInterruptedArchives(capture_, c.keep_work_folders), lines);
    std::vector<std::string> listing = c.listing;
    listing.insert(listing.end(), {"qnl2019", "qnl2019/qnl2019.qnl"});
    std::sort(listing.begin(), listing.end());
    EXPECT_EQ(FolderListing(capture_), listing);
    EXPECT_TRUE(RepairInterruptedArchives(capture_, c.keep_work_folders).empty()) << "told once";
  }
}

// Lets no file of this process grow past `bytes`, as a full disk would: writes past it fail
// with EFBIG (SIGXFSZ is ignored meanwhile).
class FileSizeLimit {
 public:
  // SIGXFSZ ends the process by default, so it must be ignored before the limit takes effect. Only
  // the soft limit is lowered: an unprivileged process can't raise its hard limit again, and the
  // destructor could then not restore it.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the steps in reverse: the limit is lifted while the signal is still ignored, and only
  // then does the old handler return.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, saved_handler_);
  }

 private:
  rlimit saved_{};
  void (*saved_handler_)(int) = nullptr;
};

TEST_F(QnzArchiveTest, FailedPackKeepsTheStoreAndLeavesNoArchive) {
  StoreArchive packed;
  {
    // The inner block ends the limit before the checks. The limit holds for the whole process, so
    // a test log written to a file would hit it too.
    const FileSizeLimit full_disk(100);
    packed = PackStoreArchive(store_, capture_, when_);
  }
  // 100 bytes are too few however well the store deflates: the 39-character item name is stored
  // twice, and with fixed headers of 30, 46 and 22 bytes that alone makes 176.
  EXPECT_EQ(packed.status, ArchiveStatus::kWriteFailed);
  EXPECT_TRUE(packed.archive.empty());
  EXPECT_EQ(ReadFile(store_), StoreBytes());
  EXPECT_EQ(FolderListing(capture_), std::vector<std::string>{"qnl20190312100000.qnl"});
}

// Reading back compares every byte of the store with what the archive holds.
TEST(ReadBack, FindsTheStoreOnlyWhenItsBytesAreThere) {
  // Each case packs the original bytes, changes the store on disk to `after`, then reads the
  // archive back. Length counts both ways: a grown store must fail although all archived bytes
  // match, and a shortened one although all its own bytes do.
  struct Case {
    const char* label;
    std::string after;  // the store's bytes when it is read back; "-": the store is gone
    ArchiveStatus expected;
  };
  const std::string bytes = StoreBytes();
  const Case cases[] = {
      {"unchanged", bytes, ArchiveStatus::kOk},
      {"one byte changed", std::string(bytes).replace(100, 1, "#"), ArchiveStatus::kMismatch},
      {"grown", bytes + "x", ArchiveStatus::kMismatch},
      {"cut short", bytes.substr(0, bytes.size() - 1), ArchiveStatus::kMismatch},
      {"gone", "-", ArchiveStatus::kMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir temp;
    const fs::path store = temp.Path() / "qnl1" / "qnl1.qnl";
    fs::create_directories(store.parent_path());
    WriteFile(store, bytes);
    ASSERT_EQ(ZipFolderHelper().PackFolder(store.parent_path(), temp.Path() / "qnl1.qnz"),
              ArchiveStatus::kOk);
    if (c.after == "-") {
      fs::remove(store);
    } else {
      WriteFile(store, c.after);
    }
    // The second argument is the folder that item names are relative to: "qnl1/qnl1.qnl" below it
    // is the store compared.
    const UnpackResult read = ZipFolderHelper().ReadBack(temp.Path() / "qnl1.qnz", temp.Path());
    EXPECT_EQ(read.status, c.expected) << ArchiveStatusText(read.status);
    EXPECT_EQ(read.store, read ? store : fs::path());
  }
}

TEST(PackFolder, FailedPackLeavesTheOldArchive) {
  TempDir temp;
  const fs::path folder = temp.Path() / "cap";
  fs::create_directories(folder);
  WriteFile(folder / "a.qnl", StoreBytes());
  // An earlier archive at the target path. It must outlive a failed pack byte for byte, so a new
  // archive can't be written straight over it.
  WriteFile(temp.Path() / "cap.qnz", "good old archive");
  {
    const FileSizeLimit full_disk(100);
    EXPECT_EQ(ZipFolderHelper().PackFolder(folder, temp.Path() / "cap.qnz"),
              ArchiveStatus::kWriteFailed);
  }
  EXPECT_EQ(ReadFile(temp.Path() / "cap.qnz"), "good old archive");
  EXPECT_EQ(FolderListing(temp.Path()), (std::vector<std::string>{"cap", "cap.qnz", "cap/a.qnl"}));
}

TEST(PackFolder, NamesItemsAfterTheFolderWithFolderItems) {
  TempDir temp;
  const fs::path folder = temp.Path() / "cap";
  fs::create_directories(folder / "sub");
  WriteFile(folder / "a.qnl", "a");
  WriteFile(folder / "sub" / "b.bin", "b");
  // A trailing separator names the same folder; a missing archive folder is created.
  const fs::path archive = temp.Path() / "new" / "deeper" / "cap.qnz";
  // A path ending in '/' has an empty filename() in std::filesystem, so the item prefix "cap"
  // can't simply be taken from there.
  ASSERT_EQ(ZipFolderHelper().PackFolder(folder.string() + "/", archive), ArchiveStatus::kOk);
  std::vector<std::string> entries = ArchiveEntries(archive);
  std::sort(entries.begin(), entries.end());
  // The subfolder gets an item of its own, "cap/sub/", but the packed folder itself gets none.
  EXPECT_EQ(entries, (std::vector<std::string>{"cap/a.qnl", "cap/sub/", "cap/sub/b.bin"}));
  EXPECT_EQ(FolderListing(temp.Path() / "new"),
            (std::vector<std::string>{"deeper", "deeper/cap.qnz"}));
}

TEST(PackFolder, RefusesBadArguments) {
  TempDir temp;
  const fs::path folder = temp.Path() / "cap";
  fs::create_directories(folder);
  WriteFile(folder / "a.qnl", "a");
  const ZipFolderHelper helper;
  EXPECT_EQ(helper.PackFolder(temp.Path() / "missing", temp.Path() / "x.qnz"),
            ArchiveStatus::kBadArgument);
  EXPECT_EQ(helper.PackFolder(folder, ""), ArchiveStatus::kBadArgument);
  // An archive inside the folder it packs would be packed into itself.
  EXPECT_EQ(helper.PackFolder(folder, folder / "self.qnz"), ArchiveStatus::kBadArgument);
  // "sub" does not exist yet. The refusal must come before missing folders are created, or the
  // listing below would show it.
  EXPECT_EQ(helper.PackFolder(folder, folder / "sub" / "self.qnz"), ArchiveStatus::kBadArgument);
  EXPECT_EQ(FolderListing(folder), std::vector<std::string>{"a.qnl"});
}

TEST(UnpackArchive, RefusesAnArchiveWithoutStore) {
  TempDir temp;
  // The zip is valid, so the failure is about its content alone, and not even the target folder
  // may appear.
  test::MakeZip(temp.Path() / "text.qnz", {test::File("notes/readme.txt", "hello")});
  const UnpackResult unpacked =
      ZipFolderHelper().UnpackArchive(temp.Path() / "text.qnz", temp.Path() / "target");
  EXPECT_EQ(unpacked.status, ArchiveStatus::kNoStore);
  EXPECT_TRUE(unpacked.store.empty());
  EXPECT_FALSE(fs::exists(temp.Path() / "target"));
}

TEST(UnpackArchive, FailsOnAnArchiveWithoutItems) {
  TempDir temp;
  const fs::path folder = temp.Path() / "empty";
  fs::create_directories(folder);
  // Packing an empty folder succeeds: the folder itself gets no item, which leaves a valid zip
  // with nothing in it. Only unpacking has to fail.
  ASSERT_EQ(ZipFolderHelper().PackFolder(folder, temp.Path() / "empty.qnz"), ArchiveStatus::kOk);
  EXPECT_EQ(fs::file_size(temp.Path() / "empty.qnz"), 22u);  // the end record alone
  const UnpackResult unpacked =
      ZipFolderHelper().UnpackArchive(temp.Path() / "empty.qnz", temp.Path() / "target");
  EXPECT_NE(unpacked.status, ArchiveStatus::kOk);
  EXPECT_TRUE(unpacked.store.empty());
  EXPECT_FALSE(fs::exists(temp.Path() / "target"));
}

}  // namespace
}  // namespace qn
