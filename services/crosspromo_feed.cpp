/*
 * Fetches the promotion feed, filters and sorts it, stores it and downloads its pictures. The path
 * runs from init through download_creatives_data and its callback to the feed file, then through
 * download_images and the image chain. Only when the pictures of the stored feed are present is it
 * published in loaded_feed and the icon shown, so what is displayed does not wait on the network.
 * The timers, the request and the chain live in the shared State, which keeps a single one of each
 * active.
 */
#include "services/crosspromo_feed.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/engine.h"
#include "engine/display/stage.h"
#include "engine/files/files.h"
#include "engine/plugins/plugins.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "runtime/utils.h"

namespace services::lib_crosspromo_icon {

namespace {

using runtime::utils::print_debug;

std::string text_of(const json& v) { return runtime::utils::text_form(v); }

// The picture URL of an image record at this screen's resolution.
std::optional<std::string> url_of(const json& record) {
  // The two resolutions do not stand in for each other: an hd screen needs image_hd even if image
  // is given.
  if (!record.is_object()) return std::nullopt;
  const char* key = hd() ? "image_hd" : "image";
  auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool positive(const json& v) {
  auto n = number_of(v);
  return n && *n > 0;
}

// The installed apps' package ids from the native bridge (none without it).
std::set<std::string> installed_apps() {
  std::set<std::string> out;
  auto lib = engine::plugins::require(engine::plugins::kNativeLib);
  if (!lib || !lib.has("Packages")) return out;
  json list = lib.call("Packages", "get");
  if (!list.is_string()) return out;
  // The list is separated by semicolons and empty pieces are skipped, so "a;;b;" gives a and b.
  const std::string s = list.get<std::string>();
  size_t from = 0;
  while (from <= s.size()) {
    size_t at = s.find(';', from);
    if (at == std::string::npos) at = s.size();
    if (at > from) out.insert(s.substr(from, at - from));
    from = at + 1;
  }
  return out;
}

// Entries must have passed usable, as position is dereferenced unchecked. Equal positions keep the
// order of the feed.
void sort_by_position(std::vector<json>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const json& a, const json& b) {
    return *number_of(a["position"]) < *number_of(b["position"]);
  });
}

// The entries this screen can show, in the order given.
std::vector<json> usable(const std::vector<json>& entries) {
  std::vector<json> out;
  for (const auto& e : entries)
    if (entry_images(e)) out.push_back(e);
  return out;
}

// Drops the entries of the own app and, unless only_own, of the installed apps, walking from
// the last entry to the first as the debug lines tell.
std::vector<json> filter(std::vector<json> entries, const std::set<std::string>& installed,
                         bool only_own) {
  const std::string own = runtime::setting<std::string>("sku", "");
  // Walking backwards keeps the indices still to be visited valid after an erase. The test comes
  // before the decrement, so the unsigned index ends the loop at 0 instead of wrapping.
  for (size_t i = entries.size(); i-- > 0;) {
    const std::string sku = text_of(entries[i].value("app_sku", json()));
    if (sku == own) {
      print_debug(kTag, "Remove index " + std::to_string(i + 1) + " because sku matches current game");
      entries.erase(entries.begin() + static_cast<long>(i));
    } else if (!only_own && installed.count(sku)) {
      print_debug(kTag,
                  "Remove index " + std::to_string(i + 1) + " because sku matches installed game");
      entries.erase(entries.begin() + static_cast<long>(i));
    }
  }
  return entries;
}

bool present(const std::string& file) {
  auto p = engine::files::path_in(engine::files::Base::Documents, file);
  return p && engine::files::exists(*p);
}

// The pictures of the stored feed still missing, icon before creative, entry by entry.
std::vector<ImageJob> missing_images() {
  std::vector<ImageJob> out;
  const json feed = load_stored_feed();
  if (!feed.contains("assets_data")) return out;
  for (const auto& e : feed["assets_data"]) {
    auto im = entry_images(e);
    if (!im) continue;
    print_debug(kTag, "Download images " + text_of(e["position"]) + " " + text_of(e["app_sku"]));
    if (!present(im->icon.file)) {
      print_debug(kTag, "Download icon (" + text_of(e["app_sku"]) + "): " + im->icon.file);
      out.push_back(im->icon);
    }
    if (!present(im->creative.file)) {
      print_debug(kTag, "Download creative (" + text_of(e["app_sku"]) + "): " + im->creative.file);
      out.push_back(im->creative);
    }
  }
  return out;
}

// Built on first use. The chain asks missing_images for its work, and its end callback publishes
// the feed only when everything arrived; after a failure loaded_feed stays as it was.
ImageChain& chain() {
  auto& s = state();
  if (!s.chain)
    s.chain = std::make_unique<ImageChain>(missing_images, kImageDelay, [](bool complete) {
      if (!complete) {
        print_debug(kTag, "Download_image_listener - network error - download failed");
        return;
      }
      print_debug(kTag, "All images downloaded");
      state().loaded_feed = load_stored_feed();
      show_icon();
    });
  return *s.chain;
}

// One-sided: each key of loaded must be in fresh with the same value, while keys found only in
// fresh are ignored. Objects are compared key by key in the same way, one level down; {a:1}
// against {a:1, b:2} counts as equal.
bool records_equal(const json& loaded, const json& fresh) {
  for (const auto& [key, value] : loaded.items()) {
    if (!fresh.contains(key)) return false;
    const json& other = fresh[key];
    if (value.is_object()) {
      if (!other.is_object()) return false;
      for (const auto& [k, v] : value.items())
        if (!other.contains(k) || other[k] != v) return false;
    } else if (value != other) {
      return false;
    }
  }
  return true;
}

}  // namespace

