// The house-ad loader against the loopback server: load failures, the cache rules, cancelling,
// show and close, and the statistics.
#include <gtest/gtest.h>

#include <fstream>

#include "ads_env.h"
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "engine/net/net.h"
#include "lib_ads/lib_ads_mivoka.h"
#include "lib_ads/xp_interstitial.h"
#include "shell/popups/shell_env.h"
#include "support/http_fixture.h"

namespace {

namespace fs = std::filesystem;
using lib_ads::XpInterstitial;

// The head of a PNG file: signature and IHDR of w x h (the loader reads no further).
std::string png_bytes(uint32_t w = 4, uint32_t h = 4) {
  // The length 8 is passed explicitly here, and lengths are given for the other literals below
  // that hold zero bytes, because a plain C string would end at its first zero.
  std::string s("\x89PNG\r\n\x1a\n", 8);
  s += std::string("\0\0\0\x0d", 4) + "IHDR";
  // Width and height go out as four bytes each, highest byte first, as PNG requires: 4096 becomes
  // 00 00 10 00. The size limit case depends on this, since it sends 4096 x 4 and no pixels.
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
  // These five bytes complete the 13 bytes of IHDR data announced above (4 + 4 + 5). The checksum
  // is left as zeros and filler follows, so a full PNG decoder would not accept this string.
  s += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0') + std::string(16, '\0');
  return s;
}

testenv::HttpReply json_reply(const json& v, int status = 200) {
  return {.status = status, .body = v.dump(), .content_type = "application/json"};
}
testenv::HttpReply png_reply(std::string body = png_bytes()) {
  return {.status = 200, .body = std::move(body), .content_type = "image/png"};
}

// A loader environment: the house server is the loopback fixture, which serves one creative with
// the template "tpl.json" (version 3) and the images "/img/bg.png" and "/img/icon.png".
struct LoaderEnv : AdsEnv {
  testenv::HttpFixture server;
  json creative;
  json tpl = {{"version", 3}, {"layout", {{"type", "landscape"}}}};
  // The route handler reads both replies on each request, so a test can replace them after
  // construction and the next request gets the new one.
  testenv::HttpReply creative_reply, template_reply;
  std::vector<json> statuses;  // "MivokaAdsEvent"
  lib_ads::XpModuleValues values;

