// The XML helpers and SplitString: the attribute readers every XML file of the viewer goes
// through, document loading and saving, and the list-element lookup.
#include "tracelens/ui/settings/xml_document.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/tests/test_support.h"
#include "tracelens/ui/settings/split_string.h"

namespace qn {
namespace {

// Holds both the return code and the value expected afterwards, since the reader writes its output
// on failure as well.
struct IntAttrCase {
  const char* name;
  const char* xml;
  int result;
  int value;
};
// Numbers beyond 32 bits are refused and not clamped: 2147483648 gives 0 with an error code. The
// smallest value is written as -2147483647 - 1 because 2147483648 on its own does not fit an int.
constexpr IntAttrCase kIntAttrCases[] = {
    {"plain", R"(<e v="1520"/>)", kXmlAttrRead, 1520},
    {"negative", R"(<e v="-7"/>)", kXmlAttrRead, -7},
    {"blanks and plus sign", R"(<e v=" +12 "/>)", kXmlAttrRead, 12},
    {"largest 32-bit", R"(<e v="2147483647"/>)", kXmlAttrRead, 2147483647},
    {"smallest 32-bit", R"(<e v="-2147483648"/>)", kXmlAttrRead, -2147483647 - 1},
    {"missing", R"(<e w="3"/>)", kXmlAttrMissing, 0},
    {"one past 32 bits", R"(<e v="2147483648"/>)", kXmlAttrNotANumber, 0},
    {"letters", R"(<e v="abc"/>)", kXmlAttrNotANumber, 0},
    {"trailing letters", R"(<e v="12x"/>)", kXmlAttrNotANumber, 0},
    {"empty", R"(<e v=""/>)", kXmlAttrNotANumber, 0},
    {"sign alone", R"(<e v="-"/>)", kXmlAttrNotANumber, 0},
    {"hexadecimal", R"(<e v="0x10"/>)", kXmlAttrNotANumber, 0},
};

TEST(XmlAttr, IntReadsDecimalAndAlwaysWritesTheValue) {
  for (const auto& c : kIntAttrCases) {
    SCOPED_TRACE(c.name);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(c.xml));
    // No case expects 99, so a reader that left the output untouched would be caught.
    int value = 99;
    EXPECT_EQ(GetXmlAttrInt(doc.document_element(), "v", value), c.result);
    EXPECT_EQ(value, c.value);
  }
}

// The text reader differs from the integer one: a missing attribute returns 0 and keeps the
// caller's string, so a default can be set beforehand. An attribute that is present but empty
// returns 1 and does overwrite it.
TEST(XmlAttr, TextIsLeftUnchangedWhenMissing) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(R"(<e v="a &amp; b" empty=""/>)"));
  std::string text = "before";
  EXPECT_EQ(GetXmlAttrText(doc.document_element(), "x", text), 0);
  EXPECT_EQ(text, "before");
  EXPECT_EQ(GetXmlAttrText(doc.document_element(), "empty", text), 1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(GetXmlAttrText(doc.document_element(), "v", text), 1);
  EXPECT_EQ(text, "a & b");
}

// The attribute a="1" marks the list that should be found, so that a match on the wrong element is
// noticed.
struct FindListCase {
  const char* name;
  const char* xml;
  bool found;
};
// A list needs the exact element name and ClassName "Vector", both compared with their case. The
// search walks the children in order and ends at the first one without ClassName, so X hides a
// list behind it but not one before it.
constexpr FindListCase kFindListCases[] = {
    {"after another list", R"(<r><X ClassName="Vector"/><L ClassName="Vector" a="1"/></r>)", true},
    {"without Name attribute", R"(<r><L ClassName="Vector" a="1"/></r>)", true},
    {"ClassName differs in case", R"(<r><L ClassName="vector" a="1"/></r>)", false},
    {"element name differs in case", R"(<r><l ClassName="Vector" a="1"/></r>)", false},
    {"behind a child without ClassName", R"(<r><X/><L ClassName="Vector" a="1"/></r>)", false},
    {"before a child without ClassName", R"(<r><L ClassName="Vector" a="1"/><X/></r>)", true},
    {"absent", R"(<r><X ClassName="Vector"/></r>)", false},
};

