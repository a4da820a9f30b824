// The case file "AutoTest.xml": reader, writer, and the keeper of the loaded top-case list.
//
// Format as written (UTF-8 XML, no declaration, no white space between elements; every record is
// an element, its fields attributes in this order; a list is an element named after the list
// with ClassName="Vector" and Name=<list name>, holding one element per record):
//   AutoTest     ClassName="AutoTestInfo" lastCaseInfoId lastCaseId      -> list caseInfos
//   caseInfo     caseInfo="caseInfo" caseInfoId caseInfoName caseInfoWait -> list casesInfo
//   itemCase     ClassName="itemCaseInfo" CaseId CaseName SendCmd CaseWaitTime
//                                                    -> lists RevCmdItems, then RevMsgItems
//   RevCmdItem   ClassName="RevItem" CmdText SleepTime
//   RevMsgItem   ClassName="RevMsgItem" MsgId MsgName SleepTime
// Integers are written in plain decimal and read as settings files' numbers are (a sign, zeros
// and blanks around them taken); a missing int reads 0, a missing text reads empty.
// lastCaseInfoId and lastCaseId are the id high-water marks (files without them read 0).
//
// Reading rules: the file is taken only when the writer could write every part of it back
// (case_file_schema.h): an element, attribute, value, text, CDATA section, comment or other
// node that the reader does not take, at any level, refuses the file with a message naming it
// and the file; read on, the file would load short and the next save would lose what was not
// read. An XML declaration and white space between elements are taken.
// An expected reply with an empty CmdText would match every line, so a file holding one is
// refused as a whole. Ids take the whole range the editors give, the largest int included (the
// editors then refuse a new case, saying why). The bytes are made UTF-8 first
// (case_file_encoding.h); only a regular file is read.
//
// CaseFile invariants:
//   (1) Saving always writes the case file proper (program folder + "AutoTest.xml"), whole, by
//       a staged file and a rename, as do import and export: a failed write leaves the old
//       file as it was.
//   (2) A case file whose last load failed is never overwritten by a save: the list in memory
//       is then empty or not the file's, and saving it would lose the file.
//   (3) After the copy out of a log store was loaded, a save asks before it replaces the case
//       file proper with that list.
//   (4) Every failure is a result with a message, also shown through the prompt and written to
//       the application log.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tracelens/autotest/case_model.h"

namespace qn::autotest {

inline constexpr std::string_view kCaseFileName = "AutoTest.xml";
inline constexpr std::string_view kStoreCopyFolder = "tmpXml";
inline constexpr std::string_view kExportCaseFilter = "TestXml.xml (*.xml)|*.xml||";
inline constexpr std::string_view kImportCaseFilter = "AutoTest Xml(*.xml)|*.XML||";

enum class CaseFileStatus {
  kOk,
  kMissing,      // the file does not exist
  kMalformed,    // not XML, unreadable, or no regular file
  kEmptyReply,   // an expected reply with an empty CmdText
  kNotCaseFile,  // a part the reader does not take: a root other than AutoTest, an element,
                 // attribute or node it does not read, a value not of its type, a list that is
                 // not ClassName="Vector" or not the only one of its name, text not of its
                 // encoding, a character the writer cannot write back
  kNotSaved,     // the last load failed, so the file is kept (invariant 2)
  kCancelled,    // the user said no or chose no file
  kWriteFailed,  // writing or renaming failed
  kCopyFailed,   // copying a file failed
};

struct CaseFileResult {
  CaseFileStatus status = CaseFileStatus::kOk;
  std::string message;  // empty for kOk
  bool ok() const { return status == CaseFileStatus::kOk; }
};

// What the case file asks of the user; the UI implements it with its dialogs, tests script it.
class CaseFilePrompt {
 public:
  virtual ~CaseFilePrompt() = default;
  // A save-file dialog (overwrite prompt included); none when the user cancels.
  virtual std::optional<std::string> ChooseSaveFile(std::string_view default_name,
                                                    std::string_view filter) = 0;
  virtual bool Confirm(std::string_view question) = 0;
  virtual void ShowMessage(std::string_view text) = 0;
};

// Parses case-file bytes into `book`; `book` is left as it was on failure.
CaseFileResult ParseCaseFile(std::string_view bytes, CaseBook& book);
// Reads the file at `path` into `book`; `book` is left as it was on failure.
CaseFileResult ReadCaseFile(const std::string& path, CaseBook& book);
// The file's bytes for `book`.
std::string CaseFileText(const CaseBook& book);
// Writes `book` to `path` through a temporary file in the same folder and a rename.
CaseFileResult WriteCaseFile(const std::string& path, const CaseBook& book);

class CaseFile {
 public:
  // `program_dir` ends with '/'; `prompt` may be null (failures are then only logged).
  CaseFile(std::string program_dir, CaseFilePrompt* prompt);

  std::string ProperPath() const;     // program folder + "AutoTest.xml"
  std::string StoreCopyPath() const;  // program folder + "tmpXml/AutoTest.xml"

  const CaseBook& Book() const { return book_; }
  // For the editors: change the list, then SaveCaseFile.
  CaseBook& Book() { return book_; }

  // The file LoadCaseFile reads; empty means the case file proper.
  const std::string& PathOverride() const { return path_override_; }
  void SetPathOverride(std::string path) { path_override_ = std::move(path); }
  bool LoadedFromOverride() const { return !path_override_.empty(); }

  // Empties the list, then reads the override or the case file proper into it. A missing case
  // file proper is no failure (the list starts empty and a save creates it); any other failure
  // is reported and blocks saving until a load succeeds.
  CaseFileResult LoadCaseFile();
  // Path override := `path`, then LoadCaseFile (the store's copy after a store was opened).
  CaseFileResult ReloadCaseFile(std::string path);
  // Writes the list to the case file proper (invariants 1-3).
  CaseFileResult SaveCaseFile();
  // "Export Case": copies the case file proper to a file the user chooses.
  CaseFileResult ExportCase();
  // "Import Case": a file that loads cleanly replaces the case file proper and is loaded; one
  // that does not is refused and nothing changes.
  CaseFileResult ImportCase(const std::string& chosen_path);

  bool LastLoadFailed() const { return last_load_failed_; }

 private:
  CaseFileResult Report(CaseFileResult result) const;

  std::string program_dir_;
  CaseFilePrompt* prompt_;
  CaseBook book_;
  std::string path_override_;
  bool last_load_failed_ = false;
  std::string failed_path_;  // the file of the failed load
};

}  // namespace qn::autotest