State& state() { return engine::engine().service<State>(); }

void debug(const std::string& text) { print_debug(kTag, text); }

std::string orientation() {
  const auto& s = engine::screen();
  // A square screen counts as landscape.
  return s.actual_content_width < s.actual_content_height ? "portrait" : "landscape";
}

bool hd() { return runtime::utils::getSuffix().suffix == "-hd"; }

// Drops the last "-hd." marker, so "icon-hd.png" becomes "icon.png". The full name is used for
// downloading and for checking the file, the short one for display.
std::string shown_name(const std::string& file) {
  std::string out = file;
  auto at = out.rfind("-hd.");
  if (at != std::string::npos) out.replace(at, 4, ".");
  return out;
}

// Decides whether an entry can be shown on this screen; the answer depends on the present
// orientation and resolution. Code that dereferences position or the creative's size relies on
// this check having passed.
std::optional<EntryImages> entry_images(const json& e) {
  if (!e.is_object()) return std::nullopt;
  auto sku = e.find("app_sku");
  if (sku == e.end() || !sku->is_string() || sku->get<std::string>().empty()) return std::nullopt;
  if (!e.contains("position") || !number_of(e["position"])) return std::nullopt;
  auto icon = e.find("icon");
  if (icon == e.end() || !icon->is_object()) return std::nullopt;
  // The icon's size is optional, as icon_size has defaults, but a size that is given must be
  // positive. The creative's size below is mandatory because the page is built from it.
  for (const char* k : {"width", "height"})
    if (icon->contains(k) && !positive((*icon)[k])) return std::nullopt;
  auto creative = e.find("image_" + orientation());
  if (creative == e.end() || !creative->is_object()) return std::nullopt;
  for (const char* k : {"width", "height"})
    if (!creative->contains(k) || !positive((*creative)[k])) return std::nullopt;
  auto icon_url = url_of(*icon), creative_url = url_of(*creative);
  if (!icon_url || !creative_url) return std::nullopt;
  auto icon_name = image_name(*icon_url), creative_name = image_name(*creative_url);
  if (!icon_name || !creative_name) return std::nullopt;
  EntryImages im;
  im.icon = {*icon_url, kPictureFolder + *icon_name};
  im.creative = {*creative_url, kPictureFolder + *creative_name};
  im.icon_shown = shown_name(im.icon.file);
  im.creative_shown = shown_name(im.creative.file);
  return im;
}

