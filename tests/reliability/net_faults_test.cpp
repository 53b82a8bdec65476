// Every protocol the app speaks, against a loopback server that fails in one way per test: the
// ad settings, the house-ad creative, the remote configuration, the privacy notice, the
// cross-promotion feed, the more-games list, and the picture downloads of the house ads and of
// the services. All protocols of a row run at once in one engine, so the slow faults (a silent
// server, a dripping one) cost one request time-out per row, not one per protocol.
//
// For each fault and protocol: the frames keep coming while the request runs, the request ends
// within the web requests' time-out, nothing in the documents folder is new or changed but the
// files an answered request may rewrite (no partial download, no file the server pointed at),
// and the state from before the request is the one kept. The row without a fault checks that
// every protocol does take a good answer, so each probe can see a change.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "engine/files/files.h"
#include "engine/net/net.h"
#include "lib_ads/ads_env.h"
#include "lib_ads/lib_ads_mivoka.h"
#include "lib_ads/xp_interstitial.h"
#include "reliability/fault_server.h"
#include "runtime/utils.h"
#include "services/crosspromo_feed.h"
#include "services/lib_crosspromo_v3.h"
#include "services/lib_gdpr_notice.h"
#include "services/lib_remote_config.h"
#include "services/service_util.h"
#include "support/http_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace rc = services::lib_remote_config;
namespace gdpr = services::lib_gdpr_notice;
namespace feed = services::lib_crosspromo_icon;
namespace mg = services::lib_crosspromo_v3;
using netfault::Fault;
using Clock = std::chrono::steady_clock;

// Every protocol keeps the web requests' default time-out (the ad settings name the same).
constexpr double kTimeoutS = 30;
// What a protocol may take past the time-out before the row counts it as hung: the feed's own
// start delay (300 frames of the manual clock) and slow frames under the sanitizers.
constexpr double kSlackS = 12;
// The longest a single frame may take while requests run (a blocking request would take the
// whole time-out).
constexpr double kMaxFrameMs = 1000;

// The head of a PNG file: signature and IHDR of 4 x 4 (no reader here goes further).
std::string png_bytes() {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  s += std::string("\0\0\0\x0d", 4) + "IHDR";
  for (uint32_t v : {4u, 4u})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
  s += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0') + std::string(16, '\0');
  return s;
}

netfault::Answer json_answer(const json& v) { return {"application/json", v.dump()}; }
netfault::Answer png_answer() { return {"image/png", png_bytes()}; }

// Every file under dir (hidden ones included) with its content.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    out[fs::relative(it->path(), dir).string()] = ss.str();
  }
  return out;
}

