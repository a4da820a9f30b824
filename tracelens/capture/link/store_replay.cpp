#include "tracelens/capture/link/store_replay.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

#include "jotline/jotline.h"
#include "platform/file_bytes.h"
#include "tracelens/capture/core/measurement_store.h"
#include "tracelens/capture/core/trace_record.h"

namespace qn {
namespace {

// The IndexId that starts the next step: the first after ?1 (NULL: none), found by key.
constexpr const char* kStepStartSql = "select min(IndexId) from Tracelens where IndexId > ?1;";
// The rows of the classes the views replay in one step, (?1, ?2], in IndexId order.
constexpr const char* kStepSql =
    "select IndexId, TRaceId, ClassId, PCDate, PCTime, Payload from Tracelens "
    "where IndexId > ?1 and IndexId <= ?2 and TRaceId in (5, 9) order by IndexId;";
constexpr const char* kAutoTestSizeSql = "select length(Payload) from AutoTestTable limit 1;";
constexpr const char* kAutoTestSql = "select Payload from AutoTestTable limit 1;";

// The last IndexId of the step after `last`: kReplayStepRows keys from the first row after
// it, so that a step goes through that many rows at most; 0 when no rows are left or the
// read failed.
std::int64_t StepEnd(CppSQLite3DB& db, std::int64_t last) {
  CppSQLite3Statement query = db.Compile(kStepStartSql);
  query.BindInt(1, last);
  CppSQLite3Query rows = query.ExecQuery();
  if (rows.Failed()) {
    WriteJotline("replay of the store stopped after IndexId %lld: %s",
                 static_cast<long long>(last), rows.Error().ErrorMessage().c_str());
    return 0;
  }
  const std::int64_t first = rows.IsEof() ? 0 : rows.GetFieldInt64(0);
  if (first <= 0) return 0;
  constexpr auto kSpan = static_cast<std::int64_t>(kReplayStepRows) - 1;
  return first > INT64_MAX - kSpan ? INT64_MAX : first + kSpan;
}

}  // namespace

bool CStoreReplay::Open(const std::string& path, ReplayStart start) {
  StopWorker();
  db_ = db_override_ ? db_override_ : GetLogDb();
  bool opened = false;
  {
    DbLock lock(*db_);
    db_->Close();
    opened = db_->OpenForPlayback(path);
  }
  open_error_ = opened ? std::string() : db_->LastError().ErrorMessage();
  open_notice_ = opened ? db_->OpenNotice() : std::string();
  if (!open_notice_.empty()) WriteJotline("open store: %s", open_notice_.c_str());
  if (!opened) {
    WriteJotline("open store %s failed: %s", path.c_str(), open_error_.c_str());
    return false;
  }
  ExtractAutoTestFile();
  rows_dispatched_.store(0);
  rows_too_long_.store(0);
  finished_.store(false);
  waiting_ = true;
  if (start == ReplayStart::kNow) Start();
  return true;
}

void CStoreReplay::Start() {
  if (!waiting_) return;
  waiting_ = false;
  worker_ = std::make_unique<WorkerThread>("store replay");
  worker_->Start([this](WorkerThread& self) { ReplayLoop(self); });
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
  waiting_ = false;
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

// The store's copy of the case file; empty when it holds none or it cannot be read.
std::vector<std::uint8_t> CStoreReplay::ReadAutoTestCopy() {
  std::vector<std::uint8_t> blob;
  DbLock lock(*db_);
  if (!db_->TableExists("AutoTestTable")) return blob;
  const int size = db_->ExecScalar(kAutoTestSizeSql);
  if (size <= 0) return blob;
  if (static_cast<std::size_t>(size) > kMaxAutoTestBlob) {
    WriteJotline("AutoTest file of %d bytes in the store refused", size);
    return blob;
  }
  blob.resize(static_cast<std::size_t>(size));
  std::size_t length = 0;
  if (!db_->ReadBlob(kAutoTestSql, 0, blob.data(), blob.size(), &length)) blob.clear();
  blob.resize(std::min(length, blob.size()));
  return blob;
}

// "tmpXml/AutoTest.xml" holds the opened store's copy, or is gone when that copy cannot be
// put there: a copy an earlier store left is never offered as this store's cases.
void CStoreReplay::ExtractAutoTestFile() {
  const std::vector<std::uint8_t> blob = ReadAutoTestCopy();
  const std::string folder = GetExeDir() + "tmpXml/";
  const std::string path = folder + "AutoTest.xml";
  if (!blob.empty() && MakeDirPath(folder)) {
    const std::error_code written = ReplaceFileContent(
        path, std::string_view(reinterpret_cast<const char*>(blob.data()), blob.size()));
    if (!written) return;
    WriteJotline("write %s failed: %s", path.c_str(), written.message().c_str());
  }
  std::error_code removed;
  if (std::filesystem::remove(path, removed))
    WriteJotline("removed %s, the case file copy of the store opened before", path.c_str());
  if (removed) WriteJotline("remove %s failed: %s", path.c_str(), removed.message().c_str());
}

bool CStoreReplay::PushBlocking(WorkerThread& self, std::span<const std::uint8_t> record) {
  while (self.Running()) {
    if (m_pDispatchQueue->Push(record, FullMode::kBlock, false, kReplayPoll)) return true;
  }
  return false;
}

// Reads the replayed rows of (last, end] into `page` as records that carry their row's PC
// date and time. False when the store is damaged: the rows read before stay in `page`.
bool CStoreReplay::ReadStep(std::int64_t last, std::int64_t end, std::vector<Bytes>& page) {
  CppSQLite3Statement query = db_->Compile(kStepSql);
  query.BindInt(1, last);
  query.BindInt(2, end);
  CppSQLite3Query rows = query.ExecQuery();
  for (; !rows.IsEof(); rows.NextRow()) {
    last = rows.GetFieldInt64(0);
    std::size_t size = 0;
    if (!rows.GetFieldBlob(5, payload_.data(), payload_.size(), &size)) {
      if (size > payload_.size()) ++rows_too_long_;
      continue;
    }
    if (size == 0) continue;
    const auto trace_word = static_cast<std::uint32_t>((rows.GetFieldInt64(1) & 0xF) |
                                                       (rows.GetFieldInt64(2) << 4));
    const DeviceMessageFields fields{.TraceWord = trace_word};
    page.push_back(BuildDiagItem(BuildDeviceMessage(fields, {payload_.data(), size}),
                                 static_cast<std::uint32_t>(rows.GetFieldInt64(3)),
                                 static_cast<std::uint32_t>(rows.GetFieldInt64(4)),
                                 static_cast<std::uint32_t>(last)));
  }
  if (!rows.Failed()) return true;
  // A damaged store: the replay ends at the last row read, and says where.
  WriteJotline("replay of the store stopped after IndexId %lld: %s", static_cast<long long>(last),
               rows.Error().ErrorMessage().c_str());
  return false;
}

void CStoreReplay::ReplayLoop(WorkerThread& self) {
  std::int64_t last = 0;
  std::vector<Bytes> page;
  payload_.resize(kMaxReplayPayload);
  bool readable = true;
  while (readable && self.Running() && m_pDispatchQueue) {
    page.clear();
    {
      DbLock lock(*db_);
      const std::int64_t end = StepEnd(*db_, last);
      if (end <= last) break;
      readable = ReadStep(last, end, page);
      last = end;
      // The step's pages are not read again: kept, a long store would fill the connection's
      // cache with them (megabytes) for nothing.
      db_->ExecDML("PRAGMA shrink_memory;");
    }
    for (const Bytes& record : page) {
      if (!PushBlocking(self, record)) return;
      ++rows_dispatched_;
    }
  }
  finished_.store(true);
}

}  // namespace qn