double display_time(const json& entry) {
  // Values below 1 are treated like missing ones, so 0.5 gives the default.
  auto n = entry.is_object() && entry.contains("display_time") ? number_of(entry["display_time"])
                                                               : std::nullopt;
  return n && *n >= 1 ? *n : kDefaultDisplayTime;
}

// Each side falls back on its own: a record with only width 80 gives 80 by the default height.
std::pair<double, double> icon_size(const json& entry) {
  double w = kDefaultIconSize, h = kDefaultIconSize;
  if (entry.is_object() && entry.contains("icon") && entry["icon"].is_object()) {
    const json& r = entry["icon"];
    if (auto n = r.contains("width") ? number_of(r["width"]) : std::nullopt; n && *n > 0) w = *n;
    if (auto n = r.contains("height") ? number_of(r["height"]) : std::nullopt; n && *n > 0) h = *n;
  }
  return {w, h};
}

std::vector<json> entries_of(const json& feed) {
  if (!feed.is_object() || !feed.contains("assets_data")) return {};
  return numbered_list(feed["assets_data"]).items;
}

std::string feed_url() {
  std::string scheme = runtime::setting<std::string>("crosspromo_feed_scheme", "https://");
  // A scheme that is set but empty would leave the address without one, so it gets the default as
  // well.
  if (scheme.empty()) scheme = "https://";
  return scheme +
         runtime::setting<std::string>("crosspromo_host", runtime::settings::kCrosspromoHost) +
         kFeedPath +
         query({{"s", runtime::setting<std::string>("targetPlatform", "")}});
}

bool feed_file_ok() {
  auto doc = runtime::utils::loadTable(kFeedFile);
  return doc && doc->is_object();
}

// Gives an empty object when the file is missing or not an object. Filtering and sorting happen on
// every read because which entries are usable depends on the current screen, not on the one at the
// time of saving.
json load_stored_feed() {
  auto doc = runtime::utils::loadTable(kFeedFile);
  if (!doc || !doc->is_object()) return json::object();
  json feed = *doc;
  if (feed.contains("assets_data")) {
    auto entries = usable(numbered_list(feed["assets_data"]).items);
    sort_by_position(entries);
    feed["assets_data"] = entries;
  }
  return feed;
}

// An empty list of entries gives true, as nothing is missing; init therefore tests for entries
// separately.
bool check_images_downloaded() {
  const json feed = load_stored_feed();
  if (!feed.contains("assets_data")) return false;
  for (const auto& e : feed["assets_data"]) {
    auto im = entry_images(e);
    if (!im || !present(im->icon.file) || !present(im->creative.file)) return false;
  }
  return true;
}

void init() {
  auto& s = state();
  // A repeated call only reloads what is on disk and shows the icon; the downloads below are
  // reserved for the first call.
  const bool later = s.initialized;
  s.loaded_feed = json::object();
  s.initialized = true;
  if (!later && !feed_file_ok()) {
    debug("Load from web because file doesnt exist");
    download_creatives_data();
    return;
  }
  const bool all = check_images_downloaded();
  if (all) {
    debug("Load existing data file");
    s.loaded_feed = load_stored_feed();
    if (!entries_of(s.loaded_feed).empty()) {
      show_icon(later);
    } else if (!later) {
      download_creatives_data();
      return;
    }
  }
  if (later) return;
  auto local = runtime::utils::loadTable(kUpdateFile);
  const double now = engine::engine().epoch_seconds();
  // Without a readable timestamp the last update counts as now, so no refresh falls due. A due
  // refresh takes precedence over missing pictures, because its callback can lead to
  // download_images as well.
  double last = now;
  if (local && local->is_object() && local->contains("last_update"))
    if (auto n = number_of((*local)["last_update"])) last = *n;
  if (last + kRefreshPeriod <= now) {
    debug("Refresh data file after 1 day");
    download_creatives_data(true);
  } else if (!all) {
    debug("Download missing images from web");
    download_images();
  }
}

