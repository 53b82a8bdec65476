// The utilities' small conveniences and the developers' animation splitter.
#include <ctime>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace runtime::utils {

// Gathers small helpers that keep no state of their own: time texts, point list conversion,
// Base64, list lookup and the splitting of animation documents. The two point converters mirror
// each other, as do the two Base64 functions, so a change to one side needs its match. The
// splitter loads a document, hands it over by move, and writes its parts through saveTable. Times
// are split into hours, minutes and seconds with the hours left unbounded, so 3725 gives
// "1:02:05".
std::string formatTime(long long seconds) {
  long long h = seconds / 3600, m = (seconds % 3600) / 60, s = seconds % 60;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", h, m, s);
  return buf;
}

// Seconds the local clock is ahead of UTC, positive to the east. The UTC fields are read back as
// if they were local time: at UTC+2, 10:00 is taken for 08:00 UTC and the difference is 7200.
long long get_timezone() {
  std::time_t now = static_cast<std::time_t>(epoch_now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  // Lets the C library decide whether daylight saving applies at that time.
  utc.tm_isdst = -1;
  return static_cast<long long>(now - std::mktime(&utc));
}

json polygon2outline(const json& points) {
  json flat = json::array();
  if (!points.is_array()) return flat;
  for (auto& p : points) {
    // A missing coordinate becomes null rather than being left out, which would shift all later
    // pairs. Each point must be an object, as value() throws on other types.
    flat.push_back(p.value("x", json()));
    flat.push_back(p.value("y", json()));
  }
  return flat;
}

json outline2polygon(const json& flat) {
  json points = json::array();
  if (!flat.is_array()) return points;
  for (size_t i = 0; i < flat.size(); i += 2) {
    json p = {{"x", flat[i]}};
    // With an odd count the last point has no y: 1, 2, 3 gives {x: 1, y: 2} and {x: 3}.
    if (i + 1 < flat.size()) p["y"] = flat[i + 1];
    points.push_back(p);
  }
  return points;
}

namespace {
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
int b64_index(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

// Pieces of 384 bytes (a multiple of 3) encode to exactly the Base64 of the whole text, so the
// text is encoded in one pass.
std::string base64_encode(std::string_view text) {
  std::string out;
  out.reserve((text.size() + 2) / 3 * 4);
  for (size_t i = 0; i < text.size(); i += 3) {
    // The unsigned cast keeps bytes from 0x80 up from being sign-extended over the other bits. A
    // short last group is padded: "M" becomes "TQ==".
    unsigned n = static_cast<unsigned char>(text[i]) << 16;
    if (i + 1 < text.size()) n |= static_cast<unsigned char>(text[i + 1]) << 8;
    if (i + 2 < text.size()) n |= static_cast<unsigned char>(text[i + 2]);
    out += kB64[(n >> 18) & 63];
    out += kB64[(n >> 12) & 63];
    out += i + 1 < text.size() ? kB64[(n >> 6) & 63] : '=';
    out += i + 2 < text.size() ? kB64[n & 63] : '=';
  }
  return out;
}

std::string base64_decode(std::string_view text) {
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = b64_index(c);
    if (v < 0) continue;  // padding and line breaks carry no bits
    // Old bits are never cleared; they drop off the top or are masked out below. For "TQ==" the
    // values 19 and 16 make 1232, and shifted right by 4 that is 77, "M"; the 4 bits left over are
    // dropped.
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

bool in_array(const json& value, const json& list) {
  // Null is never found, even in a list that contains null.
  if (value.is_null() || !list.is_array()) return false;
  for (auto& e : list)
    if (e == value) return true;
  return false;
}

std::string get_sfx_suffix() {
  return setting<std::string>("targetPlatform", "") == "itunes" ? ".caf" : ".ogg";
}

bool testNetworkConnection() { return true; }

// Takes its own copy because the animations are emptied at the end for the skeleton file, which
// must happen after they have been split off.
void export_animations(json doc, const std::string& skeleton_file, const std::string& given) {
  if (!doc.is_object()) return;
  const std::string prefix = given.empty() ? "anim_" : given;
  if (doc.contains("animations") && doc["animations"].is_object()) {
    json names = json::array(), events = json::array();
    for (auto it = doc["animations"].begin(); it != doc["animations"].end(); ++it) {
      // With the default prefix an animation "run" goes to "anim_run.json".
      const std::string file = prefix + it.key() + ".json";
      // An animation's name becomes a file name, so it must stay a plain name in the folder.
      if (!engine::files::is_safe_name(file) || !saveTable(it.value(), file)) {
        engine::log_line("EXPORTING ANIMATION FAILED: " + file);
        // A skipped animation is also missing from both lists, so they name only files that were
        // written.
        continue;
      }
      engine::log_line("EXPORTING ANIMATION: " + file);
      names.push_back(it.key());
      // An entry that is not a record names no event and is passed over.
      if (it.value().contains("events") && it.value()["events"].is_array())
        for (auto& e : it.value()["events"])
          if (e.is_object())
            events.push_back({{"animation", it.key()}, {"event", e.value("name", json())}});
    }
    saveTable(names, "_" + prefix + "animation_list.json");
    saveTable(events, "_" + prefix + "animation_events.json");
  }
  if (!skeleton_file.empty()) {
    doc["animations"] = json::object();
    saveTable(doc, skeleton_file);
  }
}

void skeleton_export_animations(const std::string& source, const std::string& skeleton_file,
                                const std::string& prefix) {
  if (source.empty()) return;
  auto doc = loadTable(source, Base::Resource);
  if (!doc) return;
  export_animations(std::move(*doc), skeleton_file, prefix);
}

}  // namespace runtime::utils
