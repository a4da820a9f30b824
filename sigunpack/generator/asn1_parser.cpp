// A recursive-descent parser for the ASN.1 subset of the 3GPP RRC and LPP modules.
#include <cctype>
#include <sstream>
#include <stdexcept>

#include "sigunpack/generator/asn1_model.h"

namespace sigunpack::gen {
namespace {

// One lexical unit. Keywords are plain kIdent tokens, and a quoted bit or hex string is a kNumber
// whose text keeps its quotes and suffix letter.
struct Token {
  enum Kind { kIdent, kNumber, kSymbol, kEnd } kind = kEnd;
  std::string text;
  int line = 0;
};

// Carries a finished "line N: ..." message; ParseModule catches this type and copies the message
// into ParseResult::error.
struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The cast matters because isalnum is undefined for negative char values. The hyphen is left out
// since whether it belongs to a name depends on its neighbours, which Tokenise checks.
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Splits the text into identifiers, numbers and symbols; comments ("--" to the end of the line
// or to the next "--", and "/* */") are dropped.
std::vector<Token> Tokenise(const std::string& s) {
  std::vector<Token> out;
  int line = 1;
  std::size_t i = 0;
  // The first match wins, so a longer symbol must stand before its own prefix. With ".." ahead of
  // "...", an extension marker would split into ".." and a lone ".", which no entry matches.
  static const char* const kSymbols[] = {"::=", "...", "..", "[[", "]]", "{", "}", "(", ")",
                                         ",",   "|",   ";",  "[",  "]",  "<", ">", "-", "^"};
  while (i < s.size()) {
    char c = s[i];
    // Newlines are counted here, which is why a "--" comment stops in front of its newline instead
    // of consuming it.
    if (c == '\n') ++line;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (s.compare(i, 2, "--") == 0) {
      std::size_t end = i + 2;
      while (end < s.size() && s[end] != '\n' && s.compare(end, 2, "--") != 0) ++end;
      // The scan stops at a newline, at the closing "--" or at the end of the text, so a '-' here
      // can only be the closing pair. In "a -- note -- b" both a and b survive as tokens.
      i = (end < s.size() && s[end] == '-') ? end + 2 : end;
      continue;
    }
    if (s.compare(i, 2, "/*") == 0) {
      std::size_t end = s.find("*/", i + 2);
      // The main loop never sees the characters inside a block comment, so its newlines are added
      // here to keep later error lines right. A comment without an end swallows the rest of the
      // text.
      for (std::size_t k = i; k < std::min(end, s.size()); ++k) line += s[k] == '\n';
      i = end == std::string::npos ? s.size() : end + 2;
      continue;
    }
    Token t;
    t.line = line;
    if (std::isalpha(static_cast<unsigned char>(c))) {
      std::size_t end = i + 1;
      // A hyphen joins the name only when a letter or digit follows. "BCCH-BCH-Message-NB" is thus
      // one token, while "foo--bar" ends at foo and leaves "--" to start a comment.
      while (end < s.size() && (IdentChar(s[end]) || (s[end] == '-' && end + 1 < s.size() &&
                                                      IdentChar(s[end + 1]) && s[end - 1] != '-')))
        ++end;
      t.kind = Token::kIdent;
      t.text = s.substr(i, end - i);
      i = end;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      // Digits only: a sign is a separate "-" token, and "0..63" gives 0, ".." and 63 because the
      // scan stops at the first dot.
      std::size_t end = i;
      while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
      t.kind = Token::kNumber;
      t.text = s.substr(i, end - i);
      i = end;
    } else if (c == '\'') {  // 'bits'B or 'hex'H
      std::size_t end = s.find('\'', i + 1);
      // The letter after the closing quote is part of the token, so a quote that ends the text is
      // rejected as well. '0101'B is taken as seven characters.
      if (end == std::string::npos || end + 1 >= s.size())
        throw ParseError("line " + std::to_string(line) + ": unterminated string");
      t.kind = Token::kNumber;
      t.text = s.substr(i, end + 2 - i);
      i = end + 2;
    } else {
      t.kind = Token::kSymbol;
      for (const char* sym : kSymbols) {
        if (s.compare(i, std::char_traits<char>::length(sym), sym) == 0) {
          t.text = sym;
          break;
        }
      }
      if (t.text.empty())
        throw ParseError("line " + std::to_string(line) + ": unexpected '" + c + "'");
      i += t.text.size();
    }
    out.push_back(std::move(t));
  }
  // The end token guarantees that the vector is never empty, which Peek relies on, and gives
  // errors at the end of the text a line number.
  out.push_back(Token{Token::kEnd, "", line});
  return out;
}

// Walks the token vector with one forward-moving index and no backtracking; each Parse method
// starts at the first token of its construct and leaves pos_ just after the last one.
class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  // Header words between the module name and "::=" are skipped unchecked, so the tagging mode has
  // no effect on the result. Parsing stops at END, and anything after it is ignored.
  Module ParseModuleBody() {
    Module m;
    m.name = Ident();
    if (Is("{")) SkipBalanced("{", "}");
    while (!Is("::=")) Next();  // DEFINITIONS AUTOMATIC TAGS
    Expect("::=");
    Expect("BEGIN");
    if (Accept("IMPORTS")) ParseImports(m);
    while (!Is("END")) ParseAssignment(m);
    return m;
  }

 private:
  // Clamped to the last token, so looking past the end yields the kEnd token instead of reading
  // outside the vector.
  const Token& Peek(std::size_t k = 0) const { return t_[std::min(pos_ + k, t_.size() - 1)]; }
  // Compares the spelling and not the kind. The end token has empty text, so it matches none of
  // the words the parser asks for.
  bool Is(const char* text, std::size_t k = 0) const { return Peek(k).text == text; }
  // Failing at the end token is what terminates loops such as "until END" on truncated input. The
  // returned reference stays valid because t_ is not changed after construction.
  const Token& Next() {
    const Token& t = Peek();
    if (t.kind == Token::kEnd) Fail("unexpected end of text");
    ++pos_;
    return t;
  }
  bool Accept(const char* text) {
    if (!Is(text)) return false;
    ++pos_;
    return true;
  }
  void Expect(const char* text) {
    if (!Accept(text)) Fail(std::string("expected '") + text + "', found '" + Peek().text + "'");
  }
  std::string Ident() {
    if (Peek().kind != Token::kIdent) Fail("expected a name, found '" + Peek().text + "'");
    return Next().text;
  }
  [[noreturn]] void Fail(const std::string& what) const {
    throw ParseError("line " + std::to_string(Peek().line) + ": " + what);
  }
  // Consumes everything through the matching closer. For "{ a { b } }" the depth goes 1, 2, 1, 0,
  // and the last Next() takes the outer brace.
  void SkipBalanced(const char* open, const char* close) {
    Expect(open);
    for (int depth = 1; depth > 0;) {
      if (Is(open)) ++depth;
      if (Is(close)) --depth;
      Next();
    }
  }

  // Names collect until a FROM assigns them all to its module, then the list starts afresh: "A, B
  // FROM M1 C FROM M2;" maps A and B to M1 and C to M2.
  void ParseImports(Module& m) {
    std::vector<std::string> names;
    while (!Accept(";")) {
      if (Accept("FROM")) {
        std::string from = Ident();
        if (Is("{")) SkipBalanced("{", "}");
        for (auto& n : names) m.imports[n] = from;
        names.clear();
        continue;
      }
      names.push_back(Ident());
      Accept(",");
    }
  }

  // The case of the first letter decides: lower case is a value, accepted only as INTEGER, and
  // anything else is a type.
  void ParseAssignment(Module& m) {
    std::string name = Ident();
    if (std::islower(static_cast<unsigned char>(name[0]))) {
      Expect("INTEGER");
      Expect("::=");
      m.values[name] = SignedNumber();
      return;
    }
    Expect("::=");
    // A repeated type name keeps its first position in type_order, while the later definition
    // replaces the earlier one.
    if (m.types.count(name) == 0) m.type_order.push_back(name);
    m.types[name] = ParseType();
  }

  std::int64_t SignedNumber() {
    bool negative = Accept("-");
    if (Peek().kind != Token::kNumber) Fail("expected a number");
    std::int64_t v = std::stoll(Next().text);
    return negative ? -v : v;
  }

  // A named bound is stored unresolved, since its value may be assigned further down or in another
  // module; Schema::Value looks it up later. MIN and MAX are refused because they would otherwise
  // pass for such names.
  Bound ParseBound() {
    Bound b;
    if (Peek().kind == Token::kIdent) {
      b.name = Ident();
      if (b.name == "MIN" || b.name == "MAX") Fail("MIN and MAX bounds are not supported");
    } else {
      b.number = SignedNumber();
    }
    return b;
  }

  // The first word selects the class, and a word that is not a known keyword becomes a kReference.
  // Trailing constraints are gathered at the end, except for SEQUENCE and SEQUENCE OF, which
  // return early.
  std::shared_ptr<AsnType> ParseType() {
    auto t = std::make_shared<AsnType>();
    std::string word = Ident();
    if (word == "BOOLEAN") {
      t->cls = TypeClass::kBoolean;
    } else if (word == "NULL") {
      t->cls = TypeClass::kNull;
    } else if (word == "INTEGER") {
      t->cls = TypeClass::kInteger;
      if (Is("{")) SkipBalanced("{", "}");  // named numbers are not PER-visible
    } else if (word == "ENUMERATED") {
      t->cls = TypeClass::kEnumerated;
      ParseEnumerated(*t);
    } else if (word == "BIT") {
      Expect("STRING");
      t->cls = TypeClass::kBitString;
      if (Is("{")) SkipBalanced("{", "}");  // named bits
    } else if (word == "OCTET") {
      Expect("STRING");
      t->cls = TypeClass::kOctetString;
    } else if (word == "VisibleString") {
      t->cls = TypeClass::kVisibleString;
    } else if (word == "UTCTime") {
      t->cls = TypeClass::kUtcTime;
    } else if (word == "IA5String") {
      t->cls = TypeClass::kIa5String;
    } else if (word == "CHOICE") {
      t->cls = TypeClass::kChoice;
      ParseComponents(*t, /*choice=*/true);
    } else if (word == "SEQUENCE") {
      if (Is("{")) {
        t->cls = TypeClass::kSequence;
        ParseComponents(*t, /*choice=*/false);
        return t;
      }
      t->cls = TypeClass::kSequenceOf;
      // "SEQUENCE (SIZE (1..4)) OF" and "SEQUENCE SIZE (1..4) OF" are both accepted and fill the
      // same size bounds.
      if (Is("(")) ParseConstraint(t->constraint);
      if (Is("SIZE")) ParseSizeBody(t->constraint);  // SEQUENCE SIZE (..) OF
      Expect("OF");
      // The recursive call also takes any constraint that follows the element type, so in
      // "SEQUENCE OF INTEGER (0..7)" the range belongs to the element and not to the list.
      t->element = ParseType();
      return t;
    } else {
      t->cls = TypeClass::kReference;
      t->reference = word;
    }
    while (Is("(")) ParseConstraint(t->constraint);
    return t;
  }

  // For "{a, b, ..., c}" this stores three names with enum_root_count 2 and sets extensible.
  // Explicit numbers in parentheses are dropped, so names stay in source order.
  void ParseEnumerated(AsnType& t) {
    Expect("{");
    bool after_marker = false;
    while (!Accept("}")) {
      if (Accept("...")) {
        t.extensible = after_marker = true;
      } else {
        t.enum_names.push_back(Ident());
        if (Is("(")) SkipBalanced("(", ")");
        if (!after_marker) ++t.enum_root_count;
      }
      Accept(",");
    }
  }

  // For "{a, ..., b, [[c, d]]}" a is a root component and b an addition. In a SEQUENCE, c and d
  // become one group component; in a CHOICE they are added singly.
  void ParseComponents(AsnType& t, bool choice) {
    Expect("{");
    bool after_marker = false;
    while (!Accept("}")) {
      if (Accept("...")) {
        if (after_marker) Fail("a second extension marker is not supported");
        t.extensible = after_marker = true;
      } else if (Accept("[[")) {
        if (Peek().kind == Token::kNumber) Next(), Expect(":");  // version number
        Component g;
        g.group = g.addition = true;
        g.type = std::make_shared<AsnType>();
        g.type->cls = TypeClass::kSequence;
        while (!Accept("]]")) {
          g.type->components.push_back(ParseComponent(choice));
          Accept(",");
        }
        // Alternatives of a CHOICE are selected one at a time, so the brackets add no structure
        // there and each member is marked as an addition of its own.
        if (choice) {
          for (auto& c : g.type->components) {
            c.addition = true;
            t.components.push_back(c);
          }
        } else {
          t.components.push_back(std::move(g));
        }
      } else {
        Component c = ParseComponent(choice);
        c.addition = after_marker;
        t.components.push_back(std::move(c));
      }
      Accept(",");
    }
  }

  Component ParseComponent(bool choice) {
    Component c;
    c.name = Ident();
    c.type = ParseType();
    // CHOICE alternatives carry no OPTIONAL or DEFAULT, so they keep kMandatory.
    if (choice) return c;
    if (Accept("OPTIONAL")) {
      c.presence = Component::kOptional;
    } else if (Accept("DEFAULT")) {
      c.presence = Component::kDefault;
      if (Is("{")) {
        SkipBalanced("{", "}");
        // The content of a braced default is not kept; "{}" only records that there was one.
        c.default_value = "{}";
      } else if (Is("-")) {
        c.default_value = std::to_string(SignedNumber());
      } else {
        c.default_value = Next().text;
      }
    }
    return c;
  }

  // One parenthesised constraint: a value range, a SIZE, CONTAINING, or alternatives of them
  // joined by "|" (the union's bounds are taken as the outermost of its parts).
  void ParseConstraint(Constraint& c) {
    Expect("(");
    if (Accept("CONTAINING")) {
      c.containing = Ident();
      Expect(")");
      return;
    }
    // Each part writes into the same Constraint: "(0..7, ...)" gives lower 0, upper 7 and
    // range_extensible, and a single value "(5)" sets both bounds to 5.
    for (;;) {
      if (Is("SIZE")) {
        ParseSizeBody(c);
      } else if (Accept("...")) {
        c.range_extensible = true;
      } else if (Is("(")) {
        ParseConstraint(c);
      } else {
        c.lower = ParseBound();
        c.upper = Accept("..") ? ParseBound() : c.lower;
      }
      if (!Accept(",") && !Accept("|")) break;
    }
    Expect(")");
  }

  // "SIZE (1..32, ...)" gives bounds 1 and 32 with size_extensible set; "SIZE (8)" sets both
  // bounds to 8.
  void ParseSizeBody(Constraint& c) {
    Expect("SIZE");
    Expect("(");
    for (;;) {
      if (Accept("...")) {
        c.size_extensible = true;
      } else {
        c.size_lower = ParseBound();
        c.size_upper = Accept("..") ? ParseBound() : c.size_lower;
      }
      if (!Accept(",")) break;
    }
    Expect(")");
  }

  std::vector<Token> t_;
  std::size_t pos_ = 0;
};

}  // namespace

ParseResult ParseModule(const std::string& text) {
  ParseResult r;
  try {
    Parser p(Tokenise(text));
    // The module is assigned only once the whole body has parsed, so a ParseError leaves it empty
    // and no partial module gets out.
    r.module = p.ParseModuleBody();
  } catch (const ParseError& e) {
    r.error = e.what();
  }
  return r;
}

// Builds the result in a separate list and replaces the text only after the last hunk has matched,
// so a failure leaves it unchanged. On success every line ends in a newline, even if the last one
// had none.
bool ApplyUnifiedDiff(std::string& text, const std::string& diff, std::string& error) {
  std::vector<std::string> lines;
  {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  std::vector<std::string> out;
  std::size_t next = 0;  // next unconsumed source line
  std::istringstream d(diff);
  std::string l;
  bool in_hunk = false;
  while (std::getline(d, l)) {
    if (l.rfind("@@", 0) == 0) {
      // In "@@ -12,7 +12,8 @@" this reads 12, the one-based first source line, and stops at the
      // comma. The line counts are not used.
      std::size_t start = std::stoul(l.substr(l.find('-') + 1));
      // Hunks must move forward through the source. A start one past the last line is allowed,
      // which lets a hunk append at the end.
      if (start == 0 || start - 1 < next || start - 1 > lines.size()) {
        error = "hunk out of order: " + l;
        return false;
      }
      while (next < start - 1) out.push_back(lines[next++]);
      in_hunk = true;
      continue;
    }
    // Lines before the first hunk, such as the "---" and "+++" headers, are skipped. An empty line
    // inside a hunk is treated as an empty context line that lost its leading space.
    if (!in_hunk || l.empty()) {
      if (in_hunk && l.empty())
        l.push_back(' ');
      else
        continue;
    }
    char op = l[0];
    std::string body = l.substr(1);
    if (op == '+') {
      out.push_back(body);
    } else if (op == '-' || op == ' ') {
      if (next >= lines.size() || lines[next] != body) {
        error = "hunk does not match at line " + std::to_string(next + 1);
        return false;
      }
      if (op == ' ') out.push_back(body);
      ++next;
    }
  }
  while (next < lines.size()) out.push_back(lines[next++]);
  text.clear();
  for (auto& o : out) text += o + "\n";
  return true;
}

}  // namespace sigunpack::gen
