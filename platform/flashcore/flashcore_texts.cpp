/*
 * Turns result codes into texts and file names into image kinds. The code functions share one
 * table search, in which an empty view means "no text"; OperationFailureText builds on that by
 * falling back to the bare number. The name functions share a search that ignores letter case and
 * looks anywhere in the path, not just at its end.
 */
#include "platform/flashcore/flashcore_texts.h"

#include <algorithm>
#include <cctype>

#include "platform/flashcore/flashcore_library.h"

namespace qn {
namespace {

struct CodeText {
  int code;
  std::string_view text;
};

// Codes 4, 5 and 7 have no row: two of them do not end a download, and 5 is a success without a
// text.
constexpr CodeText kDownloadStatus[] = {
    {0, "OK"},
    {1, "Download File Error"},
    {2, "Open Port Error"},
    {3, "Download Error"},
    {6, "Download Error"},
    {8, "NO qnDownLoadCfg.ini"},
    {11, "Format Error"},
    {12, "Check No Board"},
};

// Unlike the split table, this one has no row for 0, so a successful merge gives an empty text.
constexpr CodeText kMergeResults[] = {
    {1, "Destination File Create Fail"},
    {2, "Source Folder Open Fail"},
    {3, "Parameter Error"},
    {4, "Password Error"},
    {5, "Miss File"},
    {6, "QN File Error"},
    {7, "Timeout"},
    {8, "Image Format Error"},
    {9, "Image File Is Empty"},
};

constexpr CodeText kSplitResults[] = {
    {0, "Split File Success"}, {1, "Source File Open Fail"}, {2, "Destination Folder Open Fail"},
    {3, "Parameter Error"},    {4, "Password Error"},        {5, "SHA Error"},
    {6, "Split Format Error"}, {7, "No Writing Permission"}, {8, "No Reading Permission"},
};

template <std::size_t N>
std::string_view Lookup(const CodeText (&table)[N], int code) {
  for (const CodeText& row : table) {
    if (row.code == code) return row.text;
  }
  return {};
}

// The casts matter: std::tolower is undefined for a negative char, which bytes of UTF-8 names can
// be.
bool ContainsNoCase(std::string_view text, std::string_view part) {
  return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         }) != text.end();
}

constexpr std::size_t kMaxCodeLength = 32;

}  // namespace

std::string_view DownloadStatusText(int code) { return Lookup(kDownloadStatus, code); }
bool IsDownloadSuccess(int code) { return code == 0 || code == 5; }
bool IsDownloadEnd(int code) { return code != 4 && code != 7; }
std::string_view MergeResultText(int code) { return Lookup(kMergeResults, code); }
std::string_view SplitResultText(int code) { return Lookup(kSplitResults, code); }

// The missing code is tested first, so it wins over any `known` text. With `known` empty, `what`
// "Merge" and code 12 give "Merge 12".
std::string OperationFailureText(int code, std::string_view known, std::string_view what) {
  if (code == kFlashcoreMissing) return kFlashcoreMissingText;
  if (!known.empty()) return std::string(known);
  return std::string(what) + " " + std::to_string(code);
}

int ImageKindOf(std::string_view path) {
  return ContainsNoCase(path, ".mimgx") ? kKindR14 : kKindR13;
}

int MergeOutputKind(std::string_view path) {
  // The longer name must be tested first, since ".mimgx" also contains ".mimg".
  if (ContainsNoCase(path, ".mimgx")) return kKindR14;
  if (ContainsNoCase(path, ".mimg")) return kKindR13;
  return 0;
}

// The search leaves out the dot, so "mimg" anywhere in the path, a folder name included, stops the
// appending for filter 2. Any other filter index returns the path unchanged.
std::string WithImageExtension(std::string path, int filter_index) {
  if (filter_index == kKindR14 && !ContainsNoCase(path, "mimgx")) path += ".mimgx";
  if (filter_index == kKindR13 && !ContainsNoCase(path, "mimg")) path += ".mimg";
  return path;
}

bool IsImageCodeText(std::string_view code) {
  // Counts bytes, not characters. Bytes of non-ASCII UTF-8 text fail the range test whether char
  // is signed or not: they are negative or above 0x7E.
  return code.size() <= kMaxCodeLength &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

}  // namespace qn
