// The monkey: the whole app on the manual clock, driven by a seeded stream of random touches,
// drags, two-finger touches, back keys, suspends and resumes, alert answers and, part of the
// time, direct jumps by the app's own scene change (a monkey alone rarely passes the parental
// gate or finishes a minigame) and openings of the overlays (gate, popups, ad panels, simulated
// and house ads, the more-games screen, the carousel). The web services answer from the fixture
// server's routes on a loopback port in this process.
//
// Checked all along: no crash (and, under the sanitizers, no report), the back key leads from
// wherever the monkey is to the title scene within a few presses, a minigame visit adds at most
// one completion to the medal counts and only when the game completed, and the memory is flat:
// a fixed tour through every scene is taken after a warm-up and again at the end, and the live
// heap (and, without the address sanitizer, the resident size) at the title scene after it
// must not have grown.
//
// MIVOKA_MONKEY_MINUTES (default 3) and MIVOKA_MONKEY_SEED replay a run; a failing run prints
// its seed.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/headless.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/device/alerts.h"
#include "engine/device/device.h"
#include "engine/display/stage.h"
#include "engine/input/input.h"
#include "engine/net/net.h"
#include "engine/scene/scene.h"
#include "lib_ads/lib_ads_network.h"
#include "lib_ads/lib_ads_v2.h"
#include "runtime/app_main.h"
#include "runtime/globals.h"
#include "runtime/sounds.h"
#include "runtime/start.h"
#include "services/crosspromo_carousel.h"
#include "services/more_games_screen.h"
#include "shell/def_minigames.h"
#include "shell/lib_interface.h"
#include "shell/lib_medals.h"
#include "shell/lib_popups.h"
#include "shell/minigame_scene.h"
#include "shell/parental_gate.h"
#include "support/http_fixture.h"
#include "support/test_env.h"
#include "fixture_server/routes_crosspromo.h"
#include "fixture_server/routes_house_ads.h"
#include "fixture_server/routes_more_games.h"

#if defined(__SANITIZE_ADDRESS__)
#define MONKEY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MONKEY_ASAN 1
#endif
#endif
#ifdef MONKEY_ASAN
// The sanitizer runtime's count of the bytes held now (declared here: not every compiler ships
// the runtime's headers).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

double env_number(const char* name, double fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const double d = std::strtod(v, &end);
  return end && *end == 0 && d > 0 ? d : fallback;
}

// Bytes the program holds on its heap now.
double live_heap_mb() {
#ifdef MONKEY_ASAN
  return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / 1048576.0;
#else
  const auto m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / 1048576.0;
#endif
}

double resident_mb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * (static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0);
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The web services the app speaks, as the local fixture server serves them.
void add_service_routes(testenv::HttpFixture& server) {
  const fs::path docs = fs::path(MIVOKA_SOURCE_DIR) / "tests/fixtures/services";
  const std::string host = server.host();
  auto doc = [&](const char* name) {
    std::string body = read_file(docs / name);
    for (const std::string from : {"{{BASE}}", "{{HOST}}"}) {
      const std::string to = from == "{{BASE}}" ? "http://" + host : host;
      for (size_t at = body.find(from); at != std::string::npos; at = body.find(from, at + to.size()))
        body.replace(at, from.size(), to);
    }
    return testenv::HttpReply{.status = 200, .body = body, .content_type = "application/json"};
  };
  server.route("/c/mivoka_rc.php", doc("remote_config.json"));
  const auto gdpr = doc("gdpr_config.json");
  server.route("/get_gdpr_config.php", [gdpr](const testenv::HttpHit& hit) {
    return hit.query.count("action") ? testenv::HttpReply{.status = 200, .body = "ok"} : gdpr;
  });
  server.route("/privacy-policy.shtml", testenv::HttpReply{.status = 200, .body = "<html></html>",
                                                           .content_type = "text/html"});
  server.route("/ads/get_settings_v3.php", testenv::HttpReply{.status = 404, .body = "not found"});
  fixture_server::add_crosspromo_routes(server, "default", [](const testenv::HttpHit&, int) {});
  fixture_server::add_house_ad_routes(server, host, "default");
  fixture_server::add_more_games_routes(server, host, "default");
}

// The overlays the monkey can open directly, and how to tell that one is up.
struct Overlay {
  const char* name;
  void (*open)();
  bool (*shown)();
  const char* where = nullptr;  // the one scene the app opens it on (nullptr: any)
};