  LoaderEnv() {
    use_real_web();
    cfg()["network_mode"] = "http://";
    cfg()["xp_server_host"] = server.host();
    cfg()["orientation"] = "landscape";
    values = lib_ads::xp_module_values();
    // With an empty suffix the asset names stay as the creative gives them. A test that wants
    // another suffix must set it before it calls loader().
    values.suffix = "";
    // Tests write files here before the first load, and std::ofstream does not create missing
    // folders.
    engine::files::make_dir(docs / "xpcache");
    // The "tpl_version" matches the version inside tpl, so a cached copy of tpl counts as current.
    // The image URLs start with the bare host, because the loader refuses asset URLs that carry a
    // scheme.
    creative = {{"success", true},
                {"request_id", 77},
                {"assets",
                 {{"template", "tpl.json"},
                  {"tpl_version", 3},
                  {"sku", "com.mivoka.cakeparty"},
                  {"url", "https://play.example/cakeparty"},
                  {"assets",
                   {{"icon", server.host() + "/img/icon.png"},
                    {"bg", server.host() + "/img/bg.png"}}}}}};
    creative_reply = json_reply(creative);
    template_reply = json_reply({{"success", true}, {"template", tpl}});
    // One path serves three kinds of request, told apart by query key: "cn" is statistics, "tpl"
    // is the template, and whatever has neither is taken as the creative request. The handler
    // holds this, so the environment must stay where it was built.
    server.route("/mivoka_xp.php", [this](const testenv::HttpHit& h) {
      if (h.query.count("cn")) return json_reply({{"success", true}});
      if (h.query.count("tpl")) return template_reply;
      return creative_reply;
    });
    server.route("/img/icon.png", png_reply());
    server.route("/img/bg.png", png_reply());
    engine::engine().events().add("MivokaAdsEvent", [this](const json& e) {
      statuses.push_back(e);
      return false;
    });
  }
  // The server's handlers read members declared after it: stop it before they go.
  ~LoaderEnv() { server.stop(); }
  // Changes only the answer, not the creative member, so tests copy creative, edit the copy and
  // pass it in.
  void serve_creative(const json& c) { creative_reply = json_reply(c); }
  std::shared_ptr<XpInterstitial> loader() {
    return lib_ads::new_xp_interstitial("app1", values);
  }
  // Runs frames until n status events came and no request is running.
  void settle(size_t n = 1) {
    testenv::pump_until([&] { return statuses.size() >= n; });
    testenv::pump_until([] { return engine::net::running_count() == 0; });
  }
  // Selects by the presence of the key, whatever its value, and keeps the order in which the
  // server recorded the hits.
  std::vector<testenv::HttpHit> house_hits(const std::string& key) const {
    std::vector<testenv::HttpHit> out;
    for (auto& h : server.hits())
      if (h.path == "/mivoka_xp.php" && h.query.count(key)) out.push_back(h);
    return out;
  }
  std::vector<std::string> status_names() const {
    std::vector<std::string> out;
    for (auto& s : statuses) out.push_back(s["status"]);
    return out;
  }
};

// Each case breaks one step of the load (creative, template, asset list or image) and leaves the
// steps before it working, so the info text shows which check ended the load.
TEST(XpLoader, LoadFailuresEndInOneNoads) {
  struct Case {
    std::string what;
    std::function<void(LoaderEnv&)> setup;
    std::string info;  // exact, or a prefix when it ends with "*"
    std::string extra;  // "url", "details" or ""
  };
  // Replaces just the image map inside the creative. The template part stays valid, so the load
  // gets past the template and fails on the asset.
  auto with_assets = [](LoaderEnv& e, json assets) {
    json c = e.creative;
    c["assets"]["assets"] = std::move(assets);
    e.serve_creative(c);
  };
  const std::vector<Case> cases = {
      {"creative 500", [](LoaderEnv& e) { e.creative_reply = json_reply({}, 500); },
       "creative status: 500", "url"},
      {"creative not JSON",
       [](LoaderEnv& e) { e.creative_reply = {.status = 200, .body = "<html>"}; },
       "Creative request failed", ""},
      {"creative without success",
       [](LoaderEnv& e) { e.serve_creative({{"success", false}, {"info", "no campaign"}}); },
       "Creative request failed", "details"},
      {"no template name",
       [](LoaderEnv& e) {
         json c = e.creative;
         c["assets"].erase("template");
         e.serve_creative(c);
       },
       "Error: template failed", ""},
      {"template name with a path",
       [](LoaderEnv& e) {
         json c = e.creative;
         // The template name is also its file name in xpcache, so a name with a path would point
         // outside that folder. It is reported just like a missing name.
         c["assets"]["template"] = "../tpl.json";
         e.serve_creative(c);
       },
       "Error: template failed", ""},
      {"template 404", [](LoaderEnv& e) { e.template_reply = json_reply({}, 404); },
       "template status: 404", "url"},
      {"template answer without template",
       [](LoaderEnv& e) { e.template_reply = json_reply({{"success", true}, {"info", "gone"}}); },
       "Error: layout template failed", "details"},
      {"creative without assets",
       [](LoaderEnv& e) {
         // The outer "assets" object stays, with template and sku; only the image map inside it
         // goes, so the template still loads first.
         json c = e.creative;
         c["assets"].erase("assets");
         e.serve_creative(c);
       },
       "Error: missing assets data", ""},
      {"asset URL with a scheme", [&](LoaderEnv& e) { with_assets(e, {{"a", "http://x/a.png"}}); },
       "Error: bad asset datahttp://x/a.png", ""},
      {"asset URL stepping out", [&](LoaderEnv& e) { with_assets(e, {{"a", "../x"}}); },
       "Error: bad asset data../x", ""},
      {"image network error",
       [&](LoaderEnv& e) { with_assets(e, {{"a", "127.0.0.1:1/a.png"}}); }, "*", ""},
      {"image 404", [&](LoaderEnv& e) { with_assets(e, {{"a", e.server.host() + "/none.png"}}); },
       "asset status: 404", "url"},
      {"image not a PNG type",
       [](LoaderEnv& e) {
         // The body is a valid PNG header, so the type alone can cause the failure: the parameter
         // after "image/png" is enough for a refusal. Images load in name order, so bg.png has
         // already been fetched when icon.png fails.
         e.server.route("/img/icon.png", {.status = 200, .body = png_bytes(),
                                          .content_type = "image/png; charset=x"});
       },
       "asset content_type error: image/png; charset=x", "url"},
      {"image 304 without a file",
       [](LoaderEnv& e) {
         // A 304 tells the client to use its stored copy, but the cache of a new environment has
         // none. The accepted content type makes sure that the status is what fails.
         e.server.route("/img/icon.png",
                        {.status = 304, .headers = {{"Content-Type", "image/png"}}});
       },
       "asset status: 304", "url"},
      {"image too large", [](LoaderEnv& e) { e.server.route("/img/icon.png", png_reply(png_bytes(4096, 4))); },
       "asset size error: *", "url"},
      {"image not PNG data",
       [](LoaderEnv& e) {
         // Status and type are both right here, so only the look at the bytes themselves can
         // refuse the image.
         e.server.route("/img/icon.png", {.status = 200, .body = "GIF89a....................",
                                          .content_type = "image/png"});
       },
       "asset content error: *", "url"},
  };
  for (const Case& c : cases) {
    // A new environment for each case starts with no cached files and no recorded events, so no
    // case can pass or fail because of an earlier one.
    LoaderEnv env;
    c.setup(env);
    auto l = env.loader();
    // True means only that the load has started; the failure arrives later as an event.
    EXPECT_TRUE(l->load_creative(json()));
    env.settle();
    // The condition is never true, so this pumps for its whole limit. It gives a wrong second
    // "noads" time to show up before the count is checked.
    testenv::pump_until([] { return false; }, 50);
    ASSERT_EQ(env.statuses.size(), 1u) << c.what;
    const json& s = env.statuses[0];
    EXPECT_EQ(s["status"], "noads") << c.what;
    const std::string info = s.value("info", "");
    // The bare "*" is tested first because it also ends with "*". It stands for a network error,
    // whose text is not fixed. "asset size error: *" is cut to "asset size error: ", and rfind
    // from position 0 then checks that info starts with it.
    if (c.info == "*")
      EXPECT_FALSE(info.empty()) << c.what;
    else if (c.info.ends_with("*"))
      EXPECT_EQ(info.rfind(c.info.substr(0, c.info.size() - 1), 0), 0u) << c.what << ": " << info;
    else
      EXPECT_EQ(info, c.info) << c.what;
    if (!c.extra.empty()) {
      EXPECT_TRUE(s.contains(c.extra) && !s[c.extra].is_null()) << c.what;
    }
    // The server's own "info" text is handed on as "details", while the event's "info" holds the
    // loader's message.
    if (c.extra == "details" && c.what == "creative without success") {
      EXPECT_EQ(s["details"], "no campaign");
    }
    EXPECT_FALSE(l->is_ready()) << c.what;
    // No refused image stays in the cache.
    EXPECT_FALSE(engine::files::exists(env.docs / "xpcache" / "icon.png")) << c.what;
    EXPECT_FALSE(engine::files::exists(env.docs / "xpcache" / "a.png")) << c.what;
  }
  // A loader without an app id sends nothing.
  LoaderEnv env;
  auto l = lib_ads::new_xp_interstitial("", env.values);
  // Here the refusal is immediate: the call returns false and the event is already recorded, so
  // nothing is pumped before the checks.
  EXPECT_FALSE(l->load_creative(json()));
  ASSERT_EQ(env.statuses.size(), 1u);
  EXPECT_EQ(env.statuses[0]["info"], "Error: missing app_id");
  EXPECT_TRUE(env.server.hits().empty());
}

TEST(XpLoader, AssetNamesAndUrls) {
  struct Case {
    // A json value and not a string, because a creative can hold any type there; the number 12
    // must be refused and not converted.
    json value;
    std::string suffix;
    std::optional<std::pair<std::string, std::string>> expected;  // filename, url
  };
  // The suffix goes before the last ".png" of the path, and the query and fragment stay in the URL
  // but not in the file name: "h/x.png?v=2#f" with "-hd" gives x-hd.png and h/x-hd.png?v=2#f. A
  // ".png" in a folder name does not count, and a .jpg gets no suffix. The refused values include
  // a scheme, a leading slash, "..", an empty last part, a space and a backslash.
  const std::vector<Case> cases = {
      {"h/img/icon.png", "", {{"icon.png", "h/img/icon.png"}}},
      {"h/img/icon.png", "-hd", {{"icon-hd.png", "h/img/icon-hd.png"}}},
      {"h/a.png.png", "-hd", {{"a.png-hd.png", "h/a.png-hd.png"}}},
      {"h/x.png?v=2#f", "-hd", {{"x-hd.png", "h/x-hd.png?v=2#f"}}},
      {"h.png/pic.jpg", "-hd", {{"pic.jpg", "h.png/pic.jpg"}}},
      {"http://h/a.png", "", std::nullopt},
      {"/h/a.png", "", std::nullopt},
      {"../x", "", std::nullopt},
      {"h/../a.png", "", std::nullopt},
      {"h/dir/", "", std::nullopt},
      {"h/a b.png", "", std::nullopt},
      {"h/a\\b.png", "", std::nullopt},
      {"", "", std::nullopt},
      {12, "", std::nullopt},
  };
  for (const Case& c : cases) {
    auto a = lib_ads::xp_asset(c.value, c.suffix);
    // This has to be an ASSERT: the lines below dereference both optionals and rely on them being
    // filled or empty together.
    ASSERT_EQ(a.has_value(), c.expected.has_value()) << c.value.dump();
    if (!a) continue;
    EXPECT_EQ(a->filename, c.expected->first) << c.value.dump();
    EXPECT_EQ(a->url, c.expected->second) << c.value.dump();
  }
}

TEST(XpLoader, CacheRules) {
  // The state of the cached template before the load. NoTplVersion differs from Same only in the
  // creative, which then names no version.
  enum class Tpl { None, Same, NoTplVersion, TextVersion, NotJson };
  struct Case {
    std::string what;
    Tpl cached;
    bool template_fetched;
  };
  for (const Case& c : {Case{"no file", Tpl::None, true}, Case{"same version", Tpl::Same, false},
                        Case{"creative without tpl_version", Tpl::NoTplVersion, true},
                        Case{"cached version \"x\"", Tpl::TextVersion, true},
                        Case{"cached file not JSON", Tpl::NotJson, true}}) {
    LoaderEnv env;
    const fs::path file = env.docs / "xpcache" / "tpl.json";
    // In the NoTplVersion case the cached file is in fact current, so the fetch can only come from
    // the creative not naming a version to compare with.
    if (c.cached == Tpl::Same || c.cached == Tpl::NoTplVersion) env.write_doc("xpcache/tpl.json", env.tpl);
    if (c.cached == Tpl::TextVersion) env.write_doc("xpcache/tpl.json", {{"version", "x"}});
    if (c.cached == Tpl::NotJson) std::ofstream(file) << "{broken";
    if (c.cached == Tpl::NoTplVersion) {
      json cr = env.creative;
      cr["assets"].erase("tpl_version");
      env.serve_creative(cr);
    }
    auto l = env.loader();
    l->load_creative(json());
    env.settle();
    EXPECT_EQ(env.status_names(), std::vector<std::string>{"loaded"}) << c.what;
    EXPECT_EQ(env.house_hits("tpl").size(), c.template_fetched ? 1u : 0u) << c.what;
    // The cache holds the inner template object, without the "success" wrapper of the answer. In
    // the "same version" case this also shows that the file was left as it was.
    EXPECT_EQ(engine::files::read_json(file), env.tpl) << c.what << ": the answer's template object";
  }

  // Images: one at a time in ascending asset name; a cached PNG is not fetched, a non-PNG file
  // under a cache name is; "-hd" names go into the name and the URL.
  LoaderEnv env;
  // Set before loader() is called. The fixture routes only the plain names, so the "-hd" images
  // need routes of their own.
  env.values.suffix = "-hd";
  env.server.route("/img/bg-hd.png", png_reply());
  env.server.route("/img/icon-hd.png", png_reply());
  // The file has the right name but the wrong content, so the loader must look at the bytes, fetch
  // the image and replace the file. The later checks expect the request and a PNG on disk.
  std::ofstream(env.docs / "xpcache" / "icon-hd.png") << "not a png";
  auto l = env.loader();
  l->load_creative(json());
  env.settle();
  ASSERT_EQ(env.status_names(), std::vector<std::string>{"loaded"});
  std::vector<std::string> images;
  for (auto& h : env.server.hits())
    if (h.path.starts_with("/img/")) images.push_back(h.path);
  EXPECT_EQ(images, (std::vector<std::string>{"/img/bg-hd.png", "/img/icon-hd.png"}));
  EXPECT_TRUE(lib_ads::xp_is_png_file(env.docs / "xpcache" / "icon-hd.png"));
  EXPECT_TRUE(l->is_ready());

  // A second load finds everything cached: ready at once, no image fetched again even when the
  // server now has another picture under the same URL.
  env.server.route("/img/bg-hd.png", png_reply(png_bytes(8, 8)));
  // Without this the old "loaded" would satisfy settle() at once, before the second load had
  // finished.
  env.statuses.clear();
  l->load_creative(json());
  env.settle();
  EXPECT_EQ(env.status_names(), std::vector<std::string>{"loaded"});
  // The count covers the whole test, so 1 means that the first load fetched the image and the
  // second did not.
  EXPECT_EQ(env.server.hit_count("/img/bg-hd.png"), 1);
  EXPECT_TRUE(env.logged("asset exists: bg-hd.png"));
}

// A view that records how it was built; its close is the view's own close.
struct TestView {
  // Copies are kept for every build, so a test can still call the on_close of a view that has
  // since been replaced.
  std::vector<lib_ads::XpCreativeParams> built;
  std::shared_ptr<engine::DisplayObject> last;
  bool give_nothing = false;
  void install() {
    // The builder holds a pointer to this TestView, which must therefore outlive every show that
    // uses it.
    lib_ads::set_view_builder([this](const lib_ads::XpCreativeParams& p) {
      built.push_back(p);
      if (give_nothing) return std::shared_ptr<engine::DisplayObject>();
      // Built at 0, 0 on purpose: when ShowAndClose finds the view at the screen centre, the
      // loader must have moved it there.
      last = engine::display::new_rect(nullptr, 0, 0, 100, 60);
      return last;
    });
  }
  // Reports the close first and then removes the view. Needs a show that really returned a view:
  // after give_nothing, built has a new entry but last still points to an older view or to
  // nothing.
  void close(bool clicked) {
    built.back().on_close(clicked);
    last->remove_self();
  }
};

TEST(XpLoader, ShowAndClose) {
  LoaderEnv env;
  TestView tv;
  tv.install();
  auto l = env.loader();
  l->load_creative(json());
  env.settle();
  ASSERT_TRUE(l->is_ready());

  l->show_creative();
  ASSERT_EQ(tv.built.size(), 1u);
  EXPECT_EQ(tv.built[0].template_data, env.tpl);
  EXPECT_EQ(tv.built[0].assets_data["sku"], "com.mivoka.cakeparty");
  EXPECT_EQ(env.status_names(), (std::vector<std::string>{"loaded", "displayed"}));
  EXPECT_TRUE(runtime::globals().KEY_EVENT_BLOCKED);
  // Showing uses the creative up, which is why the second show below fails with "Creative not
  // ready" while the first view stays open.
  EXPECT_TRUE(l->creative_data.is_null());
  const auto& sc = engine::screen();
  EXPECT_EQ(tv.last->x(), sc.content_width / 2);
  EXPECT_EQ(tv.last->y(), sc.content_height / 2);
  // The backdrop lies right under the view, over everything else, and swallows touches.
  auto& root = engine::stage().root();
  ASSERT_GE(root.num_children(), 2);
  EXPECT_EQ(root.child(root.num_children() - 1), tv.last);
  auto backdrop = root.child(root.num_children() - 2);
  EXPECT_EQ(backdrop, l->bg_overlay);
  // The origin is subtracted twice so that the backdrop also covers the margins outside the
  // content area: a content width of 480 with an origin of -40 gives 480 + 80 = 560.
  EXPECT_EQ(backdrop->width(), sc.content_width - 2 * sc.origin_x);
  EXPECT_EQ(backdrop->height(), sc.content_height - 2 * sc.origin_y);
  EXPECT_TRUE(backdrop->has_touch_listeners());
  testenv::pump_until([] { return engine::net::running_count() == 0; });  // statistics in order

  // A second show without a new load.
  l->show_creative();
  EXPECT_EQ(env.statuses.back()["status"], "display_error");
  EXPECT_EQ(env.statuses.back()["info"], "Creative not ready");

  // The view closes through the action: "clicked" before "closed"; the flag and backdrop go.
  env.statuses.clear();
  tv.close(true);
  EXPECT_EQ(env.status_names(), (std::vector<std::string>{"clicked", "closed"}));
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
  EXPECT_FALSE(l->view);
  EXPECT_TRUE(backdrop->is_removed());
  testenv::pump_until([] { return engine::net::running_count() == 0; });

  // Statistics: loaded, displayed and clicked, with the request id; the click carries the token
  // of the install id and the creative's package.
  auto stats = env.house_hits("cn");
  // Exactly three: "display_error" and "closed" are events as well, but they send no statistics.
  ASSERT_EQ(stats.size(), 3u);
  EXPECT_EQ(stats[0].query["cn"], "loaded");
  EXPECT_EQ(stats[1].query["cn"], "displayed");
  EXPECT_EQ(stats[2].query["cn"], "clicked");
  EXPECT_EQ(stats[0].query["rid"], "77");
  EXPECT_EQ(stats[1].query.count("asku"), 0u);
  EXPECT_EQ(stats[2].query["asku"],
            lib_ads::xp_token(env.values.install_id + "com.mivoka.cakeparty", env.values.install_id));

  // The back key (the view's close without a click): "closed" alone; a creative without a sku
  // sends its click statistics without "asku".
  json no_sku = env.creative;
  no_sku["assets"].erase("sku");
  env.serve_creative(no_sku);
  l->load_creative(json());
  // Two events, "clicked" and "closed", are still in the list, so the new "loaded" is the third. A
  // smaller count would return before the load had finished.
  env.settle(3);
  l->show_creative();
  env.statuses.clear();
  tv.close(false);
  EXPECT_EQ(env.status_names(), std::vector<std::string>{"closed"});

  // The debug event closes as the view would, clicked passed on.
  l->load_creative(json());
  // Only "closed" is left from the step before, so "loaded" is the second event.
  env.settle(2);
  l->show_creative();
  testenv::pump_until([] { return engine::net::running_count() == 0; });
  // Keeps the object alive past the close, so that its removal can be checked. The test never
  // calls remove_self() on it; the loader has to take it down.
  auto open = tv.last;
  env.statuses.clear();
  engine::engine().events().dispatch({{"name", "debug_close_creative"}, {"clicked", true}});
  EXPECT_EQ(env.status_names(), (std::vector<std::string>{"clicked", "closed"}));
  EXPECT_TRUE(open->is_removed());
  testenv::pump_until([] { return engine::net::running_count() == 0; });
  auto clicks = env.house_hits("cn");
  ASSERT_EQ(clicks.back().query["cn"], "clicked");
  // The server still hands out the creative without a sku, so this click has no package to build a
  // token from.
  EXPECT_EQ(clicks.back().query.count("asku"), 0u);
}

TEST(XpLoader, ShowFailuresAndAReplacedView) {
  LoaderEnv env;
  TestView tv;
  tv.install();
  auto l = env.loader();
  // Clears the events first so that settle() waits for the new "loaded". An ASSERT inside a lambda
  // leaves only the lambda, so a failed load is recorded but the test goes on.
  auto load = [&] {
    env.statuses.clear();
    l->load_creative(json());
    env.settle();
    ASSERT_TRUE(l->is_ready());
  };

  load();
  tv.give_nothing = true;
  l->show_creative();
  EXPECT_EQ(env.statuses.back()["info"], "Creative creation error");
  // A builder that returns nothing must not leave the keys blocked, since there would be no view
  // whose close could release them.
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);

