// What the front-ends make of Flashcore's codes and of image file names: the texts of download
// statuses and of merge and split results, the image kind of a file name, and the rule for
// merge and split codes.
#pragma once

#include <string>
#include <string_view>

namespace qn {

inline constexpr int kKindR14 = 1;  // .mimgx
inline constexpr int kKindR13 = 2;  // .mimg

// Status of a download (status callback, StartDown result); "" for a code without a text.
std::string_view DownloadStatusText(int code);
// Status codes that end a download successfully.
bool IsDownloadSuccess(int code);
// A status that ends the download (anything but running and no change).
bool IsDownloadEnd(int code);
// Merge results 1 to 9 and split results 0 to 8; "" for other codes.
std::string_view MergeResultText(int code);
std::string_view SplitResultText(int code);

// The text every front-end shows when the library is not available.
inline constexpr const char* kFlashcoreMissingText =
    "Flashcore not available: no usable libflashcore.so in the program folder";

// The text of a failed operation: the not-available text for kFlashcoreMissing, else `known`
// (the library's text for the code) when there is one, else `what` and the code.
std::string OperationFailureText(int code, std::string_view known, std::string_view what);

// Kind of an image file name: r14 when it contains ".mimgx" in any letter case, else r13.
int ImageKindOf(std::string_view path);
// Kind of a merge output: r14 for ".mimgx", r13 for ".mimg", 0 for neither (any letter case).
int MergeOutputKind(std::string_view path);
// The output name after a save dialog with filter 1 (r14) or 2 (r13): ".mimgx" or ".mimg" is
// appended unless the name already contains "mimgx" or "mimg" (any letter case).
std::string WithImageExtension(std::string path, int filter_index);

// A merge or split code reaches Flashcore in a 33-byte buffer: at most 32 printable ASCII (space
// included) characters. True for an acceptable code (the empty code too).
bool IsImageCodeText(std::string_view code);

}  // namespace qn
