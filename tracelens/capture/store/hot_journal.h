// Hot journals: a writer killed inside a transaction leaves "<store>-journal" beside its
// store, holding the pages the transaction changed. Until SQLite rolls it back, which only a
// read-write open does, the store is not fit to read: a read-only open fails with "attempt to
// write a readonly database". The next capture's start rolls back every such journal in the
// capture folders no live program holds, before it mends anything else there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qn {

// Rolls back the hot journal of every store (".qnl") right in `folder`, which no live program
// may hold: the store keeps its committed rows and reads read-only again. A journal that is not
// hot (a read-only read works) is left as it is. One line per store rolled back, for the log.
std::vector<std::string> RollBackHotJournals(const std::filesystem::path& folder);

}  // namespace qn