  load();
  // The load ended with the creative ready, yet the show fails once the file is gone: the template
  // is read from the cache when the creative is shown.
  engine::files::remove_file(env.docs / "xpcache" / "tpl.json");
  l->show_creative();
  EXPECT_EQ(env.statuses.back()["info"], "Creative data error");

  // A view still open when the next creative shows is destroyed without its close notification.
  tv.give_nothing = false;
  load();
  l->show_creative();
  // A copy, not a reference: the next show adds to built, and the vector may then move its
  // elements.
  auto first = tv.built.back();
  auto first_view = tv.last;
  load();
  l->show_creative();
  EXPECT_TRUE(first_view->is_removed());
  env.statuses.clear();
  // A late close from the replaced view must change nothing: no event is sent, and the second view
  // stays the loader's current one.
  first.on_close(false);
  EXPECT_TRUE(env.statuses.empty());
  EXPECT_TRUE(l->view);
  tv.close(false);
  EXPECT_EQ(env.status_names(), std::vector<std::string>{"closed"});
}

TEST(XpLoader, ANewLoadCancelsTheRunningOne) {
  LoaderEnv env;
  // The delay keeps the first request open long enough for the second load to start. The second
  // creative answer is delayed too, as both come from this reply.
  env.creative_reply.delay_ms = 200;
  auto l = env.loader();
  l->load_creative(json());
  // Waits until the server has the first request, so that the second load really has a running one
  // to cancel.
  testenv::pump_until([&] { return env.server.hits().size() >= 1; });
  l->load_creative(json());
  env.settle();
  // Pumps well past the 200 ms delay, so an answer to the cancelled request would show up as an
  // extra event.
  testenv::pump_until([] { return false; }, 400);
  EXPECT_EQ(env.status_names(), std::vector<std::string>{"loaded"})
      << "the first answer never arrives";
  // Counts the creative requests by subtraction, because the statistics and template requests
  // carry "aaid" too. Two creative requests, one template and one "loaded" statistics make 4 - 1 -
  // 1 = 2: the first load did reach the server, but got no further than its creative request.
  EXPECT_EQ(env.house_hits("aaid").size() - env.house_hits("cn").size() -
                env.house_hits("tpl").size(),
            2u);
  l->destroy();
  EXPECT_FALSE(l->download_request);
}