std::shared_ptr<engine::DisplayObject> find_named(const std::string& name) {
  return engine::stage().root().find(name);
}

bool popup_up(const char* kind) {
  auto layer = shell::lib_popups::layer();
  auto p = layer ? layer->popup() : nullptr;
  return p && p->popup_kind == kind;
}

// True when the stage has a layer of that name with something on it (asking the stage for the
// layer would make one).
bool layer_used(const std::string& name) {
  for (const auto& c : engine::stage().root().children())
    if (c->name == name)
      if (auto* g = dynamic_cast<const engine::Group*>(c.get()); g && g->num_children() > 0)
        return true;
  return false;
}

const std::vector<Overlay>& overlays() {
  static const std::vector<Overlay> list = {
      {"parental_gate", [] { shell::parental_gate::show_dialog({}); },
       [] { return shell::parental_gate::open_dialog() != nullptr; }, "menu"},
      {"rate_dialog", [] { shell::lib_interface::show_popup("rate_dialog", {}); },
       [] { return popup_up("rate_dialog"); }, "scene_game"},
      {"minigame_quit_popup", [] {}, [] { return popup_up("minigame_quit"); }},
      {"minigame_finished_popup", [] {}, [] { return popup_up("minigame_finished"); }},
      // Opened once, at the start of the debug run (its command line asks for it).
      {"ads_panel", [] {}, [] { return layer_used("ads_panel"); }},
      {"simulated_ad",
       [] {
         if (auto& ads = runtime::globals().lib_ads) ads->show_interstitial("change_scene", true);
       },
       [] { return layer_used("simulated_ads") || layer_used("sim_native_ads"); }},
      {"house_ad", [] {}, [] { return find_named("xp_backdrop") != nullptr; }},
      {"more_games_screen", [] { services::lib_crosspromo_v3::new_crosspromo(); },
       [] { return find_named("more_games_screen") != nullptr; }, "menu"},
      {"carousel", [] { services::lib_crosspromo_icon::new_crosspromo(""); },
       [] { return services::lib_crosspromo_icon::carousel() != nullptr; }, "scene_game"},
      {"alert", [] {}, [] { return !engine::device::open_alerts().empty(); }},
  };
  return list;
}

// Every scene a visitor can reach.
std::vector<std::string> scene_names() {
  std::vector<std::string> out = {"menu", "scene_game", "scene_medals", "scene_demo"};
  for (const auto& m : shell::def_minigames) out.emplace_back(m.scene_name);
  return out;
}

class Monkey {
 public:
  Monkey(uint64_t seed, double minutes) : seed_(seed), minutes_(minutes), rng_(seed) {}

  uint64_t seed_;
  double minutes_;
  std::mt19937_64 rng_;
  std::unique_ptr<engine::app::Headless> app_;
  std::deque<std::string> trace_;  // the latest actions, for a failure's message
  std::deque<std::string> log_;    // the latest log lines
  size_t log_lines_ = static_cast<size_t>(env_number("MIVOKA_MONKEY_LOG_LINES", 30));
  long long step_ = 0;
  double now_ = 0;  // virtual ms since the start
  std::set<std::string> scenes_seen_, overlays_seen_;
  std::map<std::string, int> visits_;
  int completions_counted_ = 0, completions_forced_ = 0;
  int failures_ = 0;

  // ---- randomness ----
  double unit() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
  int upto(int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }

  void note(const std::string& what) {
    trace_.push_back("#" + std::to_string(step_) + " t=" + std::to_string(int(now_)) + " [" +
                     engine::scenes().current_name() + "] " + what);
    if (trace_.size() > 40) trace_.pop_front();
  }

  std::string context() const {
    std::string s = "replay: MIVOKA_MONKEY_SEED=" + std::to_string(seed_) +
                    " MIVOKA_MONKEY_MINUTES=" + std::to_string(minutes_) + "\nlast actions:\n";
    for (const auto& t : trace_) s += "  " + t + "\n";
    s += "last log lines:\n";
    for (const auto& l : log_) s += "  " + l + "\n";
    return s;
  }

  void fail(const std::string& what) {
    ++failures_;
    ADD_FAILURE() << "monkey seed " << seed_ << " step " << step_ << " (virtual " << now_ / 1000
                  << " s): " << what << "\n" << context();
  }

