/*
 * Carries an export request from a dialog or file chooser to a message about its outcome. The
 * three entry points take their input through the context's callbacks, wrap the export function in
 * a lambda for context.run and pass the result to Report. Those lambdas capture locals by
 * reference, so context.run must not return before the export has ended; RunExport meets this by
 * waiting for its worker.
 */
#include "tracelens/ui/export/list_exports.h"

#include "jotline/jotline.h"
#include "tracelens/capture/decode/decode_dict.h"
#include "tracelens/ui/export/export_progress.h"
#include "tracelens/ui/export/raw_export.h"

namespace qn {

namespace {

// Tells the user how an export ended (when there is something to say) and logs a failure.
bool Report(const ListExportContext& context, const ExportResult& result, const std::string& path,
            const char* done_text, const char* open_fail_text) {
  // An empty range and a cancel are not failures, so they leave no log entry.
  if (result.status != ExportStatus::kDone && result.status != ExportStatus::kEmpty &&
      result.status != ExportStatus::kCancelled) {
    WriteJotlineText("export " + path + " failed: " + result.detail);
  }
  const std::string text = ExportEndText(result, path, done_text, open_fail_text);
  if (!text.empty() && context.tell) context.tell(context.parent, QString::fromStdString(text));
  // kEmpty and kCancelled give false too, which keeps the raw-data dialog open after a cancel.
  return result.status == ExportStatus::kDone;
}

}  // namespace

ListNames DictListNames() {
  ListNames names;
  // The dictionary is fetched at each call, so building the names does not touch it.
  names.module_name = [](int id) { return CDecodeDict::GetInstance()->SrcName(id); };
  names.level_name = [](int id) { return CDecodeDict::GetInstance()->LevName(id); };
  names.module_id = [](const std::string& name) { return CDecodeDict::GetInstance()->SrcId(name); };
  return names;
}

// Leaves db, table and row_count at their defaults for the caller to fill in; while db is null,
// the text and pcap exports return at once without a message.
ListExportContext DefaultExportContext(QWidget* parent) {
  ListExportContext context;
  context.parent = parent;
  context.names = DictListNames();
  context.tell = MessageBoxPrompt();
  context.choose = FileDialogChooser();
  context.run = [parent](const QString& title, ExportJob::Work work) {
    return RunExport(parent, title, std::move(work));
  };
  return context;
}

// A null done_text means silence on success, while a null open_fail_text falls back to the path,
// so "a.txt" gives "a.txt open fail".
std::string ExportEndText(const ExportResult& result, const std::string& path,
                          const char* done_text, const char* open_fail_text) {
  switch (result.status) {
    case ExportStatus::kDone:
      return done_text ? done_text : "";
    case ExportStatus::kOpenFailed:
      return open_fail_text ? open_fail_text : path + " open fail";
    case ExportStatus::kWriteFailed:
      return path + " write fail";
    case ExportStatus::kReadFailed:
      return "read log data fail";
    case ExportStatus::kEmpty:
    case ExportStatus::kCancelled:
      return "";
  }
  return "";
}

void SaveListAsText(const ListExportContext& context) {
  if (!context.db) return;
  ExportSettingDialog dialog(context.row_count, context.tell, context.choose, context.parent);
  if (dialog.exec() != QDialog::Accepted) return;
  const TextExportSetting setting = dialog.Result();
  const ExportResult result =
      context.run("Export To Txt", [&](const ExportCancel& cancel, const ExportProgress& progress) {
        return ExportText(*context.db, context.table, setting, context.names, cancel, progress);
      });
  Report(context, result, setting.path, kExportOverText, nullptr);
}

void ExportListRawData(const ListExportContext& context) {
  // The dialog opens even without a database and says so on Start. The run callback can
  // dereference context.db because the dialog calls it only when it was told there is a database.
  ExportRawDataDialog dialog(
      context.row_count, context.db != nullptr, context.tell,
      [&context](const RawExportRequest& request) {
        const ExportResult result = context.run(
            "Export raw data", [&](const ExportCancel& cancel, const ExportProgress& progress) {
              return ExportRawData(*context.db, context.table, request.start, request.end,
                                   request.path, cancel, progress);
            });
        return Report(context, result, request.path, nullptr, nullptr);
      },
      context.choose, context.parent);
  dialog.exec();
}

void ExportListPcap(const ListExportContext& context, PcapSource source,
                    const QString& default_name) {
  if (!context.db) return;
  const QString chosen =
      context.choose(context.parent, "Wireshark", default_name, "Wireshark Flie(*.pcap)");
  if (chosen.isEmpty()) return;
  const std::string path = chosen.toStdString();
  const ExportResult result =
      context.run("Wireshark", [&](const ExportCancel& cancel, const ExportProgress& progress) {
        return ExportPcap(*context.db, source, path, cancel, progress);
      });
  Report(context, result, path, nullptr, kCreateFileErrorText);
}

}  // namespace qn
