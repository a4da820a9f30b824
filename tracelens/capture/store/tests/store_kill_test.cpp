// A capturing engine killed with SIGKILL: a forked child captures with the real writer and
// maintenance threads and notes every commit; the parent kills it and opens what it left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "tracelens/capture/archive/zip_folder_helper.h"
#include "tracelens/capture/store/store_maintenance.h"
#include "tracelens/capture/store/tests/storelife_fixtures.h"

namespace qn::testing {
namespace {

using namespace std::chrono_literals;

class StoreKillTest : public StoreLifeTest {
 protected:
  // Lines of the child's commit notes: "<store path>\t<last committed IndexId>".
  std::vector<std::pair<std::string, int>> Notes() const {
    std::vector<std::pair<std::string, int>> notes;
    std::ifstream in(home_ / "commits.txt");
    std::string line;
    while (std::getline(in, line)) {
      const auto tab = line.find('\t');
      if (tab == std::string::npos) continue;
      notes.emplace_back(line.substr(0, tab), std::stoi(line.substr(tab + 1)));
    }
    return notes;
  }
  // Waits until the child noted `commits` commits in at least `files` store files.
  bool WaitForNotes(std::size_t commits, std::size_t files) const {
    for (int i = 0; i < 6000; ++i) {
      const auto notes = Notes();
      std::set<std::string> paths;
      for (const auto& n : notes) paths.insert(n.first);
      if (notes.size() >= commits && paths.size() >= files) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
};

[[noreturn]] void CaptureUntilKilled(const fs::path& root, const fs::path& notes_path) {
  const int notes = ::open(notes_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  CAppConfig config;
  config.SetStoreOptions(
      {.LogSize = 1, .LogMinute = 1440, .StoreFiles = 100, .CycDown = 1, .Compress = 0});
  FeedDecoder decoder;
  CppSQLite3DB db;
  MsgQueue recv;
  StoreHostStub host;
  CLogStore store(host, db, &decoder, &config);
  store.SetStoreRoot(root.string());
  StoreMaintenance maintenance(store, config);
  // write(2) reaches the page cache at once: the note outlives the kill.
  maintenance.SetCommitObserver([notes](const std::string& path, int last) {
    const std::string line = path + "\t" + std::to_string(last) + "\n";
    [[maybe_unused]] ssize_t n = ::write(notes, line.data(), line.size());
  });
  store.Start(&recv, "COM3");
  maintenance.Start();
  for (std::uint32_t seq = 1;; ++seq) {
    recv.Push(FeedRecord(seq, seq / 100, 300), FullMode::kBlock);
    if (seq % 100 == 0) std::this_thread::sleep_for(1ms);
  }
}

TEST_F(StoreKillTest, KilledEngineLeavesStoresThatOpenWithEveryCommittedRow) {
  const fs::path notes = home_ / "commits.txt";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) CaptureUntilKilled(root_, notes);
  const bool noted = WaitForNotes(6, 2);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(noted) << "the child never committed into two files";
  ASSERT_TRUE(WIFSIGNALED(status));

  const auto [last_path, last_committed] = Notes().back();
  const std::vector<FeedRow> rows = ReadFeedRows(last_path);
  ASSERT_GE(rows.size(), std::size_t(last_committed));
  for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i].index_id, std::int64_t(i) + 1);

  // Every store file of the capture opens sound, and the rows run on from file to file.
  const fs::path capture = fs::path(last_path).parent_path();
  std::vector<std::vector<FeedRow>> files;
  for (const std::string& name : FilesIn(capture)) {
    if (fs::path(name).extension() != ".qnl") continue;
    EXPECT_EQ(IntegrityCheck((capture / name).string()), "ok") << name;
    files.push_back(ReadFeedRows((capture / name).string()));
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return !a.empty() && (b.empty() || a[0].seq < b[0].seq);
  });
  std::int64_t next = 1;
  for (const auto& file : files) {
    for (const FeedRow& row : file) ASSERT_EQ(row.seq, next++);
  }
}

// The engine killed while it packs finished stores: no archive name ever holds a partial zip,
// and every store is whole somewhere: in place, in its work folder, or in a sound archive.
TEST_F(StoreKillTest, KilledArchivingNeverReplacesAGoodFile) {
  constexpr int kStores = 12;
  const fs::path capture = root_ / "QnTracelens" / "COM3_0312101530";
  fs::create_directories(capture);
  {
    CppSQLite3DB db;
    ASSERT_TRUE(db.Open((capture / "qnl20190312100000.qnl").string(), true));
    db.ExecDML(
        "create table Tracelens(IndexId INTEGER PRIMARY KEY, TimeInfo INTEGER, Payload Blob)");
    db.ExecDML(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
        "insert into Tracelens select i, i, randomblob(200) from n");
  }
  for (int i = 1; i < kStores; ++i) {
    fs::copy_file(capture / "qnl20190312100000.qnl",
                  capture / ("qnl201903121000" + std::to_string(10 + i) + ".qnl"));
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CAppConfig config;
    FeedDecoder decoder;
    CppSQLite3DB db;
    StoreHostStub host;
    CLogStore store(host, db, &decoder, &config);
    FakeClock clock;  // every archive in the same second
    StoreMaintenance maintenance(store, config, clock);
    for (const std::string& name : FilesIn(capture))
      maintenance.ArchiveFile(capture / name, capture);
    ::_exit(0);
  }
  for (int i = 0; i < 6000 && !fs::exists(capture / "qnl20190312101530_1.qnz"); ++i) {
    std::this_thread::sleep_for(1ms);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);

  int whole = 0;
  const ZipFolderHelper helper;
  for (const auto& entry : fs::recursive_directory_iterator(capture)) {
    const fs::path path = entry.path();
    if (path.extension() == ".qnl") {
      EXPECT_EQ(IntegrityCheck(path.string()), "ok") << path;
      ++whole;
    } else if (path.extension() == ".qnz") {
      const UnpackResult unpacked = helper.UnpackArchive(path, home_ / "check" / path.stem());
      ASSERT_TRUE(unpacked) << path;
      EXPECT_EQ(IntegrityCheck(unpacked.store.string()), "ok") << path;
      // Its work folder, when the kill came before its removal, holds the same store.
      const std::string stem = path.stem().string();
      if (fs::exists(capture / stem / (stem + ".qnl"))) --whole;
      ++whole;
    }
  }
  EXPECT_EQ(whole, kStores);
}

}  // namespace
}  // namespace qn::testing