// The sample creative of the fixture folder, through the loader and the real view.
TEST(XpLoader, TheSampleCreativeShows) {
  LoaderEnv env;
  const fs::path dir = fs::path(MIVOKA_SOURCE_DIR) / "tests" / "fixtures" / "house_ads";
  // Dereferences the result without a check, so every fixture file named in this test must exist.
  auto file = [&](const std::string& n) { return *engine::files::read_file(dir / n); };
  std::string doc = file("creative_ok.json");
  // Puts the loopback address in place of each 8-character mark. Searching again from the start
  // ends because the host text does not contain the mark.
  for (size_t at = doc.find("{{HOST}}"); at != std::string::npos; at = doc.find("{{HOST}}"))
    doc.replace(at, 8, env.server.host());
  env.creative_reply = {.status = 200, .body = doc, .content_type = "application/json"};
  // The fixture file holds only the template object, so it is wrapped here in the answer format
  // that the loader expects.
  env.template_reply =
      json_reply({{"success", true}, {"template", json::parse(file("tpl_landscape.json"))}});
  for (const char* n : {"xp_bg.png", "xp_icon.png", "xp_title.png", "xp_play.png", "xp_close.png"})
    env.server.route(std::string("/house_ads/") + n, png_reply(file(n)));
  auto l = env.loader();
  l->load_creative(json());
  env.settle();
  ASSERT_EQ(env.status_names(), std::vector<std::string>{"loaded"});
  l->show_creative();
  ASSERT_EQ(env.statuses.back()["status"], "displayed");
  ASSERT_TRUE(l->view);
  env.advance(100);
  screenshot("xp_loader_shown.png");
  // Its own close control ends it: "closed", and the backdrop goes.
  auto backdrop = l->bg_overlay;
  // No TestView is installed in this test, so the cast also checks that the loader built an
  // XpCreativeView by itself.
  auto view = std::dynamic_pointer_cast<lib_ads::XpCreativeView>(l->view);
  ASSERT_TRUE(view);
  view->close(false);
  EXPECT_EQ(env.statuses.back()["status"], "closed");
  EXPECT_TRUE(backdrop->is_removed());
  EXPECT_FALSE(runtime::globals().KEY_EVENT_BLOCKED);
}

}  // namespace
