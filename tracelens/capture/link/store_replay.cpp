#include "tracelens/capture/link/store_replay.h"

#include <fstream>
#include <thread>
#include <vector>

#include "jotline/jotline.h"
#include "tracelens/capture/core/measurement_store.h"
#include "tracelens/capture/core/trace_record.h"

namespace qn {
namespace {

// Rows of the classes the views replay, after `last`, in IndexId order.
constexpr const char* kPageSql =
    "select IndexId, TRaceId, ClassId, PCDate, PCTime, Payload from Tracelens "
    "where IndexId > ?1 and TRaceId in (5, 9) order by IndexId limit ?2;";
constexpr const char* kAutoTestSizeSql = "select length(Payload) from AutoTestTable limit 1;";
constexpr const char* kAutoTestSql = "select Payload from AutoTestTable limit 1;";

struct ReplayRow {
  std::int64_t index_id;
  std::uint32_t pc_date, pc_time;
  Bytes record;
};

}  // namespace

bool CStoreReplay::Open(const std::string& path) {
  StopWorker();
  db_ = db_override_ ? db_override_ : GetLogDb();
  bool opened = false;
  {
    DbLock lock(*db_);
    db_->Close();
    opened = db_->OpenForPlayback(path);
  }
  open_error_ = opened ? std::string() : db_->LastError().ErrorMessage();
  if (!opened) {
    WriteJotline("open store %s failed: %s", path.c_str(), open_error_.c_str());
    return false;
  }
  ExtractAutoTestFile();
  ClearIndexTimeMap();  // the opened file's IndexIds start again at 1
  rows_dispatched_.store(0);
  rows_too_long_.store(0);
  finished_.store(false);
  worker_ = std::make_unique<WorkerThread>("store replay");
  worker_->Start([this](WorkerThread& self) { ReplayLoop(self); });
  return true;
}

void CStoreReplay::Close() {
  StopWorker();
  if (db_) {
    DbLock lock(*db_);
    db_->Close();
  }
  db_ = nullptr;
}

void CStoreReplay::StopWorker() {
  if (worker_) worker_->Stop();
  worker_.reset();
}

bool CStoreReplay::WaitFinished(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!finished_.load()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void CStoreReplay::ExtractAutoTestFile() {
  std::vector<std::uint8_t> blob;
  {
    DbLock lock(*db_);
    if (!db_->TableExists("AutoTestTable")) return;
    const int size = db_->ExecScalar(kAutoTestSizeSql);
    if (size <= 0) return;
    if (static_cast<std::size_t>(size) > kMaxAutoTestBlob) {
      WriteJotline("AutoTest file of %d bytes in the store refused", size);
      return;
    }
    blob.resize(static_cast<std::size_t>(size));
    std::size_t length = 0;
    if (!db_->ReadBlob(kAutoTestSql, 0, blob.data(), blob.size(), &length)) return;
    blob.resize(length);
  }
  const std::string folder = GetExeDir() + "tmpXml/";
  if (blob.empty() || !MakeDirPath(folder)) return;
  std::ofstream out(folder + "AutoTest.xml", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
  if (!out) WriteJotline("write %sAutoTest.xml failed", folder.c_str());
}

bool CStoreReplay::PushBlocking(WorkerThread& self, std::span<const std::uint8_t> record) {
  while (self.Running()) {
    if (m_pDispatchQueue->Push(record, FullMode::kBlock, false, kReplayPoll)) return true;
  }
  return false;
}

void CStoreReplay::ReplayLoop(WorkerThread& self) {
  std::int64_t last = 0;
  std::vector<ReplayRow> page;
  std::vector<std::uint8_t> payload(kMaxReplayPayload);
  while (self.Running() && m_pDispatchQueue) {
    page.clear();
    std::size_t rows_read = 0;
    bool read_failed = false;
    {
      DbLock lock(*db_);
      CppSQLite3Statement query = db_->Compile(kPageSql);
      query.BindInt(1, last);
      query.BindInt(2, static_cast<std::int64_t>(kReplayPageRows));
      CppSQLite3Query rows = query.ExecQuery();
      for (; !rows.IsEof(); rows.NextRow()) {
        ++rows_read;
        last = rows.GetFieldInt64(0);
        std::size_t size = 0;
        if (!rows.GetFieldBlob(5, payload.data(), payload.size(), &size)) {
          if (size > payload.size()) ++rows_too_long_;
          continue;
        }
        if (size == 0) continue;
        const auto trace_word = static_cast<std::uint32_t>((rows.GetFieldInt64(1) & 0xF) |
                                                           (rows.GetFieldInt64(2) << 4));
        const DeviceMessageFields fields{.TraceWord = trace_word};
        page.push_back({last, static_cast<std::uint32_t>(rows.GetFieldInt64(3)),
                        static_cast<std::uint32_t>(rows.GetFieldInt64(4)),
                        BuildDiagItem(BuildDeviceMessage(fields, {payload.data(), size}), 0, 0,
                                      static_cast<std::uint32_t>(last))});
      }
      if (rows.Failed()) {
        // A damaged store: the replay ends at the last row read, and says where.
        WriteJotline("replay of the store stopped after IndexId %lld: %s",
                     static_cast<long long>(last), rows.Error().ErrorMessage().c_str());
        read_failed = true;
      }
    }
    if (rows_read == 0) break;
    for (const ReplayRow& row : page) {
      RecordIndexTime(row.pc_date, row.pc_time, row.index_id);
      if (!PushBlocking(self, row.record)) return;
      ++rows_dispatched_;
    }
    if (read_failed) break;
  }
  finished_.store(true);
}

}  // namespace qn
