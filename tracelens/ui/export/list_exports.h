// The exports a log list offers, from the user's side: the dialog or file choice, the export
// on its worker with a progress window, and the message that says how it ended. A failure is
// told to the user and written to the application log; the chosen file name then holds
// nothing new.
//
// Messages: text export "exporting over" when done, "<path> open fail" when the file cannot be
// created; Wireshark export "create file error" when the file cannot be created (nothing when
// done); raw-data export "<path> open fail" (the dialog stays open). A failed write says
// "<path> write fail", a failed store read "read log data fail". An empty text range writes no
// file and says nothing; a cancel says nothing.
#pragma once

#include <QString>
#include <functional>

#include "tracelens/ui/dialog_prompt.h"
#include "tracelens/ui/export/export_dialogs.h"
#include "tracelens/ui/export/export_job.h"
#include "tracelens/ui/export/pcap_export.h"

class QWidget;

namespace qn {

inline constexpr char kExportOverText[] = "exporting over";
inline constexpr char kCreateFileErrorText[] = "create file error";

// Runs an export and returns how it ended (RunExport in the program).
using ExportRunner = std::function<ExportResult(const QString& title, ExportJob::Work work)>;

struct ListExportContext {
  QWidget* parent = nullptr;
  CppSQLite3DB* db = nullptr;  // null: no store open
  ListTable table;
  std::int64_t row_count = 0;
  ListNames names;
  DialogPrompt tell;
  SaveFileChooser choose;
  ExportRunner run;
};

// Module and level names from the process-wide decode dictionary.
ListNames DictListNames();
// A context with the program's prompt, file dialog and progress window.
ListExportContext DefaultExportContext(QWidget* parent);

// The message for an export's end; "" when nothing is to be said.
std::string ExportEndText(const ExportResult& result, const std::string& path,
                          const char* done_text, const char* open_fail_text);

void SaveListAsText(const ListExportContext& context);
void ExportListRawData(const ListExportContext& context);
// `default_name`: the main window's title followed by ".pcap".
void ExportListPcap(const ListExportContext& context, PcapSource source,
                    const QString& default_name);

}  // namespace qn
