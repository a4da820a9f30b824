/*
 * Counts the rows of each store file and archive of a capture and turns them, with the link's
 * figures, into the closing report and exit status. CaptureFiles lists the folder and opens each
 * store, unpacking archives first; its result goes into the figures that SummariseCapture formats.
 * A row count of -1 marks an unreadable file all the way through: it adds nothing to the totals
 * but makes the capture fail. SummariseCapture itself touches no file.
 */
#include "testkit/capture_summary.h"

#include <algorithm>
#include <filesystem>

#include "tracelens/capture/archive/zip_folder_helper.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/decode/log_record_decoder.h"
#include "tracelens/capture/link/capture_losses.h"

namespace qn::testkit {
namespace fs = std::filesystem;
namespace {

std::string Count(std::uint64_t n) { return std::to_string(n); }

// The rows of the store at `path`, and among them the capture's own: its rows of no record
// (sequence gaps, restarts, notes) are of the class of own rows (column TRaceId holds the
// class); a malformed record written in that class is a record all the same.
StoreFileRows CountRows(const std::string& path) {
  // Rows start at -1, so the early return below reports the file as unreadable.
  StoreFileRows counted{.path = path};
  CppSQLite3DB db;
  std::error_code error;
  if (path.empty() || !fs::is_regular_file(path, error) || !db.Open(path, true)) return counted;
  counted.rows = db.ExecScalar("select count(*) from Tracelens");
  CppSQLite3Statement own =
      db.Compile("select count(*) from Tracelens where TRaceId = ? and Content <> ?");
  own.BindInt(1, kClassOwnRow);
  own.BindText(2, kMalformedContent);
  CppSQLite3Query result = own.ExecQuery();
  counted.own_rows =
      result.IsEof() || result.Failed() ? -1 : static_cast<int>(result.GetFieldInt64(0));
  // Without the count of own rows the records cannot be told apart, so the whole file is given up
  // as unreadable and its rows stay out of the totals.
  if (counted.own_rows < 0) counted.rows = -1;
  return counted;
}

// The rows of the store in `archive`, counted in a copy unpacked into `scratch`.
StoreFileRows CountArchivedRows(const std::string& archive, const fs::path& scratch) {
  const UnpackResult unpacked = ZipFolderHelper().UnpackArchive(archive, scratch);
  StoreFileRows counted = unpacked ? CountRows(unpacked.store.string()) : StoreFileRows{};
  // CountRows put the path of the unpacked copy here; the report has to name the archive, as the
  // copy is removed below.
  counted.path = archive;
  // The error_code form keeps a failed removal from throwing; the rows counted so far are still
  // returned.
  std::error_code error;
  fs::remove_all(scratch, error);
  return counted;
}

}  // namespace

std::vector<StoreFileRows> CaptureFiles(const std::string& folder, const std::string& current,
                                        const std::string& scratch) {
  std::vector<std::string> paths;
  std::error_code error;
  // A folder that is missing or cannot be read ends the loop without an exception, leaving the
  // paths found up to then.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path extension = it->path().extension();
    if (extension == ".qnl" || extension == ".qnz") paths.push_back(it->path().string());
  }
  // Directory iteration has no set order; sorting by name gives the order of time.
  std::sort(paths.begin(), paths.end());
  // The comparison is by text, so `current` has to be spelled as the folder's entries are, or the
  // file would be listed and counted twice.
  if (!current.empty() && std::find(paths.begin(), paths.end(), current) == paths.end())
    paths.push_back(current);
  std::vector<StoreFileRows> files;
  for (const std::string& path : paths) {
    const bool archive = fs::path(path).extension() == ".qnz";
    // Archives are unpacked one after another into the same scratch folder, which
    // CountArchivedRows empties each time.
    files.push_back(archive ? CountArchivedRows(path, scratch) : CountRows(path));
  }
  return files;
}

CaptureSummary SummariseCapture(const CaptureFigures& figures) {
  CaptureSummary summary;
  std::uint64_t total = 0, own = 0;
  bool unreadable = false;
  for (const StoreFileRows& file : figures.files) {
    summary.out += "file " + file.path + " rows " + std::to_string(file.rows) + "\n";
    // The test keeps -1 out of the unsigned sums, where it would become a huge number. Files with
    // 120 rows (5 own), -1 and 30 rows (2 own) give a total of 150, 7 own and 143 records, and the
    // capture still fails for the unreadable one.
    if (file.rows > 0) total += std::uint64_t(file.rows);
    if (file.rows > 0) own += std::uint64_t(file.own_rows);
    unreadable = unreadable || file.rows < 0;
  }
  const std::uint64_t records = total - own;
  summary.out += "store " + figures.store + "\n";
  summary.out += "rows " + Count(total) + " in " + std::to_string(figures.files.size()) +
                 " files: " + Count(records) + " records, " + Count(own) +
                 " rows of the capture's own (sequence gaps, restarts, notes)\n";
  const TraceStats& stats = figures.stats;
  summary.out += "records received " + Count(stats.records_received) + ", rejected " +
                 Count(figures.rejected) + ", malformed " + Count(figures.malformed) +
                 ", dispatched " + Count(figures.dispatched) + ", UE version " +
                 (figures.ue_version.empty() ? "-" : figures.ue_version) + " (" +
                 (figures.formats_loaded ? "formats loaded" : "formats not loaded") + ")\n";
  summary.out += "lost " + Count(stats.records_lost_queue_full) +
                 " records (receive queue full), " + Count(stats.rows_not_stored) +
                 " rows not stored\n";
  summary.out += "line: " + LineMissingText(stats) + " (sequence gaps)";
  if (stats.gaps_unmeasured != 0)
    summary.out += ", " + Count(stats.gaps_unmeasured) + " steps too large to measure";
  summary.out += "; trace server: ";
  // When the server's log cannot be read, its drop counts are replaced by words, since a 0 would
  // read as nothing dropped.
  summary.out += stats.server_log_readable
                     ? Count(stats.server_records_dropped) + " records dropped, " +
                           Count(stats.server_frames_dropped) + " spoilt frames dropped"
                     : std::string("drops not known (its log is not readable here)");
  summary.out += ", port lost " + Count(stats.server_ports_lost) + " times\n";
  summary.out +=
      "(rejected: refused by the link; malformed: stored as \"malformed record\"; dispatched: "
      "primitives, air messages, reports and AT text passed on to the views, string logs are "
      "stored only)\n";

  // Each reason is appended to the error text, and that text alone decides the exit status at the
  // end, so a new failure check only needs to call this.
  auto fail = [&summary](const std::string& reason) {
    summary.err += "qn-capture: " + reason + "\n";
  };
  if (!figures.link_lost.empty())
    fail("the capture ended early: link to the trace server lost: " + figures.link_lost);
  for (const std::string& reason : LossReasons(stats)) fail(reason);
  if (unreadable) fail("a store file of the capture cannot be read");
  // Tests records, not rows: a store holding nothing but gap or restart rows counts as a failed
  // capture.
  if (records == 0) fail("no records stored");
  summary.exit_status = summary.err.empty() ? 0 : 1;
  return summary;
}

}  // namespace qn::testkit
