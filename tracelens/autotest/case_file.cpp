/*
 * Turns a case book into the XML of a case file and back, and keeps the loaded book with the state
 * that decides whether it may be written. Reading goes from bytes through UTF-8 conversion,
 * pugixml and the schema check to the record readers, which rely on that check, and ends at the
 * first step that refuses. Writing builds a document, renders it to a string and replaces the
 * file. In CaseFile, the outcome of the last load and the path override decide whether a save is
 * refused, asks first or simply writes.
 */
#include "tracelens/autotest/case_file.h"

#include <filesystem>
#include <pugixml.hpp>
#include <system_error>

#include "jotline/jotline.h"
#include "platform/file_bytes.h"
#include "platform/ini_file.h"
#include "tracelens/autotest/case_file_encoding.h"
#include "tracelens/autotest/case_file_schema.h"

namespace qn::autotest {

namespace {

// The document was held to the schema first: a present number is one ParseWholeNumber takes.
int IntAttr(pugi::xml_node node, const char* name) {
  // An absent attribute has an empty string as its value in pugixml, never null, so a number left
  // out ends as the fallback 0.
  return ParseWholeNumber(node.attribute(name).value()).value_or(0);
}
std::string TextAttr(pugi::xml_node node, const char* name) { return node.attribute(name).value(); }

// The records of the list `name` under `parent`; none when it has no such list. The document
// was held to the schema first, so the list holds only its records.
template <typename Record>
std::vector<Record> ReadVectorList(pugi::xml_node parent, const char* name,
                                   Record (*read)(pugi::xml_node)) {
  std::vector<Record> records;
  // child() gives a null node when the list is absent, and a null node has no children, so that
  // case needs no test. Records keep their order in the file.
  for (pugi::xml_node child : parent.child(name).children()) records.push_back(read(child));
  return records;
}

RevItem ReadRevItem(pugi::xml_node node) {
  return {TextAttr(node, "CmdText"), IntAttr(node, "SleepTime")};
}

RevMsgItem ReadRevMsgItem(pugi::xml_node node) {
  // Filled by position: MsgId and SleepTime are both read as int, so swapping them would still
  // compile.
  return {IntAttr(node, "MsgId"), TextAttr(node, "MsgName"), IntAttr(node, "SleepTime")};
}

ItemCaseInfo ReadItemCase(pugi::xml_node node) {
  ItemCaseInfo item;
  item.CaseId = IntAttr(node, "CaseId");
  item.CaseName = TextAttr(node, "CaseName");
  item.SendCmd = TextAttr(node, "SendCmd");
  item.CaseWaitTime = IntAttr(node, "CaseWaitTime");
  item.RevCmdItems = ReadVectorList(node, "RevCmdItems", &ReadRevItem);
  item.RevMsgItems = ReadVectorList(node, "RevMsgItems", &ReadRevMsgItem);
  return item;
}

CaseInfo ReadCaseInfo(pugi::xml_node node) {
  CaseInfo top;
  top.caseInfoId = IntAttr(node, "caseInfoId");
  top.caseInfoName = TextAttr(node, "caseInfoName");
  top.caseInfoWait = IntAttr(node, "caseInfoWait");
  top.casesInfo = ReadVectorList(node, "casesInfo", &ReadItemCase);
  return top;
}

// The first empty reply ends the search, so a file with several names one case at a time.
CaseFileResult CheckReplies(const CaseBook& book) {
  for (const CaseInfo& top : book.caseInfos)
    for (const ItemCaseInfo& item : top.casesInfo)
      for (const RevItem& reply : item.RevCmdItems)
        if (reply.CmdText.empty())
          return {CaseFileStatus::kEmptyReply,
                  "case " + std::to_string(item.CaseId) + " has an empty expected reply"};
  return {};
}

pugi::xml_node AddList(pugi::xml_node parent, const char* name) {
  pugi::xml_node list = parent.append_child(name);
  list.append_attribute("ClassName") = "Vector";
  list.append_attribute("Name") = name;
  return list;
}

// Attributes come out in the order they are appended, so the order of these calls is part of the
// file format. Both lists are written even when they hold nothing.
void WriteItemCase(pugi::xml_node list, const ItemCaseInfo& item) {
  pugi::xml_node node = list.append_child("itemCase");
  node.append_attribute("ClassName") = "itemCaseInfo";
  node.append_attribute("CaseId") = item.CaseId;
  node.append_attribute("CaseName") = item.CaseName.c_str();
  node.append_attribute("SendCmd") = item.SendCmd.c_str();
  node.append_attribute("CaseWaitTime") = item.CaseWaitTime;
  pugi::xml_node replies = AddList(node, "RevCmdItems");
  for (const RevItem& reply : item.RevCmdItems) {
    pugi::xml_node r = replies.append_child("RevCmdItem");
    r.append_attribute("ClassName") = "RevItem";
    r.append_attribute("CmdText") = reply.CmdText.c_str();
    r.append_attribute("SleepTime") = reply.SleepTime;
  }
  pugi::xml_node messages = AddList(node, "RevMsgItems");
  for (const RevMsgItem& msg : item.RevMsgItems) {
    pugi::xml_node m = messages.append_child("RevMsgItem");
    m.append_attribute("ClassName") = "RevMsgItem";
    m.append_attribute("MsgId") = msg.MsgId;
    m.append_attribute("MsgName") = msg.MsgName.c_str();
    m.append_attribute("SleepTime") = msg.SleepTime;
  }
}

// `doc` must be empty on entry: the root is appended, and a second one would no longer be
// well-formed XML.
void BuildDocument(pugi::xml_document& doc, const CaseBook& book) {
  pugi::xml_node root = doc.append_child("AutoTest");
  root.append_attribute("ClassName") = "AutoTestInfo";
  root.append_attribute("lastCaseInfoId") = book.lastCaseInfoId;
  root.append_attribute("lastCaseId") = book.lastCaseId;
  pugi::xml_node tops = AddList(root, "caseInfos");
  for (const CaseInfo& top : book.caseInfos) {
    pugi::xml_node node = tops.append_child("caseInfo");
    node.append_attribute("caseInfo") = "caseInfo";
    node.append_attribute("caseInfoId") = top.caseInfoId;
    node.append_attribute("caseInfoName") = top.caseInfoName.c_str();
    node.append_attribute("caseInfoWait") = top.caseInfoWait;
    pugi::xml_node cases = AddList(node, "casesInfo");
    for (const ItemCaseInfo& item : top.casesInfo) WriteItemCase(cases, item);
  }
}

CaseFileResult FromDocument(const pugi::xml_document& doc, CaseBook& book) {
  // This has to come before any attribute is read: IntAttr turns a number it cannot read into 0,
  // so SleepTime="abc" would otherwise load as 0 without a word.
  if (std::optional<std::string> refusal = CaseDocumentRefusal(doc))
    return {CaseFileStatus::kNotCaseFile, std::move(*refusal)};
  const pugi::xml_node root = doc.document_element();
  // Filled aside and moved into `book` after the last check, so a refused file leaves the caller's
  // book alone.
  CaseBook read;
  read.lastCaseInfoId = IntAttr(root, "lastCaseInfoId");
  read.lastCaseId = IntAttr(root, "lastCaseId");
  read.caseInfos = ReadVectorList(root, "caseInfos", &ReadCaseInfo);
  if (CaseFileResult checked = CheckReplies(read); !checked.ok()) return checked;
  book = std::move(read);
  return {};
}

// Reads the file at `path` whole into `bytes` and parses them into `book`; a failure's message
// names the file.
CaseFileResult ReadCaseBytes(const std::string& path, std::string& bytes, CaseBook& book) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec))
    return {CaseFileStatus::kMissing, path + " does not exist"};
  const std::optional<std::vector<std::uint8_t>> read = ReadFileBytes(path, &ec);
  if (ec == std::errc::invalid_argument)
    return {CaseFileStatus::kMalformed, path + " is not a regular file"};
  if (!read)
    return {CaseFileStatus::kMalformed, path + ": the file cannot be read: " + ec.message()};
  bytes.assign(read->begin(), read->end());
  CaseFileResult result = ParseCaseFile(bytes, book);
  // ParseCaseFile knows no file name, so the path is added here, as in "a.xml: the file holds no
  // element".
  if (!result.ok()) result.message = path + ": " + result.message;
  return result;
}

}  // namespace

