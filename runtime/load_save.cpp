/*
 * Flattens a JSON table into text records and rebuilds it from them. Save passes the table through
 * encode to the file; Load reads the text and hands it to decode, which cuts it with split and
 * stores each record through put. Nothing is escaped, so keys and values must not contain "~", ":"
 * or "<=>". Types are not written either: typed_value infers them from the text.
 */
#include "runtime/load_save.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"
#include "runtime/utils.h"

namespace runtime {

// Example: "~a~~b~" cut at "~" gives "a", "" and "b".
std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  // An empty separator would match at every position without moving pos on, so the loop below
  // would never end.
  if (separator.empty()) {
    if (!text.empty()) pieces.emplace_back(text);
    return pieces;
  }
  size_t pos = 0;
  while (true) {
    size_t at = text.find(separator, pos);
    if (at == std::string_view::npos) break;
    if (!(at == 0 && pos == 0)) pieces.emplace_back(text.substr(pos, at - pos));
    pos = at + separator.size();
  }
  if (pos < text.size()) pieces.emplace_back(text.substr(pos));
  return pieces;
}

namespace load_save {
namespace {

// A decimal number read whole, as the file's writer formats them; anything else stays a text.
std::optional<double> as_number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  // This filter rejects forms that strtod would accept, such as "inf", "nan", "0x10" or leading
  // blanks.
  for (char c : s)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
          c == 'e' || c == 'E'))
      return std::nullopt;
  errno = 0;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it can't use, so "1-2" ends early and stays a text. Values
  // out of range are refused through errno.
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

json typed_value(const std::string& s) {
  if (s == "true") return true;
  if (s == "false") return false;
  if (auto d = as_number(s)) {
    // Below 9.0e15 a double holds whole numbers exactly, so the cast loses nothing; "3.0" comes
    // back as the integer 3.
    if (std::floor(*d) == *d && std::fabs(*d) < 9.0e15) return static_cast<long long>(*d);
    return *d;
  }
  return s;
}

// Number keys keep the text of the number they read as ("1", "2.5").
std::string key_text(const std::string& s) {
  if (auto d = as_number(s)) return utils::text_form(typed_value(s));
  return s;
}

void put(json& t, const std::string& piece) {
  size_t at = piece.find("<=>");
  if (at == std::string::npos) return;
  // Nothing after the marker gives no pieces, and the value becomes an empty text.
  auto rest = split(std::string_view(piece).substr(at + 3), "<=>");
  t[key_text(piece.substr(0, at))] = typed_value(rest.empty() ? std::string() : rest[0]);
}

}  // namespace

// {"a": {"x": 1}, "b": 2} becomes "a:x<=>1~b<=>2~". An empty nested table writes no record and so
// is absent after decode.
std::string encode(const json& table) {
  std::string out;
  if (!table.is_object()) return out;
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it.value().is_object()) {
      for (auto f = it.value().begin(); f != it.value().end(); ++f)
        out += it.key() + ":" + f.key() + "<=>" + utils::text_form(f.value()) + "~";
    } else {
      out += it.key() + "<=>" + utils::text_form(it.value()) + "~";
    }
  }
  return out;
}

json decode(std::string_view text) {
  json t = json::object();
  for (const auto& piece : split(text, "~")) {
    if (piece.empty()) continue;
    if (piece.find(':') != std::string::npos) {
      auto parts = split(piece, ":");
      if (parts.size() < 2) continue;
      const std::string group = key_text(parts[0]);
      // A group replaces a plain value of the same name: "a<=>1~a:x<=>2~" ends as {"a": {"x": 2}}.
      if (!t.contains(group) || !t[group].is_object()) t[group] = json::object();
      put(t[group], parts[1]);
    } else {
      put(t, piece);
    }
  }
  return t;
}

void Save(const json& table, std::string_view filename) {
  auto p = engine::files::path_in(engine::files::Base::Documents, filename);
  if (!p) return;
  engine::files::write_file(*p, encode(table));
}

std::optional<json> Load(std::string_view filename, engine::files::Base base) {
  auto p = engine::files::path_in(base, filename);
  std::optional<std::string> text;
  if (p) text = engine::files::read_file(*p);
  if (!text) {
    engine::log_line("No data to load yet.");
    return std::nullopt;
  }
  return decode(*text);
}

}  // namespace load_save
}  // namespace runtime
