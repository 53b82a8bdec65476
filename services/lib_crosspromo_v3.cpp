/*
 * Keeps the more-games list and its icons on disk and decides when to fetch them again. load_list
 * uses the stored list or calls askForDownload, which asks for the list or its missing icons and
 * starts a check loop. Replies take their own path: on_list_reply filters and marks the entries,
 * store_list writes them, and download_next_icon fetches what is missing. The two paths meet in
 * the files, where check_tick polls for a complete set of icons before it calls the waiting
 * screen, or turns to the shipped list on its last check. They share one State, reached through
 * the engine.
 */
#include "services/lib_crosspromo_v3.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/display/stage.h"
#include "engine/files/files.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "runtime/utils.h"
#include "services/more_games_screen.h"
#include "services/service_util.h"

namespace services::lib_crosspromo_v3 {

namespace {

using runtime::utils::text_form;

void debug(const std::string& text) { runtime::utils::debug_line("MORE MIVOKA GAMES:", text); }

// An empty setting means https.
std::string scheme() {
  auto s = runtime::setting<std::string>("network_mode", "");
  return s.empty() ? "https://" : s;
}

double now_s() { return static_cast<double>(runtime::utils::epoch_now()); }

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. from must not be empty, since an empty string matches everywhere.
std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// The URL of the icon this screen uses.
std::string icon_url(const json& entry) {
  // There is no fallback between the two fields: on a "-hd" screen an entry without url_icon_hd
  // has no icon, and usable_entries drops it.
  const char* key = state().suffix == "-hd" ? "url_icon_hd" : "url_icon";
  auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool icon_present(const std::string& file) {
  // A name that gives no path inside the documents folder counts as missing.
  auto p = engine::files::path_in(engine::files::Base::Documents, std::string(kIconDir) + file);
  return p && engine::files::exists(*p);
}

bool list_file_exists() { return runtime::utils::fileExists(kListFile); }

void dispatch_new_apps(bool status) {
  engine::engine().events().dispatch(json{{"name", kEventName}, {"status", status}});
}

// Sends the list request unless one is on its way; true when it was sent.
bool send_list_request(const json& version) {
  auto& s = state();
  // One request at a time: a second reply would write the version and the list over again. The
  // caller's check loop then waits for the request already running.
  if (s.list_request && engine::net::is_running(s.list_request)) {
    debug("list request on its way: nothing sent");
    return false;
  }
  const std::string url = list_url(version);
  debug("list request: " + url);
  ++s.requests_sent;
  s.list_request = engine::net::request(url, on_list_reply);
  return true;
}

// Runs every 500 ms for at most 20 checks, about 10 s. It looks only at the stored files, so on a
// refresh whose old list is complete it can succeed at the first check, before the reply is in.
void check_tick() {
  auto& s = state();
  debug("downloaded: " + std::string(icons_downloaded() ? "true" : "false"));
  debug("checkRetries: " + std::to_string(s.checkRetries));
  debug("currentCheck: " + std::to_string(s.currentCheck));
  ++s.currentCheck;
  const bool last = s.currentCheck >= s.checkRetries;
  if (!icons_downloaded() && !last) return;
  // Locking the owner keeps the screen alive through the calls below, even if its other holders
  // let go.
  auto owner = s.check_owner.lock();
  cancel_download_check();
  if (owner && owner->is_destroyed()) return;
  if (last) {
    // The loop has waited long enough: the list that ships with the app, when there is one.
    auto fallback = fallback_list();
    if (!fallback) return;
    s.shown_list = *fallback;
    if (owner) owner->create_cross_slider(true);
    return;
  }
  if (owner) owner->generate();
}

}  // namespace

State& state() { return engine::engine().service<State>(); }

// ---- metrics -----------------------------------------------------------------------------------

Metrics compute_metrics(double W, double H, double safe_actual, double safe_width) {
  // For a visible area of 320 x 480, all of it usable, there are 4 columns: w = (320 - 60 - 20) /
  // 4 = 60, h = 81.25, s = 0.625 and col_step = 75. The first centre is at 37.5 + 10 = 47.5 and
  // the last at 272.5, which leaves 17.5 free on both sides.
  Metrics m;
  m.W = W;
  m.H = H;
  m.columns = H > W ? 4 : 6;
  // The narrowest of the three widths wins, so no cell reaches past the usable area.
  m.U = std::min({safe_actual, W, safe_width});
  m.w = (m.U - m.columns * 15 - 20) / m.columns;
  m.h = m.w * 130 / 96;
  // Icons shrink with a cell narrower than 96 but are never enlarged.
  m.s = std::min(1.0, m.w / 96);
  m.col_step = m.w + 15;
  m.row_step = m.h + 10;
  // Half of W - U is added so the usable width sits in the middle of the visible area.
  m.first_x = m.col_step / 2 + 10 + (W - m.U) / 2;
  m.first_y = m.row_step / 2 + 60;
  return m;
}

// Worked out again only when the screen revision differs from the cached one. The reference points
// into State, so its values can change at a later call; copy them to keep them.
const Metrics& metrics() {
  auto& s = state();
  const uint64_t rev = engine::stage().screen_revision();
  if (s.metrics_revision != rev) {
    const auto& sc = engine::screen();
    s.metrics = compute_metrics(sc.actual_content_width, sc.actual_content_height,
                                sc.actual_content_width - sc.safe_left - sc.safe_right,
                                runtime::utils::get_safe_width());
    s.metrics_revision = rev;
  }
  return s.metrics;
}

// ---- module ----------------------------------------------------------------------------------

void init() {
  auto& s = state();
  // icon_url picks its field by this suffix, so it has to be set before entries are filtered or
  // looked up on disk.
  s.suffix = runtime::globals().suffix;
  s.metrics_revision = 0;
  metrics();
}

void load() {
  auto& s = state();
  if (s.loaded) return;
  s.loaded = true;
  init();
}

std::shared_ptr<MoreGamesScreen> open_screen() {
  auto o = state().crosspromo_obj.lock();
  // A screen that is destroyed but still referenced elsewhere counts as closed.
  return o && !o->is_destroyed() ? o : nullptr;
}

void destroy() {
  if (auto o = open_screen()) o->destroy();
  state().crosspromo_obj.reset();
  // Ends the waiting only; this function leaves the list request alone, and a late reply is still
  // stored for the next opening.
  cancel_download_check();
}

// ---- entries ---------------------------------------------------------------------------------

std::optional<std::string> icon_file(const json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const std::string url = icon_url(entry);
  if (url.empty()) return std::nullopt;
  return image_name(url);
}

std::string shown_icon(const std::string& file) { return replace_all(file, "-hd.", "."); }

std::vector<json> usable_entries(const std::vector<json>& entries) {
  std::vector<json> out;
  for (const auto& e : entries)
    if (icon_file(e)) out.push_back(e);
  return out;
}

// ---- files -----------------------------------------------------------------------------------

void write_version(const json& version) {
  // Each write stamps the time too, which restarts the one-day period. A version that is neither
  // number nor string is left out, and get_local_version then puts 0 in its place.
  json doc = {{"last_update", runtime::utils::epoch_now()}};
  if (version.is_number() || version.is_string()) doc["version"] = version;
  runtime::utils::saveTable(doc, kVersionFile);
}

json get_local_version() {
  auto doc = runtime::utils::loadTable(kVersionFile);
  if (doc && doc->is_object()) {
    auto it = doc->find("version");
    if (it != doc->end() && (it->is_number() || it->is_string())) return *it;
  }
  write_version(0);
  return 0;
}

List read_stored_list() {
  List out;
  auto doc = runtime::utils::loadTable(kListFile);
  if (!doc || !doc->is_object()) return out;
  // The entries sit under the keys "1", "2" and so on, with from_web beside them as a named key. A
  // missing or unreadable file gives an empty list that is not from the web.
  auto numbered = numbered_list(*doc);
  out.entries = usable_entries(numbered.items);
  auto fw = numbered.named.find("from_web");
  out.from_web = fw != numbered.named.end() && fw->is_boolean() && fw->get<bool>();
  return out;
}

void store_list(const List& list) {
  auto& s = state();
  json doc = json::object();
  // Keys count from 1: two web entries are written as "1", "2" and "from_web", the form
  // read_stored_list takes apart.
  for (size_t i = 0; i < list.entries.size(); ++i) doc[std::to_string(i + 1)] = list.entries[i];
  if (list.from_web) doc["from_web"] = true;
  runtime::utils::saveTable(doc, kListFile);
  s.data = list;
  // The flag holds for one stored list and is then cleared, whether or not a screen is open.
  if (s.skip_icon_download) {
    s.skip_icon_download = false;
    // The background check of the button fetches no icons; an open screen waits for them.
    if (!open_screen()) {
      cancel_download_check();
      return;
    }
  }
  download_next_icon();
}

bool icons_downloaded() {
  const List stored = read_stored_list();
  // An empty list must count as not downloaded, because all_of is true for an empty range.
  if (stored.entries.empty()) return false;
  return std::all_of(stored.entries.begin(), stored.entries.end(), [](const json& e) {
    auto f = icon_file(e);
    return f && icon_present(*f);
  });
}

std::optional<List> fallback_list() {
  const std::string name = std::string(kFolder) + "crosspromo_v3_" +
                           runtime::setting<std::string>("targetPlatform", "") + ".json";
  auto doc = runtime::utils::loadTable(name, engine::files::Base::Resource);
  // The shipped file is a plain array, unlike the stored one with its numbered keys.
  if (!doc || !doc->is_array()) return std::nullopt;
  List out;
  for (const auto& e : *doc) {
    // These entries are tested by url_icon on every screen, "-hd" or not. One that is not an
    // object gives end() and is skipped. If all are dropped the result is an empty list, not
    // nullopt.
    auto it = e.is_object() ? e.find("url_icon") : e.end();
    if (it != e.end() && it->is_string() && image_name(it->get<std::string>()))
      out.entries.push_back(e);
  }
  return out;
}

// ---- requests --------------------------------------------------------------------------------

std::string list_url(const json& version) {
  return scheme() +
         runtime::setting<std::string>("website_host", runtime::settings::kWebsiteHost) + kPath +
         query({{"store", runtime::setting<std::string>("targetPlatform", "")},
                {"app", runtime::setting<std::string>("more_games_app_id", "")},
                {"version", text_form(version)}});
}

void load_list(const std::shared_ptr<MoreGamesScreen>& screen) {
  auto& s = state();
  // Emptied first, so a grid built while the download runs cannot show entries of an earlier list.
  s.shown_list = {};
  if (!list_file_exists()) {
    debug("Load from web because file doesnt exist");
    askForDownload(0, screen);
    return;
  }
  debug("New version?");
  // Stays 0 when the version file is missing or has no usable time, which makes the refresh due.
  double last_update = 0;
  if (auto doc = runtime::utils::loadTable(kVersionFile); doc && doc->is_object())
    if (auto n = number_of(doc->value("last_update", json()))) last_update = *n;
  // With last_update 1000 the refresh is due from 87400 on. A failed reply writes no new time, so
  // later loads would keep asking; the count stops that after 20 refreshes, and the stored list is
  // used again.
  if (last_update + kRefreshPeriod <= now_s() && s.refresh_count < kMaxRefreshes) {
    debug("Refresh datafile after 1 day: " + std::to_string(s.refresh_count));
    ++s.refresh_count;
    askForDownload(1, screen);
    return;
  }
  if (icons_downloaded()) {
    debug("Load existing datafile");
    s.shown_list = read_stored_list();
    // The marks are stored with the list, so the event is sent at each such load until a later
    // reply replaces the list.
    const bool any_new = std::any_of(s.shown_list.entries.begin(), s.shown_list.entries.end(),
                                     [](const json& e) { return e.value("new", false) == true; });
    if (any_new) dispatch_new_apps(true);
    return;
  }
  debug("Download from web because we are missing some images");
  askForDownload(0, screen);
}

void askForDownload(int mode, const std::shared_ptr<MoreGamesScreen>& screen) {
  auto& s = state();
  if (mode == 0) {
    // A list already stored in this run needs only its missing icons. Otherwise version 0 is
    // written and sent, as if no list were held.
    if (s.data) {
      download_next_icon();
    } else {
      write_version(0);
      send_list_request(0);
    }
  } else {
    send_list_request(get_local_version());
  }
  if (screen) screen->show_spinner();
  // The count restarts and the old timer goes, so a single loop runs, and it reports to the screen
  // given last. Without a screen it still runs, with no one to call.
  s.currentCheck = 0;
  cancel_download_check();
  s.check_owner = screen;
  s.downloadCheckTimer =
      engine::engine().timers().schedule(kCheckMs, [](engine::TimerEvent&) { check_tick(); },
                                         s.checkRetries, "", "crosspromo_check");
  debug("askForDownload " + std::to_string(mode));
}

void on_list_reply(const engine::net::Response& r) {
  auto& s = state();
  // Cleared before the checks below, so a failed reply does not leave an old id behind.
  s.list_request = {};
  if (r.is_error || r.status < 200 || r.status >= 300) {
    debug(r.is_error ? "Network error!" : "Network error! (status " + std::to_string(r.status) + ")");
    return;
  }
  debug("Success: " + r.url);
  // With exceptions turned off, a broken body gives a discarded value instead of throwing.
  json reply = json::parse(r.body, nullptr, false);
  if (reply.is_discarded() || !reply.is_object()) return;
  // Written before the games are looked at: a reply without games keeps the stored list and still
  // counts as a refresh, so the next one is a day away.
  write_version(reply.value("version", json()));
  auto games_it = reply.find("games");
  std::vector<json> games;
  if (games_it != reply.end() && games_it->is_array())
    games = usable_entries(std::vector<json>(games_it->begin(), games_it->end()));
  if (games.empty()) return;
  // Compared with a list of its own: the open grid keeps indexing what it was built from.
  const List stored = read_stored_list();
  // Read before store_list overwrites the file. Only a list from the web is compared; without one,
  // every entry of the first reply would be marked as new.
  if (stored.from_web) {
    bool marked = false;
    for (auto& g : games) {
      const json id = g.value("app_id", json());
      // With 7 and 9 stored and a reply of 7, 9 and 12, only 12 is marked. Entries without app_id
      // compare as null, so one stored entry without an id makes all such entries known.
      const bool known = std::any_of(stored.entries.begin(), stored.entries.end(),
                                     [&](const json& e) { return e.value("app_id", json()) == id; });
      if (!known) {
        g["new"] = true;
        marked = true;
      }
    }
    debug(std::string("CHECK NEW APPS ") + (marked ? "true" : "false"));
    if (marked) dispatch_new_apps(true);
  }
  store_list({games, true});
}

void download_next_icon() {
  auto& s = state();
  if (!s.data) return;
  if (!s.icons) {
    // The chain is created once and kept. Its job list reads state() at each call, so it follows a
    // list stored later and leaves out icons that have arrived since.
    s.icons = std::make_shared<ImageChain>(
        [] {
          std::vector<ImageJob> jobs;
          const auto& data = state().data;
          if (!data) return jobs;
          for (const auto& e : data->entries) {
            auto f = icon_file(e);
            if (!f || icon_present(*f)) continue;
            // Only the first missing icon is logged, not the whole list.
            if (jobs.empty())
              debug("download image (" + text_form(e.value("app_id", json())) + "): " + *f);
            // The stored URLs carry no scheme, and the folder changes on the way: host/icons/a.png
            // is fetched from host/new_icons/a.png. The file keeps the name taken from the
            // unchanged URL, which is where icon_present looks for it.
            jobs.push_back({scheme() + replace_all(icon_url(e), "/icons/", "/new_icons/"),
                            std::string(kIconDir) + *f});
          }
          return jobs;
        },
        0, [](bool complete) {
          debug(complete ? "Download success: all icons" : "icon download failed");
        });
  }
  s.icons->trigger();
}

void cancel_download_check() {
  auto& s = state();
  if (s.downloadCheckTimer) engine::engine().timers().cancel(s.downloadCheckTimer);
  // The emptied handle marks that no loop runs, so a repeated call does nothing. The count and the
  // owner stay until askForDownload sets them again.
  s.downloadCheckTimer = {};
}

}  // namespace services::lib_crosspromo_v3
