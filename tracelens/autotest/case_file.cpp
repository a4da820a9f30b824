#include "tracelens/autotest/case_file.h"

#include <filesystem>
#include <limits>
#include <pugixml.hpp>
#include <system_error>

#include "jotline/jotline.h"
#include "platform/file_bytes.h"

namespace qn::autotest {

namespace {

constexpr unsigned kParseOptions = pugi::parse_default;

// "<caseInfo caseInfoId=\"3\">": a record element with its id, so that a message finds it.
std::string Describe(pugi::xml_node node) {
  std::string text = std::string("<").append(node.name());
  for (const char* id : {"caseInfoId", "CaseId"}) {
    if (pugi::xml_attribute attr = node.attribute(id))
      text.append(" ").append(id).append("=\"").append(attr.value()).append("\"");
  }
  return text + ">";
}

bool IsVector(pugi::xml_node node) {
  return std::string_view(node.attribute("ClassName").value()) == "Vector";
}

// Reads the records and their lists. A list the reader cannot take whole (its element without
// ClassName="Vector", or a second element of its name) is a refusal: read on, it would load
// short and a save would write the file back with less than it holds.
class CaseReader {
 public:
  // The list element `name` under `parent`, null when there is none; a list it cannot take
  // is refused.
  pugi::xml_node FindList(pugi::xml_node parent, const char* name) {
    pugi::xml_node found;
    for (pugi::xml_node child : parent.children(name)) {
      if (!IsVector(child))
        return Refuse(Describe(parent) + " holds no " + name + " list with ClassName=\"Vector\"");
      if (found) return Refuse(Describe(parent) + " holds more than one " + name + " list");
      found = child;
    }
    return found;
  }

  template <typename Record, typename ReadRecord>
  std::vector<Record> ReadVectorList(pugi::xml_node parent, const char* name, ReadRecord read) {
    std::vector<Record> records;
    for (pugi::xml_node child : FindList(parent, name).children()) {
      if (child.type() == pugi::node_element) records.push_back((this->*read)(child));
    }
    return records;
  }

  CaseInfo ReadCaseInfo(pugi::xml_node node);
  const std::string& Refusal() const { return refusal_; }

 private:
  ItemCaseInfo ReadItemCase(pugi::xml_node node);
  RevItem ReadRevItem(pugi::xml_node node);
  RevMsgItem ReadRevMsgItem(pugi::xml_node node);

  pugi::xml_node Refuse(std::string why) {
    if (refusal_.empty()) refusal_ = std::move(why);
    return {};
  }

  std::string refusal_;  // the first list refused
};

int IntAttr(pugi::xml_node node, const char* name) { return node.attribute(name).as_int(0); }
std::string TextAttr(pugi::xml_node node, const char* name) { return node.attribute(name).value(); }

RevItem CaseReader::ReadRevItem(pugi::xml_node node) {
  return {TextAttr(node, "CmdText"), IntAttr(node, "SleepTime")};
}

RevMsgItem CaseReader::ReadRevMsgItem(pugi::xml_node node) {
  return {IntAttr(node, "MsgId"), TextAttr(node, "MsgName"), IntAttr(node, "SleepTime")};
}

ItemCaseInfo CaseReader::ReadItemCase(pugi::xml_node node) {
  ItemCaseInfo item;
  item.CaseId = IntAttr(node, "CaseId");
  item.CaseName = TextAttr(node, "CaseName");
  item.SendCmd = TextAttr(node, "SendCmd");
  item.CaseWaitTime = IntAttr(node, "CaseWaitTime");
  item.RevCmdItems = ReadVectorList<RevItem>(node, "RevCmdItems", &CaseReader::ReadRevItem);
  item.RevMsgItems = ReadVectorList<RevMsgItem>(node, "RevMsgItems", &CaseReader::ReadRevMsgItem);
  return item;
}

CaseInfo CaseReader::ReadCaseInfo(pugi::xml_node node) {
  CaseInfo top;
  top.caseInfoId = IntAttr(node, "caseInfoId");
  top.caseInfoName = TextAttr(node, "caseInfoName");
  top.caseInfoWait = IntAttr(node, "caseInfoWait");
  top.casesInfo = ReadVectorList<ItemCaseInfo>(node, "casesInfo", &CaseReader::ReadItemCase);
  return top;
}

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

// A file of another kind, or one whose cases sit where the reader does not look, would load as
// an empty list and be overwritten by the next save.
CaseFileResult CheckShape(pugi::xml_node root) {
  if (std::string_view(root.name()) != "AutoTest")
    return {CaseFileStatus::kNotCaseFile,
            "the root element is <" + std::string(root.name()) + ">, not <AutoTest>"};
  const bool has_elements =
      root.find_child([](pugi::xml_node child) { return child.type() == pugi::node_element; });
  if (has_elements && !root.child("caseInfos"))
    return {CaseFileStatus::kNotCaseFile,
            "<AutoTest> holds no caseInfos list with ClassName=\"Vector\""};
  return {};
}

// Ids are handed out one above the largest: a file holding the largest int leaves none.
CaseFileResult CheckIds(const CaseBook& book) {
  CaseBook probe = book;
  if (!NextTopCaseId(probe) || !NextCaseId(probe))
    return {CaseFileStatus::kNoFreeId,
            "its ids reach " + std::to_string(std::numeric_limits<int>::max()) +
                ", no new case could get an id"};
  return {};
}

CaseFileResult FromDocument(const pugi::xml_document& doc, CaseBook& book) {
  const pugi::xml_node root = doc.document_element();
  if (CaseFileResult shape = CheckShape(root); !shape.ok()) return shape;
  CaseBook read;
  read.lastCaseInfoId = IntAttr(root, "lastCaseInfoId");
  read.lastCaseId = IntAttr(root, "lastCaseId");
  CaseReader reader;
  read.caseInfos = reader.ReadVectorList<CaseInfo>(root, "caseInfos", &CaseReader::ReadCaseInfo);
  if (!reader.Refusal().empty()) return {CaseFileStatus::kNotCaseFile, reader.Refusal()};
  if (CaseFileResult checked = CheckReplies(read); !checked.ok()) return checked;
  if (CaseFileResult checked = CheckIds(read); !checked.ok()) return checked;
  book = std::move(read);
  return {};
}

}  // namespace

CaseFileResult ParseCaseFile(std::string_view bytes, CaseBook& book) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), kParseOptions);
  if (!parsed) return {CaseFileStatus::kMalformed, parsed.description()};
  return FromDocument(doc, book);
}

