#include "tracelens/autotest/case_file_schema.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"

namespace qn::autotest {

namespace {

enum class ValueType {
  kTag,       // a list's class or name: one fixed value, for a list named otherwise loses cases
  kTypeName,  // a record's type name: no reader reads it, so any text; the writer writes its own
  kText,      // any text
  kCount,     // a whole number from 0 to INT_MAX: ids and reply times
  kInt,       // a whole number of the int range: message ids, and the waits after a case (a
              // negative wait runs as none)
};

struct AttributeRule {
  std::string_view name;
  ValueType type;
  std::string_view tag = {};  // the one value of a kTag, what the writer writes for a kTypeName
};

// A list element (ClassName="Vector") appears at most once under its parent and holds its
// records; a record element may repeat in its list.
struct ElementRule {
  std::string_view name;
  bool list;
  std::span<const AttributeRule> attributes;
  std::span<const ElementRule* const> children;
};

constexpr AttributeRule kRevItemAttributes[] = {{"ClassName", ValueType::kTypeName, "RevItem"},
                                                {"CmdText", ValueType::kText},
                                                {"SleepTime", ValueType::kCount}};
constexpr AttributeRule kRevMsgItemAttributes[] = {
    {"ClassName", ValueType::kTypeName, "RevMsgItem"},
    {"MsgId", ValueType::kInt},
    {"MsgName", ValueType::kText},
    {"SleepTime", ValueType::kCount}};
// Another tool writes the caseInfo's type as ClassName="caseInfo": it reads the same.
constexpr AttributeRule kCaseInfoAttributes[] = {{"caseInfo", ValueType::kTypeName, "caseInfo"},
                                                 {"ClassName", ValueType::kTypeName, "caseInfo"},
                                                 {"caseInfoId", ValueType::kCount},
                                                 {"caseInfoName", ValueType::kText},
                                                 {"caseInfoWait", ValueType::kInt}};
constexpr AttributeRule kItemCaseAttributes[] = {
    {"ClassName", ValueType::kTypeName, "itemCaseInfo"},
    {"CaseId", ValueType::kCount},
    {"CaseName", ValueType::kText},
    {"SendCmd", ValueType::kText},
    {"CaseWaitTime", ValueType::kInt}};
constexpr AttributeRule kAutoTestAttributes[] = {
    {"ClassName", ValueType::kTypeName, "AutoTestInfo"},
    {"lastCaseInfoId", ValueType::kCount},
    {"lastCaseId", ValueType::kCount}};

constexpr AttributeRule kRevCmdItemsAttributes[] = {{"ClassName", ValueType::kTag, "Vector"},
                                                    {"Name", ValueType::kTag, "RevCmdItems"}};
constexpr AttributeRule kRevMsgItemsAttributes[] = {{"ClassName", ValueType::kTag, "Vector"},
                                                    {"Name", ValueType::kTag, "RevMsgItems"}};
constexpr AttributeRule kCasesInfoAttributes[] = {{"ClassName", ValueType::kTag, "Vector"},
                                                  {"Name", ValueType::kTag, "casesInfo"}};
constexpr AttributeRule kCaseInfosAttributes[] = {{"ClassName", ValueType::kTag, "Vector"},
                                                  {"Name", ValueType::kTag, "caseInfos"}};

constexpr ElementRule kRevCmdItem{"RevCmdItem", false, kRevItemAttributes, {}};
constexpr ElementRule kRevMsgItem{"RevMsgItem", false, kRevMsgItemAttributes, {}};
constexpr const ElementRule* kRevCmdItemsChildren[] = {&kRevCmdItem};
constexpr const ElementRule* kRevMsgItemsChildren[] = {&kRevMsgItem};
constexpr ElementRule kRevCmdItems{"RevCmdItems", true, kRevCmdItemsAttributes,
                                   kRevCmdItemsChildren};
constexpr ElementRule kRevMsgItems{"RevMsgItems", true, kRevMsgItemsAttributes,
                                   kRevMsgItemsChildren};
constexpr const ElementRule* kItemCaseChildren[] = {&kRevCmdItems, &kRevMsgItems};
constexpr ElementRule kItemCase{"itemCase", false, kItemCaseAttributes, kItemCaseChildren};
constexpr const ElementRule* kCasesInfoChildren[] = {&kItemCase};
constexpr ElementRule kCasesInfo{"casesInfo", true, kCasesInfoAttributes, kCasesInfoChildren};
constexpr const ElementRule* kCaseInfoChildren[] = {&kCasesInfo};
constexpr ElementRule kCaseInfo{"caseInfo", false, kCaseInfoAttributes, kCaseInfoChildren};
constexpr const ElementRule* kCaseInfosChildren[] = {&kCaseInfo};
constexpr ElementRule kCaseInfos{"caseInfos", true, kCaseInfosAttributes, kCaseInfosChildren};
constexpr const ElementRule* kAutoTestChildren[] = {&kCaseInfos};
constexpr ElementRule kAutoTest{"AutoTest", false, kAutoTestAttributes, kAutoTestChildren};

constexpr std::size_t kQuotedTextMax = 40;
constexpr char kNotRead[] = ", which AutoTest does not read";

// `text` in quotes, cut after kQuotedTextMax bytes at the start of a UTF-8 character.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  if (text.size() <= kQuotedTextMax) return quoted.append(text).append("\"");
  std::size_t cut = kQuotedTextMax;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return quoted.append(text.substr(0, cut)).append("...\"");
}

// "<itemCase CaseId=\"3\">", or for an element without an id the nearest one that has it:
// "<RevCmdItem> in <itemCase CaseId=\"3\">".
std::string Describe(pugi::xml_node node) {
  if (node.type() == pugi::node_document) return "the file";
  std::string text = std::string("<").append(node.name());
  bool has_id = false;
  for (const char* id : {"caseInfoId", "CaseId"}) {
    if (pugi::xml_attribute attr = node.attribute(id)) {
      text.append(" ").append(id).append("=").append(Quoted(attr.value()));
      has_id = true;
    }
  }
  text += ">";
  if (has_id) return text;
  for (pugi::xml_node up = node.parent(); up.type() == pugi::node_element; up = up.parent()) {
    if (up.attribute("caseInfoId") || up.attribute("CaseId")) return text + " in " + Describe(up);
  }
  return text;
}

// A whole number of the type's range, read as a number in a settings file is read: a save
// writes it back in the writer's form, which is the same number.
bool IsWholeNumber(std::string_view text, ValueType type) {
  const IntRange range = type == ValueType::kInt ? IntRange{} : IntRange{0, INT_MAX};
  return ParseWholeNumber(text, range).has_value();
}

std::string ValueRefusal(pugi::xml_node node, const AttributeRule& rule, std::string_view value) {
  const std::string has = Describe(node) + " has " + std::string(rule.name) + "=" + Quoted(value);
  switch (rule.type) {
    case ValueType::kTag:
      if (value == rule.tag) return {};
      return has + ", where a case file has \"" + std::string(rule.tag) + "\"";
    case ValueType::kTypeName:
    case ValueType::kText:
      return {};
    case ValueType::kCount:
      if (IsWholeNumber(value, rule.type)) return {};
      return has + ", which is not a whole number from 0 to " + std::to_string(INT_MAX);
    case ValueType::kInt:
      if (IsWholeNumber(value, rule.type)) return {};
      return has + ", which is not a whole number from " + std::to_string(INT_MIN) + " to " +
             std::to_string(INT_MAX);
  }
  return {};
}

std::string AttributesRefusal(pugi::xml_node node, const ElementRule& rule) {
  std::vector<std::string_view> seen;
  for (pugi::xml_attribute attr : node.attributes()) {
    const std::string_view name = attr.name();
    const AttributeRule* known = nullptr;
    for (const AttributeRule& candidate : rule.attributes) {
      if (candidate.name == name) known = &candidate;
    }
    if (!known) return Describe(node) + " has the attribute " + std::string(name) + kNotRead;
    if (std::find(seen.begin(), seen.end(), name) != seen.end())
      return Describe(node) + " has the attribute " + std::string(name) + " twice";
    seen.push_back(name);
    if (std::string why = ValueRefusal(node, *known, attr.value()); !why.empty()) return why;
  }
  return {};
}

// A node that is not an element: only white space between elements is taken (pugixml keeps no
// white-space-only text).
std::string OtherNodeRefusal(pugi::xml_node node) {
  const std::string holder = Describe(node.parent()) + " holds ";
  switch (node.type()) {
    case pugi::node_pcdata:
      return holder + "the text " + Quoted(node.value()) + kNotRead;
    case pugi::node_cdata:
      return holder + "the CDATA section " + Quoted(node.value()) + kNotRead;
    case pugi::node_comment:
      return holder + "the comment " + Quoted(node.value()) + kNotRead;
    case pugi::node_pi:
      return holder + "the processing instruction <?" + std::string(node.name()) + "?>" + kNotRead;
    case pugi::node_doctype:
      return holder + "a document type declaration" + kNotRead;
    default:
      return holder + "a node" + kNotRead;
  }
}

const ElementRule* FindRule(std::span<const ElementRule* const> rules, std::string_view name) {
  for (const ElementRule* rule : rules) {
    if (rule->name == name) return rule;
  }
  return nullptr;
}

// A list is one element of its name, of ClassName="Vector".
std::string ListRefusal(pugi::xml_node parent, pugi::xml_node child, const ElementRule& rule,
                        std::vector<const ElementRule*>& lists_seen) {
  if (!rule.list) return {};
  const std::string list = std::string(rule.name) + " list";
  if (std::string_view(child.attribute("ClassName").value()) != "Vector")
    return Describe(parent) + " holds no " + list + " with ClassName=\"Vector\"";
  if (std::find(lists_seen.begin(), lists_seen.end(), &rule) != lists_seen.end())
    return Describe(parent) + " holds more than one " + list;
  lists_seen.push_back(&rule);
  return {};
}

// The walk: `node` and everything under it held to `rule`; the first part not taken.
std::string ElementRefusal(pugi::xml_node node, const ElementRule& rule) {
  if (std::string why = AttributesRefusal(node, rule); !why.empty()) return why;
  std::vector<const ElementRule*> lists_seen;
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) return OtherNodeRefusal(child);
    const ElementRule* known = FindRule(rule.children, child.name());
    if (!known) return Describe(node) + " holds <" + std::string(child.name()) + ">" + kNotRead;
    if (std::string why = ListRefusal(node, child, *known, lists_seen); !why.empty()) return why;
    if (std::string why = ElementRefusal(child, *known); !why.empty()) return why;
  }
  return {};
}

}  // namespace

std::optional<std::string> CaseDocumentRefusal(const pugi::xml_document& doc) {
  pugi::xml_node root;
  for (pugi::xml_node node : doc.children()) {
    if (node.type() == pugi::node_declaration) continue;
    if (node.type() != pugi::node_element) return OtherNodeRefusal(node);
    if (root) return "the file holds a second root element <" + std::string(node.name()) + ">";
    root = node;
  }
  if (std::string_view(root.name()) != kAutoTest.name)
    return "the root element is <" + std::string(root.name()) + ">, not <AutoTest>";
  std::string why = ElementRefusal(root, kAutoTest);
  if (why.empty()) return std::nullopt;
  return why;
}

}  // namespace qn::autotest
