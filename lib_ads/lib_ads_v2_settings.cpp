// The ad settings document (which one is in force, its validity test, its download and refresh)
// and the bookkeeping file "lib_ads_data.json".
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/numbers.h"
#include "engine/files/files.h"
#include "lib_ads/lib_ads_settings.h"
#include "lib_ads/lib_ads_utils.h"
#include "lib_ads/lib_ads_v2.h"
#include "lib_ads/lib_ads_v2_walk.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

namespace files = engine::files;

// Decides which settings document is in force, fetches newer ones and keeps the small data table
// on disk. load_settings takes the cached file if validate_settings accepts it, and the built-in
// document otherwise. get_remote_settings sends a request built from the current version and the
// device, and on_remote_settings stores a valid answer in the cache and loads it from there. Both
// the download time and the values of set_data live in data, which save_ads_data writes whole.
const json& cfg() { return runtime::globals().mivoka_settings; }

using walk::key_of;

std::string store() { return runtime::setting<std::string>("targetPlatform", ""); }

std::optional<files::fs::path> doc_path(const char* name) {
  return files::path_in(files::Base::Documents, name);
}

// Text that does not parse gives an empty object, in which later lookups simply find nothing.
json builtin_settings() {
  json doc = json::parse(lib_ads_settings(), nullptr, false);
  return doc.is_discarded() ? json::object() : doc;
}

// A query value in its text form; an absent value is sent empty.
std::string query_value(const json& v) {
  return v.is_null() ? std::string() : host().url_encode(text_form(v));
}

}  // namespace

// ---- which document is in force ----------------------------------------------------------------

bool LibAdsV2::load_settings() {
  if (auto p = doc_path(kSettingsFile); p && files::exists(*p)) {
    if (auto cached = files::read_json(*p); cached && validate_settings(*cached)) {
      settings = std::move(*cached);
      return true;
    }
  }
  // The built-in document is taken without the validity test, so this method returns true on both
  // paths.
  settings = builtin_settings();
  return true;
}

// Besides testing the document, this rewrites its priorities in place, so the caller's copy
// changes. A single bad entry in the platform's list rejects the whole document.
bool LibAdsV2::validate_settings(json& doc) const {
  if (!doc.is_object()) return false;
  const json& app = key_of(cfg(), "more_games_app_id");
  const json& a = key_of(doc, "a");
  // The document must carry this app's id. The numbers 7 and 7.0 match, while the number 7 and the
  // text "7" do not.
  if (app.is_null() || a.is_null() || a != app) return false;
  if (a.is_number() != app.is_number() || (!a.is_number() && a.type() != app.type())) return false;
  auto s = doc.find("s");
  if (s == doc.end() || !s->is_object()) return false;
  auto list = s->find(store());
  if (list == s->end()) return false;
  // A record instead of a list holds no numbered entries: an empty waterfall.
  if (list->is_object()) return true;
  if (!list->is_array()) return false;
  for (auto& entry : *list) {
    if (!entry.is_object()) return false;
    for (const char* k : {"p", "pid", "pr", "ty"})
      if (!truthy(key_of(entry, k))) return false;
    // A whole priority is kept as an integer; one too large for that stays a number; an infinite
    // one ("1e999") has no numeric value.
    auto pr = to_number(entry["pr"]);
    // A priority given as the text "3" becomes the integer 3, and 2.5 stays 2.5.
    if (auto whole = pr ? engine::checked_int<int64_t>(*pr) : std::nullopt)
      entry["pr"] = *whole;
    else if (pr && std::isfinite(*pr))
      entry["pr"] = *pr;
    else
      entry.erase("pr");
  }
  return true;
}

json LibAdsV2::get_settings_version() {
  json version = 0;
  // A valid document has a value for this store, so the lookup below finds one. An empty list, a
  // record in its place or a first entry without "v" leaves the version at 0.
  if (validate_settings(settings)) {
    const json& list = settings["s"][store()];
    if (list.is_array() && !list.empty() && !key_of(list[0], "v").is_null()) version = list[0]["v"];
  }
  print("Settings version: " + text_form(version));
  return version;
}

// The remote-off flag wins over everything, debug included. Without a recorded download an update
// is due at once.
bool LibAdsV2::should_update_settings() {
  if (remote_settings_disabled) {
    print("get_remote_settings FORCE DISABLED !!!");
    return false;
  }
  auto last = to_number(key_of(data, "last_update"));
  if (!last || debug) return true;
  double uh = to_number(key_of(settings, "uh")).value_or(0);
  // A clock set back counts the same as one that went forward.
  double since = std::fabs(engine::engine().epoch_seconds() - *last);
  // With "uh" 6 the limit is 21600 seconds: 18000 since the last download is too early, 21600 is
  // due. Without "uh" the limit is 0 and an update is due on each call.
  return !(since < 3600 * uh);
}

// ---- the download -------------------------------------------------------------------------------