CaseFileResult ParseCaseFile(std::string_view bytes, CaseBook& book) {
  const CaseText text = CaseFileUtf8(bytes);
  if (!text.ok()) return {CaseFileStatus::kNotCaseFile, text.refusal};
  pugi::xml_document doc;
  // The text is already converted, so the encoding is fixed: left to guess, pugixml could follow a
  // declaration that still names the old one.
  const pugi::xml_parse_result parsed = doc.load_buffer(text.utf8.data(), text.utf8.size(),
                                                        kCaseParseOptions, pugi::encoding_utf8);
  if (!parsed) {
    // The offset counts bytes of the converted text and can differ from the place in the file: a
    // GBK character of two bytes is often three in UTF-8.
    return {CaseFileStatus::kMalformed,
            std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset)};
  }
  if (!doc.document_element()) return {CaseFileStatus::kMalformed, "the file holds no element"};
  return FromDocument(doc, book);
}

CaseFileResult ReadCaseFile(const std::string& path, CaseBook& book) {
  std::string bytes;
  return ReadCaseBytes(path, bytes, book);
}

std::string CaseFileText(const CaseBook& book) {
  pugi::xml_document doc;
  BuildDocument(doc, book);
  struct Collect : pugi::xml_writer {
    std::string text;
    // pugixml may deliver the output in several pieces, so each call has to append.
    void write(const void* data, size_t size) override {
      text.append(static_cast<const char*>(data), size);
    }
  } out;
  // Without format_no_declaration pugixml would put an XML declaration in front, as the document
  // holds none.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.text;
}

