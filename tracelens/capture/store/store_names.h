// Names of capture folders and store files, from the local time.
//   store folder   <root>/QnTracelens/ ("QnTracelens" is not added twice)
//   capture folder <store folder><capture name>_MMDDhhmmss
//   store file     <capture folder>qnlYYYYMMDDhhmmss.qnl
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace qn {

inline constexpr std::string_view kStoreFolderName = "QnTracelens";
inline constexpr std::string_view kStorePrefix = "qnl";
inline constexpr std::string_view kStoreExtension = ".qnl";

// `root` + "QnTracelens" (unless `root` holds it already) + "/".
std::string StoreFolderPath(std::string root);

// prefix + year (4 digits), month, day, hour, minute, second (2 digits each) + ".qnl".
std::string NewStoreName(std::string_view prefix, std::time_t when);

// capture name + "_" + month, day, hour, minute, second (2 digits each).
std::string CaptureFolderName(std::string_view capture_name, std::time_t when);

}  // namespace qn
