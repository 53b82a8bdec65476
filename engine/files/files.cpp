/*
 * Resolves the app's folders and reads, writes and tidies whole files in them, reporting failure
 * through return values. A folder comes from its override first, then from the environment or a
 * default, and is worked out anew at each call. Writes go to a hidden neighbour file that is
 * renamed over the target, and the start-up sweep recognises leftovers by those same name
 * patterns, so the naming functions and the sweep must change together.
 */
#include "engine/files/files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace engine::files {
namespace {
// A static inside a function is built at first use, so an override can be set during the start-up
// of other globals.
fs::path& doc_override() {
  static fs::path p;
  return p;
}
fs::path& res_override() {
  static fs::path p;
  return p;
}
fs::path& tmp_override() {
  static fs::path p;
  return p;
}
constexpr const char* kAppFolder = "mivoka_market";
}  // namespace

fs::path documents_dir() {
  if (!doc_override().empty()) return doc_override();
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / kAppFolder;
  if (const char* h = std::getenv("HOME"); h && *h)
    return fs::path(h) / ".local" / "share" / kAppFolder;
  return fs::temp_directory_path() / kAppFolder / "documents";
}

fs::path resource_dir() {
  if (!res_override().empty()) return res_override();
  if (const char* r = std::getenv("MIVOKA_RESOURCE_DIR"); r && *r) return r;
#ifdef MIVOKA_RESOURCE_DIR
  return MIVOKA_RESOURCE_DIR;
#else
  return "assets";
#endif
}

fs::path temp_dir() {
  if (!tmp_override().empty()) return tmp_override();
  return fs::temp_directory_path() / kAppFolder;
}

namespace {
uint64_t g_lookups = 0;
// Starts at 1 and grows, so a caller that remembers 0 finds its first comparison out of date.
uint64_t g_folders_revision = 1;
}  // namespace

void set_documents_dir(const fs::path& p) {
  doc_override() = p;
  ++g_folders_revision;
}
void set_resource_dir(const fs::path& p) {
  res_override() = p;
  ++g_folders_revision;
}
void set_temp_dir(const fs::path& p) { tmp_override() = p; }
uint64_t folders_revision() { return g_folders_revision; }
uint64_t lookup_count() { return g_lookups; }

bool is_safe_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

bool is_safe_relative_path(std::string_view rel) {
  if (rel.empty() || rel.front() == '/') return false;
  size_t start = 0;
  // The <= lets the empty piece after a final slash be tested: for "a/" the second round starts at
  // 2, the size, and is refused. "a//b" fails on its empty middle piece.
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string_view::npos) end = rel.size();
    if (!is_safe_name(rel.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

std::optional<fs::path> path_in(Base base, std::string_view rel) {
  // The check must come before the joins below: joining an absolute path would replace the folder,
  // and ".." would climb out of it.
  if (!is_safe_relative_path(rel)) return std::nullopt;
  switch (base) {
    case Base::Documents:
      return documents_dir() / rel;
    case Base::Resource:
      return resource_dir() / rel;
    case Base::Temporary:
      return temp_dir() / rel;
  }
  return std::nullopt;
}

bool exists(const fs::path& p) {
  ++g_lookups;
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

std::optional<std::string> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end of the file does not set bad(), so this catches a read error midway and keeps
  // partial data from being returned.
  if (in.bad()) return std::nullopt;
  return data;
}

fs::path temporary_for(const fs::path& p) {
  // It stays in the target's own folder so that the rename does not cross file systems.
  return p.parent_path() / ("." + p.filename().string() + ".tmp");
}

fs::path download_temporary_for(const fs::path& p, uint64_t id) {
  return p.parent_path() / ("." + p.filename().string() + ".download-" + std::to_string(id));
}

bool write_file(const fs::path& p, std::string_view data) {
  std::error_code ec;
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  const fs::path tmp = temporary_for(p);
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // The call stands before "&& ok" here and below so that it runs even after a failure; otherwise
  // a short write would leave f open.
  ok = std::fflush(f) == 0 && ok;
  // The data must reach the disk before the rename, or a power cut could leave the new name on an
  // incomplete file.
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) {
    fs::rename(tmp, p, ec);
    ok = !ec;
  }
  if (!ok) fs::remove(tmp, ec);
  return ok;
}

namespace {
bool all_digits(std::string_view s, size_t min_len, size_t max_len) {
  if (s.size() < min_len || s.size() > max_len) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The names write_file and downloads use for their temporaries, and the "<name>.tmpNNNNNN" of
// earlier versions of write_file.
bool is_stale_temporary(std::string_view name) {
  if (name.size() > 5 && name.front() == '.' && name.ends_with(".tmp")) return true;
  if (name.size() > 1 && name.front() == '.') {
    auto d = name.rfind(".download-");
    // d > 1 asks for a name between the dot and the marker, as in ".a.download-17" where d is 2.
    // An id of 64 bits has at most 20 digits.
    if (d != std::string_view::npos && d > 1 &&
        all_digits(name.substr(d + std::strlen(".download-")), 1, 20))
      return true;
  }
  auto t = name.rfind(".tmp");
  // For "save.json.tmp123456" t is 9, and the six characters from 13 on are digits, so it matches;
  // "notes.tmp" has no digits and stays.
  return t != std::string_view::npos && t > 0 && all_digits(name.substr(t + 4), 1, 6);
}
}  // namespace

size_t clear_stale_temporaries(const fs::path& dir) {
  std::error_code ec;
  size_t removed = 0;
  // A missing folder sets ec, so the loop does not run and the result is 0.
  fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const auto& entry = *it;
    std::error_code e2;
    // is_regular_file follows links, so links are asked about separately and left alone.
    if (!entry.is_regular_file(e2) || entry.is_symlink(e2)) continue;
    if (!is_stale_temporary(entry.path().filename().string())) continue;
    if (fs::remove(entry.path(), e2)) ++removed;
  }
  return removed;
}

bool remove_file(const fs::path& p) {
  std::error_code ec;
  // False also when nothing was there; an empty folder is removed like a file.
  return fs::remove(p, ec);
}

bool make_dir(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  // Asked afresh because create_directories returns false for a folder that already existed.
  return fs::is_directory(p, ec);
}

bool rename_file(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

std::optional<json> read_json(const fs::path& p) {
  auto data = read_file(p);
  if (!data) return std::nullopt;
  // The false turns exceptions off; bad text gives a discarded value instead.
  json j = json::parse(*data, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

bool write_json(const fs::path& p, const json& value) {
  std::string s;
  try {
    // Invalid UTF-8 in a string is written as the replacement character instead of making dump
    // throw.
    s = value.dump(-1, ' ', false, json::error_handler_t::replace);
  } catch (...) {
    return false;
  }
  return write_file(p, s);
}

}  // namespace engine::files