CaseFileResult WriteCaseFile(const std::string& path, const CaseBook& book) {
  if (const std::error_code ec = ReplaceFileContent(path, CaseFileText(book)))
    return {CaseFileStatus::kWriteFailed, "cannot write " + path + ": " + ec.message()};
  return {};
}

CaseFile::CaseFile(std::string program_dir, CaseFilePrompt* prompt)
    : program_dir_(std::move(program_dir)), prompt_(prompt) {}

// Joined without a separator, hence the rule on the final slash: "/opt/t/" gives
// "/opt/t/AutoTest.xml", but "/opt/t" would give "/opt/tAutoTest.xml".
std::string CaseFile::ProperPath() const { return program_dir_ + std::string(kCaseFileName); }

std::string CaseFile::StoreCopyPath() const {
  return program_dir_ + std::string(kStoreCopyFolder) + "/" + std::string(kCaseFileName);
}

CaseFileResult CaseFile::Report(CaseFileResult result) const {
  if (result.ok() || result.status == CaseFileStatus::kCancelled) return result;
  // The message is passed as an argument, so a percent sign in a path is not read as a format
  // directive.
  WriteJotline("AutoTest: %s", result.message.c_str());
  if (prompt_) prompt_->ShowMessage(result.message);
  return result;
}

CaseFileResult CaseFile::LoadCaseFile() {
  // ReadCaseFile does not touch the book on failure, so without this the cases of the previous
  // file would stay in memory.
  book_ = CaseBook{};
  const std::string path = path_override_.empty() ? ProperPath() : path_override_;
  CaseFileResult result = ReadCaseFile(path, book_);
  // A case file proper that does not exist yet is the first use, not a failure.
  if (result.status == CaseFileStatus::kMissing && path_override_.empty()) result = {};
  // Set after a missing proper file was forgiven above, so the first use may save, while a missing
  // override counts as a failed load.
  last_load_failed_ = !result.ok();
  failed_path_ = last_load_failed_ ? path : std::string();
  if (!result.ok()) result.message = "load case file failed: " + result.message;
  return Report(result);
}

CaseFileResult CaseFile::ReloadCaseFile(std::string path) {
  path_override_ = std::move(path);
  return LoadCaseFile();
}

CaseFileResult CaseFile::SaveCaseFile() {
  // Tested before the question below, so that nobody confirms a save that is then refused.
  if (last_load_failed_) {
    return Report({CaseFileStatus::kNotSaved,
                   "case file not saved: the cases of " + failed_path_ + " did not load"});
  }
  if (!path_override_.empty()) {
    // No prompt counts as a no. The override stays set after a yes, so the next save asks again.
    if (!prompt_ || !prompt_->Confirm("replace AutoTest.xml with the cases of the opened log?"))
      return {CaseFileStatus::kCancelled, {}};
  }
  CaseFileResult result = WriteCaseFile(ProperPath(), book_);
  if (!result.ok()) result.message = "save case file failed: " + result.message;
  return Report(result);
}

CaseFileResult CaseFile::ExportCase() {
  if (!prompt_) return {CaseFileStatus::kCancelled, {}};
  const std::optional<std::string> chosen =
      prompt_->ChooseSaveFile(kCaseFileName, kExportCaseFilter);
  if (!chosen) return {CaseFileStatus::kCancelled, {}};
  // The copy is of the file on disk, not of the book in memory, so edits not yet saved are left
  // out.
  const std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(ProperPath());
  if (!bytes) {
    return Report(
        {CaseFileStatus::kCopyFailed, "export case failed: " + ProperPath() + " cannot be read"});
  }
  if (const std::error_code ec = ReplaceFileContent(
          *chosen, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())))
    return Report({CaseFileStatus::kCopyFailed, "export case failed: " + ec.message()});
  return {};
}

// The bytes that were checked are the bytes that replace the case file proper.
CaseFileResult CaseFile::ImportCase(const std::string& chosen_path) {
  std::string bytes;
  // Takes the parsed cases just to prove that the file loads, then is dropped; book_ stays as it
  // is until the reload below.
  CaseBook probe;
  if (CaseFileResult checked = ReadCaseBytes(chosen_path, bytes, probe); !checked.ok()) {
    checked.message = "import case failed: " + checked.message;
    return Report(checked);
  }
  if (const std::error_code ec = ReplaceFileContent(ProperPath(), bytes)) {
    return Report({CaseFileStatus::kCopyFailed,
                   "import case failed: cannot write " + ProperPath() + ": " + ec.message()});
  }
  // The empty path clears the override, so later saves do not ask, and a successful load also
  // lifts the block of an earlier failed one.
  return ReloadCaseFile({});
}

}  // namespace qn::autotest