// Each call restarts the delay, so several in quick succession end in one request, and the last
// one decides whether it counts as a refresh. A request still in flight is cancelled before the
// new one starts.
void download_creatives_data(bool refresh) {
  auto& s = state();
  s.reloading_creatives_data = refresh;
  if (s.download_data_delay_timer) engine::engine().timers().cancel(s.download_data_delay_timer);
  s.download_data_delay_timer = engine::engine().timers().after(kFeedDelay, [] {
    auto& st = state();
    st.download_data_delay_timer = {};
    debug(std::string("Download_creatives_data ") + (st.reloading_creatives_data ? "refresh" : "init"));
    if (st.feed_request) engine::net::cancel(st.feed_request);
    st.feed_request = engine::net::request(feed_url(), download_creatives_data_callback);
  });
}

void download_creatives_data_callback(const engine::net::Response& r) {
  auto& s = state();
  s.feed_request = {};
  // Only a 2xx answer is the service's word; any other counts as a lost connection.
  if (r.is_error || r.status < 200 || r.status >= 300) {
    debug("Download_creatives_data_callback - network error!");
    return;
  }
  // Parsing without exceptions: a broken body yields a discarded value, which is dropped here and
  // leaves the stored feed untouched.
  json answer = json::parse(r.body, nullptr, false);
  if (answer.is_discarded() || !answer.is_object() || !answer.contains("assets_data")) return;
  // Entries that could never be shown here would keep the pictures incomplete for ever.
  const auto all = usable(numbered_list(answer["assets_data"]).items);
  auto entries = filter(all, installed_apps(), false);
  // With the own app and two installed ones in the feed the first pass leaves nothing; the second
  // removes only the own app and keeps the other two.
  if (entries.empty()) {
    debug("Seems like all games were removed because they are installed - put everything back");
    entries = filter(all, {}, true);
  }
  if (entries.empty()) return;
  // Written even if the data turns out to be the same, so the refresh period starts again. An
  // answer without usable entries has returned above and does not count as an update.
  runtime::utils::saveTable(json{{"last_update", engine::engine().epoch_seconds()}}, kUpdateFile);
  // loaded_feed is sorted the same way, which lets same_feed compare the entries index by index.
  sort_by_position(entries);
  answer["assets_data"] = entries;
  if (s.reloading_creatives_data) {
    s.reloading_creatives_data = false;
    // The comparison makes sense only against a feed already on show; with nothing loaded the
    // answer is stored in any case.
    if (!entries_of(s.loaded_feed).empty()) {
      if (same_feed(s.loaded_feed, answer)) {
        debug("Refresh successful - got same data");
        return;
      }
      debug("Refresh successful - got different data");
    }
  }
  runtime::utils::saveTable(answer, kFeedFile);
  download_images();
}

bool same_feed(const json& loaded, const json& fresh) {
  const auto a = entries_of(loaded), b = entries_of(fresh);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].is_object() || !b[i].is_object() || !records_equal(a[i], b[i])) return false;
  }
  // A feed without control_data is treated as different, which leads to it being stored again.
  if (!loaded.contains("control_data") || !fresh.contains("control_data")) return false;
  const json& lc = loaded["control_data"];
  const json& fc = fresh["control_data"];
  if (!lc.is_object() || !fc.is_object()) return lc == fc;
  // Here the check runs the other way round: each key of the fresh control data must be in the
  // loaded one with the same value.
  for (const auto& [k, v] : fc.items())
    if (!lc.contains(k) || lc[k] != v) return false;
  return true;
}

void download_images() {
  auto& s = state();
  const json feed = load_stored_feed();
  if (!feed.contains("assets_data")) return;
  // A pending start is dropped first, so repeated calls leave at most one timer waiting.
  if (s.download_images_delay_timer) engine::engine().timers().cancel(s.download_images_delay_timer);
  s.download_images_delay_timer = {};
  // With every picture on disk the feed is published at once, without starting the chain.
  if (missing_images().empty()) {
    s.loaded_feed = feed;
    show_icon();
    return;
  }
  // A running chain reads the stored feed afresh at every step and picks the new pictures up.
  if (chain().running()) return;
  s.download_images_delay_timer = engine::engine().timers().after(kImageDelay, [] {
    state().download_images_delay_timer = {};
    chain().trigger();
  });
}

}  // namespace services::lib_crosspromo_icon