  // ---- time ----
  // Runs the frames of ms; while web requests run, each frame waits a little in real time for
  // the loopback answers, so that they land on the same frames in every replay.
  void advance(double ms) {
    const double f = engine::Engine::kFrameMs;
    for (double done = 0; done < ms; done += f) {
      for (int i = 0; i < 3 && engine::net::running_count() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      app_->advance(f);
      now_ += f;
      observe();
    }
  }

  // ---- what the monkey watches ----
  std::string scene_ = "";
  const engine::Scene* scene_object_ = nullptr;
  std::string minigame_ = "";  // the minigame of the visit under way
  int minigame_count_before_ = 0;
  bool minigame_completed_ = false;

  void observe() {
    auto& sm = engine::scenes();
    const std::string cur = sm.current_name();
    // Each visit builds its scene anew (a jump to the scene shown is a new visit too).
    if (sm.current() != scene_object_) {
      scene_object_ = sm.current();
      leave_scene(cur);
    }
    if (!minigame_.empty()) {
      if (auto* s = dynamic_cast<shell::MinigameScene*>(sm.current()))
        if (auto g = s->game(); g && g->completed()) minigame_completed_ = true;
    }
    if (++frames_ % 6 == 0)
      for (const auto& o : overlays())
        if (!overlays_seen_.count(o.name) && o.shown()) overlays_seen_.insert(o.name);
  }
  long long frames_ = 0;

  void leave_scene(const std::string& next) {
    if (!minigame_.empty()) {
      const int delta = shell::lib_medals::count_of(minigame_) - minigame_count_before_;
      if (delta > 1 || delta < 0) fail(minigame_ + ": one visit added " + std::to_string(delta) +
                                       " completions");
      else if (delta == 1 && !minigame_completed_)
        fail(minigame_ + ": a completion was counted for a visit that did not complete");
      completions_counted_ += delta;
    }
    scene_ = next;
    if (!next.empty()) {
      scenes_seen_.insert(next);
      ++visits_[next];
    }
    minigame_.clear();
    minigame_completed_ = false;
    if (shell::find_minigame(next)) {
      minigame_ = next;
      minigame_count_before_ = shell::lib_medals::count_of(next);
    }
  }

  // ---- the hands ----
  // Visible objects with touch listeners, with a centre on the screen.
  void touchables(const engine::DisplayObject& o, std::vector<engine::Vec2>& out) const {
    if (!o.is_visible() || o.alpha() <= 0) return;
    if (o.has_touch_listeners()) {
      auto c = engine::app::Headless::centre_of(o);
      const auto& g = runtime::globals();
      if (std::isfinite(c.x) && std::isfinite(c.y) && c.x >= g.screenOriginX &&
          c.x <= 480 - g.screenOriginX && c.y >= g.screenOriginY && c.y <= 320 - g.screenOriginY)
        out.push_back(c);
    }
    if (auto* grp = dynamic_cast<const engine::Group*>(&o))
      for (const auto& child : grp->children()) touchables(*child, out);
  }

  engine::Vec2 random_point() {
    const auto& g = runtime::globals();
    return {between(g.screenOriginX, 480 - g.screenOriginX),
            between(g.screenOriginY, 320 - g.screenOriginY)};
  }

  void tap_something() {
    std::vector<engine::Vec2> spots;
    touchables(engine::stage().root(), spots);
    const auto p = spots.empty() || unit() < 0.2 ? random_point() : spots[upto(int(spots.size()))];
    note("tap " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    engine::input().touch(engine::TouchPhase::Began, 1, p.x, p.y);
    advance(between(0, 150));
    engine::input().touch(engine::TouchPhase::Ended, 1, p.x, p.y);
  }

  void drag() {
    const int n = 2 + upto(6);
    std::vector<engine::Vec2> pts;
    for (int i = 0; i < n; ++i) pts.push_back(random_point());
    note("drag of " + std::to_string(n) + " points");
    auto& in = engine::input();
    in.touch(engine::TouchPhase::Began, 2, pts[0].x, pts[0].y);
    for (int i = 1; i < n; ++i) {
      advance(between(16, 200));
      in.touch(engine::TouchPhase::Moved, 2, pts[i].x, pts[i].y);
    }
    in.touch(unit() < 0.1 ? engine::TouchPhase::Cancelled : engine::TouchPhase::Ended, 2,
             pts.back().x, pts.back().y);
  }

  void two_fingers() {
    note("two fingers");
    auto& in = engine::input();
    auto a = random_point(), b = random_point();
    in.touch(engine::TouchPhase::Began, 3, a.x, a.y);
    advance(between(0, 60));
    in.touch(engine::TouchPhase::Began, 4, b.x, b.y);
    for (int i = 0; i < 3; ++i) {
      advance(between(16, 120));
      a = {a.x + between(-30, 30), a.y + between(-30, 30)};
      b = {b.x + between(-30, 30), b.y + between(-30, 30)};
      in.touch(engine::TouchPhase::Moved, 3, a.x, a.y);
      in.touch(engine::TouchPhase::Moved, 4, b.x, b.y);
    }
    const bool first = unit() < 0.5;
    in.touch(engine::TouchPhase::Ended, first ? 3 : 4, first ? a.x : b.x, first ? a.y : b.y);
    advance(between(0, 100));
    in.touch(engine::TouchPhase::Ended, first ? 4 : 3, first ? b.x : a.x, first ? b.y : a.y);
  }

  void back() {
    note("back key");
    app_->press("back");
  }

  void suspend() {
    note("suspend and resume");
    engine::input().system("suspend");
    advance(between(0, 4000));
    engine::input().system("resume");
  }

  void answer_alert() {
    auto open = engine::device::open_alerts();
    if (open.empty()) return;
    const auto& a = open.front();
    // The title scene's exit question is answered "No": an exit ends the run.
    if (a.message.find("exit") != std::string::npos) {
      note("alert \"" + a.title + "\": No");
      engine::device::answer_alert(a.id, 2);
      return;
    }
    if (unit() < 0.3 || a.buttons.empty()) {
      note("alert \"" + a.title + "\" cancelled");
      engine::device::cancel_alert(a.id);
    } else {
      const int i = 1 + upto(int(a.buttons.size()));
      note("alert \"" + a.title + "\": " + a.buttons[size_t(i - 1)]);
      engine::device::answer_alert(a.id, i);
    }
  }

  void goto_scene(const std::string& name) {
    note("scene jump to " + name);
    runtime::start_state().hooks.goto_scene(name, "fade", 300);
  }

  void jump() {
    const auto names = scene_names();
    goto_scene(names[size_t(upto(int(names.size())))]);
  }

  void open_overlay() {
    std::vector<const Overlay*> openable;
    static const std::set<std::string> none = {"minigame_quit_popup", "minigame_finished_popup",
                                               "house_ad", "alert", "ads_panel"};
    for (const auto& o : overlays())
      if (!none.count(o.name) && (!o.where || engine::scenes().current_name() == o.where))
        openable.push_back(&o);
    const auto* o = openable[size_t(upto(int(openable.size())))];
    note(std::string("open ") + o->name);
    o->open();
  }

  // The shortcut to the end of a minigame: its game reports success, as its play would.
  void complete_minigame() {
    auto* s = dynamic_cast<shell::MinigameScene*>(engine::scenes().current());
    auto g = s ? s->game() : nullptr;
    if (!g || !s->is_loaded) return;
    note("complete " + g->scene_name);
    ++completions_forced_;
    g->game_completed(true);
  }

  // True when a touch at the centre of obj reaches it (or a child of it) first: nothing that
  // takes touches lies over it.
  static bool takes_touch_first(const engine::DisplayObject& obj) {
    const auto c = engine::app::Headless::centre_of(obj);
    for (const auto& hit : engine::input().hit_test(c.x, c.y)) {
      if (!hit->has_touch_listeners()) continue;
      for (const engine::DisplayObject* o = hit.get(); o; o = o->parent())
        if (o == &obj) return true;
      return false;
    }
    return false;
  }

  // ---- the checks ----
  // From wherever the monkey is, the back key reaches the title scene within a few presses: one
  // for each overlay it left open (a popup, the gate, an ad) and one for each scene on the way
  // (a minigame, the hub), each press a moment after the last, when an opening has ended.
  void back_leads_home() {
    note("back-key check");
    const int kMaxPresses = 10;
    for (int i = 0; i <= kMaxPresses; ++i) {
      // Alerts are the system's: the back key cancels them.
      for (const auto& a : engine::device::open_alerts()) engine::device::cancel_alert(a.id);
      advance(1500);
      auto& sm = engine::scenes();
      if (sm.current_name() == "menu" && !sm.changing() && !shell::parental_gate::open_dialog() &&
          !(shell::lib_popups::layer() && shell::lib_popups::layer()->popup()))
        return;
      if (i == kMaxPresses) break;
      // A minigame's back key asks whether to quit, and the back key again means "stay": the
      // question is answered by its OK, as the adult holding the phone would.
      if (popup_up("minigame_quit")) {
        auto ok = shell::lib_popups::layer()->popup()->item("button_ok");
        if (ok && takes_touch_first(*ok)) {
          note("back-key check: OK to the quit question");
          auto c = engine::app::Headless::centre_of(*ok);
          app_->tap(c.x, c.y);
          continue;
        }
      }
      note("back-key check: back");
      app_->press("back");
    }
    fail("the back key did not lead to the title scene within " + std::to_string(kMaxPresses) +
         " presses (at " + engine::scenes().current_name() + ")");
  }

  // Every scene once, then the title scene; the live heap there after it.
  // Every scene once, with the overlays the app opens there, each closed by the back key, and
  // then the title scene; gives the live heap there after it. A minigame's back key and a
  // completion bring its two popups; the title scene's back key asks whether to exit.
  double tour(std::map<std::string, double>* per_scene = nullptr) {
    for (const auto& a : engine::device::open_alerts()) engine::device::cancel_alert(a.id);
    for (const auto& name : scene_names()) {
      goto_scene(name);
      advance(3000);
      if (per_scene) (*per_scene)[name] = live_heap_mb();
      for (const auto& o : overlays()) {
        if (!o.where ? name != "menu" : name != o.where) continue;
        if (std::string(o.name) == "ads_panel") continue;
        // An interstitial comes from the next network of the waterfall (the house ads', the
        // simulated one's): asked again until this one shows.
        for (int attempt = 0; attempt < 4 && !overlays_seen_.count(o.name); ++attempt) {
          if (attempt > 0) advance(3000);  // the next network's load
          note(std::string("tour: open ") + o.name + ", then the back key");
          o.open();
          advance(1500);
          app_->press("back");
          advance(1000);
        }
      }
      if (name == "minigame_fish") {
        back();
        advance(1500);
      } else if (name == "minigame_cheese") {
        complete_minigame();
        advance(4000);
      } else if (name == "menu") {
        back();
        advance(500);
      }
      for (const auto& a : engine::device::open_alerts()) engine::device::cancel_alert(a.id);
    }
    back_leads_home();
    advance(3000);
    return live_heap_mb();
  }

  static size_t count_in(const engine::DisplayObject& o) {
    size_t n = 1;
    if (auto* g = dynamic_cast<const engine::Group*>(&o))
      for (const auto& c : g->children()) n += count_in(*c);
    return n;
  }
  static void dump_layers() {
    std::printf("[monkey] objects per layer:");
    for (const auto& c : engine::stage().root().children()) {
      std::printf(" %s=%zu", c->name.c_str(), count_in(*c));
      if (auto* g = dynamic_cast<const engine::Group*>(c.get())) {
        std::map<std::string, int> names;
        for (const auto& k : g->children()) ++names[k->name];
        for (const auto& [n, k] : names) if (k > 3) std::printf(" [%s x%d]", n.c_str(), k);
      }
    }
    std::printf("\n[monkey] listeners:");
    for (const char* n : {"debug_close_creative", "system", "setAndroidSystemUiVisibility",
                          "rewarded_video_event", "keyboard_controll", "interstitialClose",
                          "interstitial_event", "video_event", "banner_event"})
      std::printf(" %s=%zu", n, engine::engine().events().count(n));
    std::printf(", opened URLs %zu", engine::device::opened_urls().size());
    std::printf("\n[monkey] timers %zu, tweens %zu, frame listeners %zu\n",
                engine::engine().timers().count(), engine::engine().tweens().count(),
                engine::engine().frames().count());
  }

  void act() {
    ++step_;
    const double r = unit();
    if (!engine::device::open_alerts().empty() && unit() < 0.7) answer_alert();
    else if (r < 0.34) tap_something();
    else if (r < 0.46) drag();
    else if (r < 0.51) two_fingers();
    else if (r < 0.60) back();
    else if (r < 0.63) suspend();
    else if (r < 0.73) jump();
    else if (r < 0.81) open_overlay();
    else if (r < 0.86) complete_minigame();
    advance(between(16, 1200));
  }

  void run() {
    testenv::Fresh env;
    app_ = std::make_unique<engine::app::Headless>(480, 320);
    engine::set_log_sink([this](std::string_view l) {
      log_.emplace_back(l);
      if (log_.size() > log_lines_) log_.pop_front();
    });
    runtime::reset_globals();
    testenv::HttpFixture server;
    // The server runs in this process: a record of every request it answers would count as
    // growth of the app's heap.
    server.keep_hits(false);
    add_service_routes(server);
    // The app's own command line: a debug build with its developer panels, every service at the
    // loopback server.
    auto c = runtime::parse_command_line({"--debug", "--ads-panel", "--services-server", server.host()});
    ASSERT_TRUE(c.error.empty()) << c.error;
    runtime::start_app(c.start);
    // The gate of the ad-free builds, so that the monkey meets it in front of the adults' links.
    runtime::globals().mivoka_settings["parental_gate"] = true;
    engine::engine().random().seed(seed_);
    advance(1500);

    const double end = minutes_ * 60000;
    const double heap_start = live_heap_mb(), rss_start = resident_mb();
    // Warm-up: every scene once, so that what a first visit loads for good is loaded. Sounds are
    // decoded on their first play and kept for the run, and many play only in a moment a first
    // visit may not reach (a win, a thief caught): the warm-up loads them all.
    if (auto* snd = runtime::sounds::module())
      for (const auto& [name, def] : snd->sounds_def) snd->load_sound(name);
    std::map<std::string, double> warm_scenes, end_scenes;
    const double heap_warm = tour(&warm_scenes);
    const double rss_warm = resident_mb();
    if (std::getenv("MIVOKA_MONKEY_DEBUG")) dump_layers();
    double next_check = now_ + 60000;
    while (now_ < end && failures_ < 3) {
      act();
      if (now_ >= next_check) {
        back_leads_home();
        next_check = now_ + 60000;
      }
    }
    back_leads_home();
    const double heap_end = tour(&end_scenes);
    const double rss_end = resident_mb();
    if (std::getenv("MIVOKA_MONKEY_DEBUG")) dump_layers();

    std::printf("[monkey] seed %llu: %.1f virtual minutes, %lld actions, %zu scenes and %zu "
                "overlays visited\n",
                static_cast<unsigned long long>(seed_), now_ / 60000, step_, scenes_seen_.size(),
                overlays_seen_.size());
    std::printf("[monkey] scenes:");
    for (const auto& s : scenes_seen_) std::printf(" %s(%d)", s.c_str(), visits_[s]);
    std::printf("\n[monkey] overlays:");
    for (const auto& s : overlays_seen_) std::printf(" %s", s.c_str());
    std::printf("\n[monkey] completions counted %d (forced %d)\n", completions_counted_,
                completions_forced_);
    std::printf("[monkey] live heap MB: start %.1f, after the warm-up tour %.1f, at the end %.1f; "
                "resident MB: start %.1f, after warm-up %.1f, end %.1f\n",
                heap_start, heap_warm, heap_end, rss_start, rss_warm, rss_end);
    std::printf("[monkey] live heap MB per scene, 3 s into its visit in the warm-up tour -> in "
                "the last tour (visits):\n");
    for (const auto& [scene, mb] : warm_scenes)
      std::printf("  %-22s %7.1f -> %7.1f (%d)\n", scene.c_str(), mb, end_scenes[scene],
                  visits_[scene]);
    std::fflush(stdout);

    const auto names = scene_names();
    for (const auto& n : names)
      if (!scenes_seen_.count(n)) fail("scene never visited: " + n);
    for (const auto& o : overlays())
      if (!overlays_seen_.count(o.name)) fail(std::string("never seen: ") + o.name);
    EXPECT_LT(heap_end - heap_warm, 2.0) << "the live heap grew across visits\n" << context();
#ifndef MONKEY_ASAN
    EXPECT_LT(rss_end - rss_warm, 24.0) << "the resident size grew across visits\n" << context();
#endif
    ::testing::Test::RecordProperty("virtual_minutes", std::to_string(now_ / 60000));
    ::testing::Test::RecordProperty("scenes", static_cast<int>(scenes_seen_.size()));
    if (::testing::Test::HasFailure())
      std::printf("[monkey] FAILED: replay with MIVOKA_MONKEY_SEED=%llu MIVOKA_MONKEY_MINUTES=%g\n",
                  static_cast<unsigned long long>(seed_), minutes_);
    app_.reset();
    runtime::reset_globals();
  }
};

}  // namespace

TEST(Monkey, RandomPlayThroughEverySceneHoldsTheInvariants) {
  const double minutes = env_number("MIVOKA_MONKEY_MINUTES", 3);
  const auto seed = static_cast<uint64_t>(env_number("MIVOKA_MONKEY_SEED", 20261229));
  std::printf("[monkey] seed %llu, %g virtual minutes\n", static_cast<unsigned long long>(seed),
              minutes);
  std::fflush(stdout);
  Monkey m(seed, minutes);
  m.run();
}
