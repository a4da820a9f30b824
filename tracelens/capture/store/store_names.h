// Names of capture folders and store files, from the local time.
//   store folder   <root>/QnTracelens/ ("QnTracelens" is not added twice)
//   capture folder <store folder><capture name>_MMDDhhmmss
//   store file     <capture folder>qnlYYYYMMDDhhmmss.qnl
// Invariants: the store files of one capture folder sort by name in the order they were made.
// The kept-file limit deletes the oldest files, so a name freed by it is never given out
// again: each new name is later than the last one handed out for that folder. A store name
// is taken only when no name of its stem (an archive's work folder, an archive, a store) is
// taken (capture_names.h), and it is taken by making the file.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>

#include "tracelens/capture/archive/capture_names.h"

namespace qn {

inline constexpr std::string_view kStoreFolderName = "QnTracelens";
inline constexpr std::string_view kStorePrefix = "qnl";

// `root` + "QnTracelens" (unless `root` holds it already) + "/".
std::string StoreFolderPath(std::string root);

// prefix + year (4 digits), month, day, hour, minute, second (2 digits each) + ".qnl".
std::string NewStoreName(std::string_view prefix, std::time_t when);

// Takes the name of the next store file in `folder` (ending in '/') by making it, empty:
// NewStoreName(kStorePrefix, t) for the first t from `now` on that is at least one second
// after the last time taken for `folder` in this process, gives a name past the last one
// taken, and whose stem is free. Empty, with the system's reason in `ec`, when the file
// cannot be made. Safe to call from any thread.
std::string TakeNextStoreName(const std::string& folder, std::time_t now, std::error_code& ec);

// The longest capture name kept in a folder name, in bytes.
inline constexpr std::size_t kMaxCaptureName = 128;

// The capture name made one safe folder-name component: '/', '\\' and control characters
// become '_', a leading '.' becomes '_', and it is cut to kMaxCaptureName bytes (between UTF-8
// characters).
std::string CleanCaptureName(std::string_view capture_name);

// The cleaned capture name + "_" + month, day, hour, minute, second (2 digits each).
std::string CaptureFolderName(std::string_view capture_name, std::time_t when);

// True when `folder_name` is a CaptureFolderName of `capture_name` (at any time).
bool IsCaptureFolderOf(std::string_view folder_name, std::string_view capture_name);

}  // namespace qn