void write_bytes(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

// One protocol of the app, set up over a previous good state.
struct Probe {
  std::string name;
  std::string path;                        // the faulty server's path it asks first
  std::function<void()> start;             // sends the request
  std::function<bool()> done;              // the protocol has finished with its answer
  std::function<bool()> moved_on;          // the state took a fresh answer
  // Documents files the protocol may write whatever the answer: its bookkeeping, the install id,
  // the session.
  std::set<std::string> own_files = {};
  std::function<std::string()> outcome = {};  // how it ended, in the protocol's own words
  std::optional<double> done_after_s = {};
};

struct FaultEnv : AdsEnv {
  netfault::FaultServer faulty;
  testenv::HttpFixture good;  // serves the documents whose pictures lie on the faulty server
  std::vector<Probe> probes;
  std::vector<json> rc_events;
  std::vector<json> house_events;  // "MivokaAdsEvent"
  size_t log_seen = 0;
  bool gdpr_answered = false;
  std::shared_ptr<lib_ads::LibAdsV2> ads;
  std::shared_ptr<lib_ads::XpInterstitial> house, house_pictures;
  std::unique_ptr<services::ImageChain> pictures;
  bool feed_started = false, list_started = false;

  explicit FaultEnv(Fault f) : AdsEnv("play", true), faulty(f, docs.parent_path() / "foreign") {
    use_real_web();
    cfg()["network_mode"] = "http://";
    cfg()["orientation"] = "landscape";
    ad_settings();
    house_ads();
    remote_config();
    privacy_notice();
    crosspromo_feed();
    more_games();
    service_pictures();
  }

  std::string pic_url(const std::string& path) const { return faulty.host() + path; }

  // The last debug line holding one of the marks, from the mark on.
  std::string last_line(std::initializer_list<const char*> marks) const {
    for (auto it = log.rbegin(); it != log.rend(); ++it)
      for (const char* m : marks)
        if (auto at = it->find(m); at != std::string::npos) return it->substr(at, 110);
    return "-";
  }
  // The last house-ad status of the creative with this request id (null: none was read).
  std::string house_outcome(const json& request_id) const {
    for (auto it = house_events.rbegin(); it != house_events.rend(); ++it)
      if (it->value("request_id", json()) == request_id)
        return it->value("status", "") + " " + it->value("info", "").substr(0, 90);
    return "-";
  }
  fs::path doc(const std::string& rel) const { return docs / rel; }

  void ad_settings() {
    cfg()["ads_server_host"] = faulty.host();
    fake("admob");
    write_doc(lib_ads::kSettingsFile,
              doc_with("play", json::array({hook("admob", "interstitial", "2")})));
    write_doc(lib_ads::kDataFile, {{"last_update", static_cast<long long>(now())}});
    const std::string path = "/ads/get_settings_v3.php";
    faulty.answer(path, json_answer(doc_with(
                            "play", json::array({hook("admob", "interstitial", "2", {{"v", "8"}})}))));
    probes.push_back({"ad settings", path, [this] { ads = core(); },
                      [this] { return event_seen({{"result", "initialized"}}); },
                      [this] { return ads && ads->get_settings_version() != json("7"); },
                      {lib_ads::kDataFile, "adid.json", "session.dat"}});
    probes.back().outcome = [this] {
      return last_line({"Remote settings download error!", "No updated settings!",
                        "Settings updated!"});
    };
  }

  // A creative of one template whose pictures are all cached but those in fresh.
  static json creative(int request_id, const std::string& tpl, const json& pictures) {
    return {{"success", true},
            {"request_id", request_id},
            {"assets",
             {{"template", tpl},
              {"tpl_version", 3},
              {"sku", "com.mivoka.cakeparty"},
              {"url", "https://play.example/cakeparty"},
              {"assets", pictures}}}};
  }
  void cache_template(const std::string& name) {
    engine::files::write_json(doc(std::string(lib_ads::kXpCacheDir) + "/" + name),
                              {{"version", 3}, {"layout", {{"type", "landscape"}}}});
  }

  void house_ads() {
    // The creative request meets the fault; its template and picture are cached.
    cfg()["xp_server_host"] = faulty.host();
    auto values = lib_ads::xp_module_values();
    values.suffix = "";
    cache_template("tpl_house.json");
    write_bytes(doc("xpcache/house_a.png"), png_bytes());
    faulty.answer("/mivoka_xp.php",
                  json_answer(creative(7, "tpl_house.json", {{"a", pic_url("/house/house_a.png")}})));
    probes.push_back({"house ads", "/mivoka_xp.php",
                      [this, values] {
                        house = lib_ads::new_xp_interstitial("app1", values);
                        house->load_creative(json());
                      },
                      [this] { return house && !engine::net::is_running(house->download_request); },
                      [this] { return house && house->is_ready(); }});
    probes.back().outcome = [this] {
      return house_outcome(house && house->is_ready() ? json(7) : json());
    };
    engine::engine().events().add("MivokaAdsEvent", [this](const json& e) {
      house_events.push_back(e);
      return false;
    });

    // The creative and template come well from the good server; one new picture meets the fault.
    cfg()["xp_server_host"] = good.host();
    auto good_values = lib_ads::xp_module_values();
    good_values.suffix = "";
    cache_template("tpl_pics.json");
    write_bytes(doc("xpcache/pic_old.png"), png_bytes());
    good.route("/mivoka_xp.php",
               testenv::HttpReply{
                   .status = 200,
                   .body = creative(8, "tpl_pics.json", {{"a", pic_url("/xpimg/pic_old.png")},
                                                      {"b", pic_url("/xpimg/pic_new.png")}})
                               .dump(),
                   .content_type = "application/json"});
    faulty.answer("/xpimg/pic_new.png", png_answer());
    probes.push_back(
        {"house-ad pictures", "/xpimg/pic_new.png",
         [this, good_values] {
           house_pictures = lib_ads::new_xp_interstitial("app2", good_values);
           house_pictures->load_creative(json());
         },
         [this] {
           return house_pictures && !engine::net::is_running(house_pictures->download_request);
         },
         [this] { return engine::files::exists(doc("xpcache/pic_new.png")); }});
    probes.back().outcome = [this] { return house_outcome(8); };
  }

  void remote_config() {
    cfg()["remote_config_host"] = faulty.host();
    cfg()["rateDialog"] = false;
    cfg()["sub_popup_initial_show"] = 3;
    faulty.answer(rc::kPath, json_answer({{"success", 1}, {"rd", 1}, {"su", "9"}}));
    engine::engine().events().add(rc::kEventName, [this](const json& e) {
      rc_events.push_back(e);
      return false;
    });
    probes.push_back({"remote configuration", rc::kPath, [] { rc::new_config()->get_config(); },
                      [this] { return !rc_events.empty(); },
                      [this] {
                        return cfg()["sub_popup_initial_show"] != json(3) ||
                               cfg()["rateDialog"] != json(false);
                      }});
    probes.back().outcome = [this] {
      if (rc_events.empty()) return std::string("-");
      const json& e = rc_events.back();
      return e.value("status", "") + " " + e.value("info", "").substr(0, 90);
    };
  }

  void privacy_notice() {
    cfg()["gdpr_host"] = faulty.host();
    faulty.answer(gdpr::kPath, json_answer({{"t", "e"}}));
    probes.push_back({"privacy notice", gdpr::kPath, [] { gdpr::init(); },
                      [this] {
                        // The module tells its outcome only in its debug lines.
                        for (; log_seen < log.size(); ++log_seen)
                          if (log[log_seen].find("LIB_GDPR_NOTICE: data") != std::string::npos)
                            gdpr_answered = true;
                        return gdpr_answered;
                      },
                      [] {
                        return runtime::utils::fileExists(gdpr::kSeenFile) ||
                               gdpr::notice() != nullptr;
                      }});
    probes.back().outcome = [this] {
      return last_line({"data download error!", "data: ", "Not in EU"});
    };
  }

  json feed_entry(const std::string& app) {
    auto rec = [&](const std::string& kind, double w, double h) {
      const std::string base = "/xp/" + app + "_" + kind;
      faulty.answer(base + ".png", png_answer());
      faulty.answer(base + "-hd.png", png_answer());
      return json{{"image", faulty.url(base + ".png")},
                  {"image_hd", faulty.url(base + "-hd.png")},
                  {"width", w},
                  {"height", h}};
    };
    return {{"app_sku", "com.mivoka." + app},
            {"app_name", "Mivoka " + app},
            {"app_url", "https://play.google.com/store/apps/details?id=com.mivoka." + app},
            {"position", 1},
            {"display_time", 10},
            {"icon", rec("icon", 34, 34)},
            {"image_landscape", rec("land", 480, 320)},
            {"image_portrait", rec("port", 320, 480)}};
  }

  void crosspromo_feed() {
    // A feed and its pictures stored a day and more ago: the start asks for a fresh one.
    cfg()["crosspromo_feed_scheme"] = "http://";
    cfg()["crosspromo_host"] = faulty.host();
    const json old_entry = feed_entry("bakery");
    runtime::utils::saveTable(
        {{"assets_data", {old_entry}}, {"control_data", {{"feed_version", "1"}}}}, feed::kFeedFile);
    auto im = feed::entry_images(old_entry);
    ASSERT_TRUE(im);
    write_bytes(doc(im->icon.file), png_bytes());
    write_bytes(doc(im->creative.file), png_bytes());
    runtime::utils::saveTable({{"last_update", now() - 2 * feed::kRefreshPeriod}},
                              feed::kUpdateFile);
    faulty.answer(feed::kFeedPath,
                  json_answer({{"assets_data", {feed_entry("farm")}},
                               {"control_data", {{"feed_version", "2"}}}}));
    probes.push_back({"cross-promotion feed", feed::kFeedPath,
                      [this] {
                        feed_started = true;
                        feed::init();
                      },
                      [this] {
                        auto& s = feed::state();
                        return feed_started && !s.download_data_delay_timer.active() &&
                               !engine::net::is_running(s.feed_request) &&
                               !s.download_images_delay_timer.active() &&
                               !(s.chain && s.chain->running());
                      },
                      [] {
                        auto entries = feed::entries_of(feed::load_stored_feed());
                        return entries.size() != 1 || entries[0]["app_sku"] != "com.mivoka.bakery";
                      }});
    probes.back().outcome = [this] {
      return last_line({"Download_creatives_data_callback", "All images downloaded",
                        "Download_image_listener"});
    };
  }

  json game(const std::string& g) {
    faulty.answer("/new_icons/" + g + ".png", png_answer());
    faulty.answer("/new_icons/" + g + "-hd.png", png_answer());
    return {{"app_id", g},
            {"app_name", "Game " + g},
            {"url_icon", pic_url("/icons/" + g + ".png")},
            {"url_icon_hd", pic_url("/icons/" + g + "-hd.png")},
            {"url_store", "play.google.com/store/apps/details?id=com.mivoka." + g}};
  }

  void more_games() {
    // A list from the web with its icons, refreshed last two days ago.
    cfg()["website_host"] = faulty.host();
    runtime::utils::saveTable({{"1", game("g1")}, {"from_web", true}}, mg::kListFile);
    runtime::utils::saveTable(
        {{"version", 5}, {"last_update", runtime::utils::epoch_now() - 2 * 86400}},
        mg::kVersionFile);
    write_bytes(doc(std::string(mg::kIconDir) + "g1.png"), png_bytes());
    write_bytes(doc(std::string(mg::kIconDir) + "g1-hd.png"), png_bytes());
    faulty.answer(mg::kPath, json_answer({{"version", 6}, {"games", {game("g2")}}}));
    probes.push_back({"more games", mg::kPath,
                      [this] {
                        list_started = true;
                        mg::load();
                        mg::load_list(nullptr);
                      },
                      [this] {
                        auto& s = mg::state();
                        return list_started && !engine::net::is_running(s.list_request) &&
                               !(s.icons && s.icons->running());
                      },
                      [] {
                        auto stored = mg::read_stored_list();
                        return stored.entries.size() != 1 || stored.entries[0]["app_id"] != "g1";
                      }});
    probes.back().outcome = [this] {
      return last_line({"Network error!", "Download success", "icon download failed"});
    };
  }

  void service_pictures() {
    // The services' picture chain: one picture stored, one to fetch.
    write_bytes(doc("pics/pic_old.png"), png_bytes());
    faulty.answer("/pics/pic_new.png", png_answer());
    pictures = std::make_unique<services::ImageChain>([this] {
      std::vector<services::ImageJob> jobs;
      if (!engine::files::exists(doc("pics/pic_new.png")))
        jobs.push_back({faulty.url("/pics/pic_new.png"), "pics/pic_new.png"});
      return jobs;
    });
    probes.push_back({"service pictures", "/pics/pic_new.png", [this] { pictures->trigger(); },
                      [this] { return !pictures->running(); },
                      [this] { return engine::files::exists(doc("pics/pic_new.png")); }});
    probes.back().outcome = [this] {
      return engine::files::exists(doc("pics/pic_new.png"))
                 ? std::string("stored")
                 : last_line({"image download failed: "});
    };
  }

  struct Run {
    double max_frame_ms = 0;
    int frames = 0;
    double wall_s = 0;
  };

  // Starts every probe and runs frames until all have finished (or long past the time-out).
  Run run() {
    Run r;
    const auto t0 = Clock::now();
    auto since = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
    for (auto& p : probes) p.start();
    auto& e = engine::engine();
    auto all_done = [&] {
      bool all = true;
      for (auto& p : probes) {
        if (!p.done_after_s && p.done()) p.done_after_s = since();
        all = all && p.done_after_s.has_value();
      }
      return all;
    };
    // Finished, and the fire-and-forget reports after a good answer have ended too.
    while (!(all_done() && engine::net::running_count() == 0) &&
           since() < kTimeoutS + kSlackS + 5) {
      const auto f0 = Clock::now();
      e.advance(engine::Engine::kFrameMs);
      r.max_frame_ms = std::max(
          r.max_frame_ms, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
      ++r.frames;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    r.wall_s = since();
    return r;
  }
};

class NetFaults : public testing::TestWithParam<Fault> {};

TEST_P(NetFaults, EveryProtocolEndsInTimeAndKeepsItsState) {
  const Fault fault = GetParam();
  FaultEnv env(fault);
  ASSERT_FALSE(HasFatalFailure());
  const auto before = snapshot(env.docs);
  const auto run = env.run();

  EXPECT_LT(run.max_frame_ms, kMaxFrameMs) << "a frame waited for the network";
  EXPECT_GE(run.frames, static_cast<int>(run.wall_s * 5)) << "frames stopped coming";
  std::printf("%d frames in %.2f s, the longest %.1f ms\n", run.frames, run.wall_s,
              run.max_frame_ms);
  EXPECT_EQ(engine::net::running_count(), 0u);
  std::set<std::string> own_files;
  for (auto& p : env.probes) {
    SCOPED_TRACE(p.name + " / " + std::string(netfault::fault_name(fault)));
    ASSERT_TRUE(p.done_after_s) << "still waiting after " << run.wall_s << " s";
    EXPECT_LE(*p.done_after_s, kTimeoutS + kSlackS);
    if (fault != Fault::Refused) {
      EXPECT_GE(env.faulty.requests(p.path), 1) << p.path;
    }
    if (fault == Fault::None) {
      EXPECT_TRUE(p.moved_on()) << "the good answer was not taken";
    } else {
      EXPECT_FALSE(p.moved_on()) << "a faulty answer replaced the previous state";
    }
    own_files.insert(p.own_files.begin(), p.own_files.end());
    std::printf("%-14s %-21s %5.2f s  %s\n", std::string(netfault::fault_name(fault)).c_str(),
                p.name.c_str(), *p.done_after_s, p.outcome().c_str());
  }
  if (fault == Fault::None) return;

  const auto after = snapshot(env.docs);
  for (const auto& [name, content] : after) {
    auto old = before.find(name);
    if (own_files.count(name)) continue;
    if (old == before.end())
      ADD_FAILURE() << "new file in the documents folder: " << name;
    else if (old->second != content)
      ADD_FAILURE() << "changed file in the documents folder: " << name;
  }
  for (const auto& [name, content] : before)
    EXPECT_TRUE(after.count(name)) << "lost file in the documents folder: " << name;
}

INSTANTIATE_TEST_SUITE_P(AllProtocols, NetFaults,
                         testing::Values(Fault::None, Fault::Refused, Fault::Silent, Fault::Drip,
                                         Fault::CutBody, Fault::Huge, Fault::HugeAnnounced,
                                         Fault::HugeGzip, Fault::RedirectLoop,
                                         Fault::RedirectFile, Fault::WrongType,
                                         Fault::NotModified),
                         [](const testing::TestParamInfo<Fault>& info) {
                           return std::string(netfault::fault_name(info.param));
                         });

}  // namespace