TEST(XmlList, FoundByClassNameAndElementName) {
  for (const auto& c : kFindListCases) {
    SCOPED_TRACE(c.name);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(c.xml));
    const pugi::xml_node list = FindXmlList(doc.document_element(), "L");
    EXPECT_EQ(static_cast<bool>(list), c.found);
    if (c.found) {
      EXPECT_STREQ(list.attribute("a").value(), "1");
    }
  }
}

// An empty file counts as a failure, just as a missing or an unclosed one does.
TEST(XmlDocument, LoadGivesZeroOnlyForAWellFormedFile) {
  testing::TempDir dir;
  testing::WriteFile(dir.Path() / "good.xml", "<?xml version=\"1.0\"?>\n<a b=\"1\"/>");
  testing::WriteFile(dir.Path() / "bad.xml", "<a b=\"1\">");
  testing::WriteFile(dir.Path() / "empty.xml", "");
  pugi::xml_document doc;
  EXPECT_EQ(LoadXmlDocument(dir.Path() / "good.xml", doc), 0);
  EXPECT_STREQ(doc.document_element().name(), "a");
  EXPECT_EQ(LoadXmlDocument(dir.Path() / "bad.xml", doc), 1);
  // The document still held the root from good.xml before this load. A failed load must clear it,
  // or a caller could go on reading the earlier file's content.
  EXPECT_FALSE(doc.document_element());
  EXPECT_EQ(LoadXmlDocument(dir.Path() / "empty.xml", doc), 1);
  EXPECT_EQ(LoadXmlDocument(dir.Path() / "missing.xml", doc), 1);
}

TEST(XmlDocument, SaveWritesUtf8WithoutDeclarationAndReportsFailure) {
  testing::TempDir dir;
  // The document is held through a pointer, hence the dereference when saving. AppendXmlList
  // returns the new list element, already carrying ClassName and Name, so entries can be appended
  // to it directly.
  const auto doc = CreateXmlDocument();
  AppendXmlList(doc->append_child("Root"), "Things").append_child("T").append_attribute("c") =
      "\xE4\xB8\xAD";  // a Chinese character, UTF-8
  ASSERT_FALSE(SaveXmlDocument(dir.Path() / "out.xml", *doc));
  EXPECT_EQ(testing::ReadFile(dir.Path() / "out.xml"),
            "<Root>\n"
            "  <Things ClassName=\"Vector\" Name=\"Things\">\n"
            "    <T c=\"\xE4\xB8\xAD\" />\n"
            "  </Things>\n"
            "</Root>\n");
  // Counts the folder's entries: out.xml must be the only one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
      << "no temporary file is left behind";
  // The parent folders are missing, so saving must report failure with a true result.
  EXPECT_TRUE(SaveXmlDocument(dir.Path() / "no" / "such" / "folder.xml", *doc));
}

struct SplitCase {
  const char* name;
  const char* text;
  char32_t separator;
  std::vector<std::string> parts;
};

TEST(SplitString, TrimsAndDropsEmptyParts) {
  // Blanks inside a part survive, as in "a b"; only the ends are trimmed. The last separator,
  // U+FF0C, takes three bytes, EF BC 8C, and the whole sequence must be removed for "y" to come
  // out unharmed.
  const SplitCase cases[] = {
      {"empty parts dropped", "a,,b,", U',', {"a", "b"}},
      {"blanks trimmed", " a b \t, c\r\n", U',', {"a b", "c"}},
      {"no separator", "  one  ", U',', {"one"}},
      {"empty text", "", U',', {}},
      {"separators and blanks only", " , ,\t,", U',', {}},
      {"separator outside ASCII", "x\xEF\xBC\x8Cy", U'\xFF0C', {"x", "y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The old entry must be gone afterwards, even for an empty text that yields no parts.
    std::vector<std::string> parts = {"stale"};
    EXPECT_EQ(SplitString(c.text, c.separator, parts), static_cast<int>(c.parts.size()));
    EXPECT_EQ(parts, c.parts);
  }
}

}  // namespace
}  // namespace qn
