// Names in a capture folder. A store file "qnl<stamp>.qnl" and an archive "qnl<stamp>[_n]"
// (its work folder, its ".qnz" and, after a kill, its store put back as ".qnl") share one stem:
// "qnl<stamp>" or "qnl<stamp>_n". A stem is taken by whoever made any of its three names
// first, so that a store never meets an archive's work folder of its own name and a store put
// back never lands on a live one.
//
// Taking a stem: make the one name (the store file with O_EXCL, the work folder with mkdir),
// then look for the other two; when one is there, undo the make and try the next stem. Two
// takers racing for a stem in this order never both keep it, in one process or in two.
//
// An archiver makes the stem's marker, the empty file ".qnl<stamp>[_n].qnpacking" (O_EXCL),
// before it makes the work folder, and removes it last, when the work folder is gone or kept on
// purpose. The marker's name names what the archive under way made: its work folder, the store
// in it and its partial archive ".qnpart-qnl<stamp>[_n]". A repair touches nothing of a stem
// without its marker. The marker is empty so that a full disk cannot keep it from being made.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace qn {

inline constexpr std::string_view kStoreExtension = ".qnl";
inline constexpr std::string_view kArchiveExtension = ".qnz";

// The three names of `stem` in `folder`: its folder, its store and its archive.
std::filesystem::path StemFolder(const std::filesystem::path& folder, std::string_view stem);
std::filesystem::path StemStore(const std::filesystem::path& folder, std::string_view stem);
std::filesystem::path StemArchive(const std::filesystem::path& folder, std::string_view stem);

// True when `folder` holds no file or folder under any of the names of `stem`, `except` the
// one (one of the three paths above) the caller made itself. An unreadable entry counts as
// taken.
bool StemFree(const std::filesystem::path& folder, std::string_view stem,
              const std::filesystem::path& except = {});

// Creates an empty file at `path` only when nothing is there (O_EXCL), with mode 0644 less the
// umask, as SQLite makes a database; false with the reason in `ec` otherwise.
bool CreateNewFile(const std::filesystem::path& path, std::error_code& ec);

// Creates the empty store file of `stem` (CreateNewFile) when every name of the stem is free;
// otherwise leaves nothing and returns false, with `ec` set when the file could not be made.
bool TakeStoreStem(const std::filesystem::path& folder, std::string_view stem, std::error_code& ec);
// The marker of an archive of `stem` under way in `folder`.
std::filesystem::path StemMarker(const std::filesystem::path& folder, std::string_view stem);
// The stem a marker's file name names; empty when `file_name` is no marker's.
std::string_view MarkedStem(std::string_view file_name);

// Makes the marker of `stem`, then its work folder, when the marker is new and every name of
// the stem is free; otherwise leaves neither and returns false.
bool TakeArchiveStem(const std::filesystem::path& folder, std::string_view stem);

// Renames `from` to `to` only when `to` does not exist (atomically); false with the reason in
// `ec` otherwise.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::error_code& ec);

}  // namespace qn
