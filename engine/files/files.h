#pragma once
// The app's folders and whole-file access: documents (state files), resources (assets), temporary.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::files {

namespace fs = std::filesystem;
using json = nlohmann::json;

enum class Base { Documents, Resource, Temporary };

// The documents folder: the override when set, else $XDG_DATA_HOME/<app> or ~/.local/share/<app>.
fs::path documents_dir();
// The resource folder (the project's assets/ unless overridden).
fs::path resource_dir();
// The temporary folder of the app.
fs::path temp_dir();
// Overrides (tests, the command line); an empty path restores the default.
void set_documents_dir(const fs::path& p);
void set_resource_dir(const fs::path& p);
void set_temp_dir(const fs::path& p);

// True when name is a plain file name: not empty, not absolute, no separator, not "." or "..".
// Every name that comes from outside (a server, a stored file) passes this before use.
bool is_safe_name(std::string_view name);
// True when rel is a relative path of safe names (for the app's own asset paths like
// "images/interface/button.png").
bool is_safe_relative_path(std::string_view rel);

// The path of a file in a folder; nothing when the relative path is not safe.
std::optional<fs::path> path_in(Base base, std::string_view rel);

// True when p is a regular file (never throws, whatever the path holds).
bool exists(const fs::path& p);
// The number of file lookups made through exists() so far (tests count them).
uint64_t lookup_count();
// Grows whenever a folder override changes: what was found or missing may differ since.
uint64_t folders_revision();
// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_file(const fs::path& p);
// Writes the whole file atomically (temporary file, flush, rename). On failure returns false and
// leaves any old file as it was. The temporary file has one fixed name per file, so a write cut
// short leaves at most one, which the next write replaces.
bool write_file(const fs::path& p, std::string_view data);
// The temporary name write_file uses for p: ".<name>.tmp" beside it.
fs::path temporary_for(const fs::path& p);
// The temporary name of a download into p: ".<name>.download-<id>" beside it.
fs::path download_temporary_for(const fs::path& p, uint64_t id);
// Removes what writes and downloads cut short by the end of the process left in a folder and its
// subfolders (run at start-up, before anything writes); gives the number removed.
size_t clear_stale_temporaries(const fs::path& dir);
bool remove_file(const fs::path& p);
// Makes a folder and its parents; true when it exists afterwards.
bool make_dir(const fs::path& p);
// Renames atomically within one file system.
bool rename_file(const fs::path& from, const fs::path& to);

// The decoded JSON of a file; nothing when missing or undecodable (never throws).
std::optional<json> read_json(const fs::path& p);
// Writes JSON whole and atomically.
bool write_json(const fs::path& p, const json& value);

}  // namespace engine::files
