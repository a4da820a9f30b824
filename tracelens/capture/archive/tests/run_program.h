// Running an outside program (zip, unzip) with fixed arguments, without a shell.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qn {

// Runs argv[0] (an absolute path) in `cwd` and waits; returns its exit code, -1 when it could
// not be started or did not exit normally. Output goes to the caller's stdout and stderr.
int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& cwd);

}  // namespace qn