std::optional<std::string> LibAdsV2::settings_request_url() {
  const std::string st = store();
  const json& app = key_of(cfg(), "more_games_app_id");
  // The request makes no sense without a store and an app id, so the caller gets no address and
  // sends nothing.
  if (st.empty() || app.is_null()) return std::nullopt;
  json version = get_settings_version();
  DeviceInfo dev = host().device();
  std::string url = download_settings_url_.value_or(endpoints.settings);
  url += "?app=" + query_value(app);
  url += "&store=" + query_value(st);
  url += "&version=" + query_value(version);
  url += "&app_version=" + query_value(key_of(cfg(), "app_version"));
  url += "&app_version_string=" + query_value(dev.app_version_string);
  url += "&build=" + query_value(dev.build);
  if (dev.platform == "android") url += "&api=" + query_value(dev.android_api);
  const json& coppa = key_of(runtime::globals().session, "coppa");
  // Only a "coppa" whose text form is "false" sends as=1; anything else sends as=0.
  url += text_form(coppa) == "false" ? "&as=1" : "&as=0";
  if (truthy(key_of(cfg(), "admob_mediation")) || truthy(key_of(cfg(), "ironsource_mediation")))
    url += "&med=1";
  return url;
}

void LibAdsV2::get_remote_settings() {
  auto url = settings_request_url();
  if (!url) {
    print("get_remote_settings() - no store or app id, nothing sent");
    return;
  }
  print("get_remote_settings: " + *url);
  // The answer may arrive after the core is gone; the weak reference then lets it drop.
  auto w = weak();
  host().http_get(*url, kSettingsTimeout, [w](const HttpAnswer& answer) {
    if (auto c = w.lock()) c->on_remote_settings(answer);
  });
}

void LibAdsV2::on_remote_settings(const HttpAnswer& answer) {
  // A failed download leaves last_update alone, so the next check does not take it for a fresh
  // one. on_settings_updated runs on each path, so whatever waits for it goes on after a failure
  // too.
  if (answer.is_error) {
    print("Remote settings download error!");
    on_settings_updated();
    return;
  }
  // Recorded before the body is examined: an answer without a usable document also starts a new
  // waiting period, and settings stay as they were.
  data["last_update"] = static_cast<long long>(std::floor(engine::engine().epoch_seconds()));
  save_ads_data();
  json doc = json::parse(answer.body, nullptr, false);
  if (!doc.is_discarded() && validate_settings(doc)) {
    auto p = doc_path(kSettingsFile);
    if (p && files::write_json(*p, doc)) {
      load_settings();
    } else {
      // The cache could not be written: the download still counts, taken from memory as the
      // cache would have given it back.
      json copy = doc;
      // The second validation repeats what reading the cache would do. An entry whose infinite
      // priority was erased the first time now lacks "pr", so the document fails and the built-in
      // one is used.
      settings = validate_settings(copy) ? copy : builtin_settings();
    }
    print("Settings updated!");
  } else {
    print("No updated settings!");
  }
  on_settings_updated();
}

// ---- the bookkeeping file ---------------------------------------------------------------------

void LibAdsV2::load_data_file() {
  print("load_data_file()");
  auto p = doc_path(kDataFile);
  // Without a file data keeps its present value; a file that cannot be read as an object resets it
  // to an empty one.
  if (!p || !files::exists(*p)) return;
  auto d = files::read_json(*p);
  data = d && d->is_object() ? std::move(*d) : json::object();
  print("data file loaded");
}

void LibAdsV2::save_ads_data() {
  if (!data.is_object()) return;
  if (auto p = doc_path(kDataFile)) files::write_json(*p, data);
}

// Each call writes the whole table to disk. With a category the value goes one level down, as
// data[category][key].
void LibAdsV2::set_data(const std::string& key, const json& value, const std::string& category) {
  if (!data.is_object()) {
    print("set_data: missing data table");
    return;
  }
  if (category.empty()) {
    data[key] = value;
    dump("set: " + key, value);
  } else {
    // A value under the category name that is not an object is replaced by an empty table and
    // lost.
    if (!data.contains(category) || !data[category].is_object()) {
      data[category] = json::object();
      print("create category: " + category);
    }
    data[category][key] = value;
    dump("set: " + category + "." + key, value);
  }
  save_ads_data();
}

// Returns a copy. No value means the key or category is absent, while a stored null comes back as
// a null json.
std::optional<json> LibAdsV2::get_data(const std::string& key, const std::string& category) const {
  if (!data.is_object()) {
    print("get_data: missing data table");
    return std::nullopt;
  }
  const json* level = &data;
  if (!category.empty()) {
    auto c = data.find(category);
    if (c == data.end() || !c->is_object()) {
      print("no data for category: " + category);
      return std::nullopt;
    }
    level = &*c;
  }
  auto it = level->find(key);
  if (it == level->end()) return std::nullopt;
  return *it;
}

// These keys sit at the top level of data, where show_video keeps its view lists by hook name; it
// refuses these names so that a list cannot replace one of them.
bool LibAdsV2::is_fixed_data_key(const std::string& key) {
  return key == "last_update" || key == "last_suspend" || key == "ads_counter";
}

}  // namespace lib_ads