CaseFileResult ReadCaseFile(const std::string& path, CaseBook& book) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec))
    return {CaseFileStatus::kMissing, path + " does not exist"};
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(path.c_str(), kParseOptions);
  if (!parsed) {
    return {CaseFileStatus::kMalformed,
            path + ": " + parsed.description() + " at byte " + std::to_string(parsed.offset)};
  }
  CaseFileResult result = FromDocument(doc, book);
  if (!result.ok()) result.message = path + ": " + result.message;
  return result;
}

std::string CaseFileText(const CaseBook& book) {
  pugi::xml_document doc;
  BuildDocument(doc, book);
  struct Collect : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
      text.append(static_cast<const char*>(data), size);
    }
  } out;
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

std::string CaseFile::ProperPath() const { return program_dir_ + std::string(kCaseFileName); }

std::string CaseFile::StoreCopyPath() const {
  return program_dir_ + std::string(kStoreCopyFolder) + "/" + std::string(kCaseFileName);
}

CaseFileResult CaseFile::Report(CaseFileResult result) const {
  if (result.ok() || result.status == CaseFileStatus::kCancelled) return result;
  WriteJotline("AutoTest: %s", result.message.c_str());
  if (prompt_) prompt_->ShowMessage(result.message);
  return result;
}

CaseFileResult CaseFile::LoadCaseFile() {
  book_ = CaseBook{};
  const std::string path = path_override_.empty() ? ProperPath() : path_override_;
  CaseFileResult result = ReadCaseFile(path, book_);
  // A case file proper that does not exist yet is the first use, not a failure.
  if (result.status == CaseFileStatus::kMissing && path_override_.empty()) result = {};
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
  if (last_load_failed_) {
    return Report({CaseFileStatus::kNotSaved,
                   "case file not saved: the cases of " + failed_path_ + " did not load"});
  }
  if (!path_override_.empty()) {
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
  std::error_code ec;
  std::filesystem::copy_file(ProperPath(), *chosen,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return Report({CaseFileStatus::kCopyFailed, "export case failed: " + ec.message()});
  return {};
}

CaseFileResult CaseFile::ImportCase(const std::string& chosen_path) {
  CaseBook probe;
  if (CaseFileResult checked = ReadCaseFile(chosen_path, probe); !checked.ok()) {
    checked.message = "import case failed: " + checked.message;
    return Report(checked);
  }
  std::error_code ec;
  if (!std::filesystem::equivalent(chosen_path, ProperPath(), ec)) {
    std::filesystem::copy_file(chosen_path, ProperPath(),
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return Report({CaseFileStatus::kCopyFailed, "import case failed: " + ec.message()});
  }
  return ReloadCaseFile({});
}

}  // namespace qn::autotest
