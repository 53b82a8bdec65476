// The house-ad network: tokens as the server decodes them, the common query, the referrer
// check, the adapter's loads and shows and the translation of the loader's status events.
#include <gtest/gtest.h>

#include <fstream>

#include "ads_env.h"
#include "engine/net/net.h"
#include "lib_ads/lib_ads_mivoka.h"
#include "lib_ads/lib_ads_utils.h"
#include "support/http_fixture.h"

namespace {

using lib_ads::LibAdsMivoka;

// Expected wherever no advertising id is set: the init event reports this id, and the token is
// built from it.
constexpr const char* kNil = "00000000-0000-0000-0000-000000000000";
// A second id shows that the token really depends on its input.
constexpr const char* kOtherId = "3f6c1b2a-8d4e-4f0a-9b7c-1e2d3c4b5a69";
// The expected tokens are fixed literals, so a change in their construction fails here. Their
// characters matter as well: this one contains '/', kOtherToken has '+' and '/', and
// kNilPackageToken ends in '==', all of which a URL query must escape.
constexpr const char* kNilToken = "gfOHv1VB/j0qDCeCZRiEQj1fEuPZt29lYaK9PnFts6g56eDUex0BvwW9IdjwaJwR";
constexpr const char* kOtherToken =
    "S4hVzo749Poaw/RI3pYX4WNLeRcvrjXTkMh4L8GFRUzyP0RU+/F4cXTduTcKa/0T";
// Belongs to the id followed directly by the package name, with no separator. The name is the
// "sku" that HouseEnv configures, so the two have to change together.
constexpr const char* kNilPackageToken =
    "gfOHv1VB/j0qDCeCZRiEQj1fEuPZt29lYaK9PnFts6gCu1ZvEzTyFHVkMjvQf7NbiRyk8k5IRJUzHgI1MNyK2g==";

// An ads environment whose house server is the loopback fixture.
struct HouseEnv : AdsEnv {
  // Declared before the server, so it is destroyed after it: the route handler reads this member
  // for each referrer request.
  testenv::HttpReply referrer_reply;
  testenv::HttpFixture server;
  std::vector<json> ad_events;    // "interstitial_event"
  std::vector<json> init_events;  // "lib_ads_event"

  // The listeners and the route capture this, so the object must stay where it was built and must
  // not be copied or moved.
  explicit HouseEnv(const std::string& flavour = "play") : AdsEnv(flavour) {
    use_real_web();
    cfg()["network_mode"] = "http://";
    cfg()["xp_server_host"] = server.host();
    cfg()["sku"] = "com.mivoka.quintaro";
    cfg()["orientation"] = "landscape";
    cfg()["app_version"] = "1.43";
    auto& ev = engine::engine().events();
    ev.add("interstitial_event", [this](const json& e) {
      ad_events.push_back(e);
      return false;
    });
    ev.add("lib_ads_event", [this](const json& e) {
      init_events.push_back(e);
      return false;
    });
    referrer_answers(200, R"({"success":true})");
    server.route("/mivoka_xp.php", [this](const testenv::HttpHit& h) {
      // Both kinds of request share one path, and the "ref" key is what tells them apart. Whatever
      // lacks it is a creative request and gets "no campaign", so a load in this environment ends
      // without fill.
      if (h.query.count("ref")) return referrer_reply;
      return testenv::HttpReply{
          .status = 200, .body = R"({"success":false,"info":"no campaign"})",
          .content_type = "application/json"};
    });
  }
  void referrer_answers(int status, std::string body) {
    referrer_reply = {.status = status, .body = std::move(body),
                      .content_type = "application/json"};
  }
  // Pass true for the referrer requests and false for the creative ones. The result is a copy in
  // order of arrival, so index 0 is the first load.
  std::vector<testenv::HttpHit> requests(bool referrer) const {
    std::vector<testenv::HttpHit> out;
    for (auto& h : server.hits())
      if (h.path == "/mivoka_xp.php" && (h.query.count("ref") > 0) == referrer) out.push_back(h);
    return out;
  }
  std::shared_ptr<LibAdsMivoka> module() { return std::make_shared<LibAdsMivoka>(); }
  // Runs frames until the server has seen n requests and their answers were delivered.
  void settle(size_t n) {
    // Two waits are needed: a request the server has seen may still have its answer under way, and
    // the adapter's events come only after delivery. The count covers every hit since the fixture
    // began, so a test that settled at 2 waits for 3 next.
    testenv::pump_until([&] { return server.hits().size() >= n; });
    testenv::pump_until([] { return engine::net::running_count() == 0; });
  }
};

// The key names of a query, in order.
std::vector<std::string> query_keys(const std::string& url) {
  std::vector<std::string> keys;
  auto q = url.find('?');
  if (q == std::string::npos) return keys;
  std::string rest = url.substr(q + 1);
  size_t pos = 0;
  // The comparison includes the end, so an empty last pair is still reported: "a=1&" gives "a" and
  // then, at position 4 of 4, an empty key. A stray trailing '&' thus shows up in a comparison.
  while (pos <= rest.size()) {
    size_t amp = rest.find('&', pos);
    std::string pair = rest.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    // A pair without '=' yields its whole text as the key, because substr accepts npos as the
    // length.
    keys.push_back(pair.substr(0, pair.find('=')));
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  return keys;
}

TEST(HouseAdTokens, MatchTheWrittenConstruction) {
  EXPECT_EQ(lib_ads::xp_token(kNil, kNil), kNilToken);
  EXPECT_EQ(lib_ads::xp_token(kOtherId, kOtherId), kOtherToken);
  EXPECT_EQ(lib_ads::xp_token(std::string(kNil) + "com.mivoka.quintaro", kNil), kNilPackageToken);
}

TEST(HouseAdTokens, TheServerDecodesThemExactly) {
  struct Case {
    std::optional<std::string> adid;
    std::string aaid;
  };
  for (const Case& c : {Case{std::nullopt, kNilToken}, Case{kOtherId, kOtherToken}}) {
    HouseEnv env;
    // The id lives in a shared object, so it is set before init, which puts it into its event and
    // into the referrer request.
    lib_ads::lib_ads_utils().ADID = c.adid;
    auto m = env.module();
    m->init({{"pid", "house"}});
    m->load_interstitial({{"pid", "house"}});
    // Two requests are due: init sends the referrer check and the load asks for a creative.
    env.settle(2);
    auto creative = env.requests(false);
    auto referrer = env.requests(true);
    ASSERT_EQ(creative.size(), 1u);
    ASSERT_EQ(referrer.size(), 1u);
    // The fixture has already decoded the query. A '+' sent without escaping would be read as a
    // space by form decoding, and the comparison would fail.
    EXPECT_EQ(creative[0].query["aaid"], c.aaid) << "'+' and '/' arrive intact";
    EXPECT_EQ(referrer[0].query["ref"], "ref");
    // The package token is written out for the unset id alone, so asku can be compared in that
    // case only.
    if (!c.adid) {
      EXPECT_EQ(referrer[0].query["asku"], kNilPackageToken) << "'=' padding kept";
    }
    ASSERT_EQ(env.init_events.size(), 1u);
    EXPECT_EQ(env.init_events[0]["ADID"], c.adid.value_or(kNil));
    EXPECT_EQ(env.init_events[0]["AAID"], c.aaid);
    EXPECT_EQ(env.init_events[0]["AppId"], "house");
    EXPECT_EQ(env.init_events[0]["success"], true);
  }
}

// The server's parameters are pinned by name and order. The "api" key exists on Android only and
// comes last, so the common part is the same on both platforms.
TEST(HouseAdQuery, KeyOrderAndPlatformTail) {
  HouseEnv env;
  auto values = lib_ads::xp_module_values();
  EXPECT_EQ(values.endpoint, "http://" + env.server.host() + "/mivoka_xp.php");
  std::vector<std::string> common = {"o", "s", "aaid", "w", "h", "a", "q",
                                     "app_version", "app_version_string", "build"};
  env.device.platform = "android";
  auto with_api = common;
  with_api.push_back("api");
  EXPECT_EQ(query_keys(lib_ads::xp_common_query(values, "p1")), with_api);
  // The values object was made before the platform changed, yet the tail follows the change: the
  // platform is read when the query is built.
  env.device.platform = "ios";
  // An empty app id keeps the key "a" in its place with an empty value, so the key list does not
  // shrink.
  EXPECT_EQ(query_keys(lib_ads::xp_common_query(values, "")), common);

  // Composed values are percent-encoded; "a" is empty without an app id.
  std::string q = lib_ads::xp_common_query(values, "a&b");
  // The '&' inside the id becomes %26. Left as it is, it would end the value after "a" and start a
  // new key "b". The outer '&' signs in the pattern pin the value's full extent.
  EXPECT_NE(q.find("&a=a%26b&"), std::string::npos) << q;
  EXPECT_NE(lib_ads::xp_common_query(values, "").find("&a=&q="), std::string::npos);
  EXPECT_NE(q.find("&w=480&h=320&"), std::string::npos) << q;
}

TEST(HouseAdQuery, StatisticsAndUrlParams) {
  const std::string base = "http://h/mivoka_xp.php?o=landscape";
  // A null request id leaves "rid=" empty and does not print the word null. A number is written as
  // digits and a string is percent-encoded.
  EXPECT_EQ(lib_ads::xp_statistics_url(base, "loaded", json()), base + "&cn=loaded&rid=");
  // The token passed here is dropped: asku is added for "clicked" but not for "displayed".
  EXPECT_EQ(lib_ads::xp_statistics_url(base, "displayed", 42, "tok"),
            base + "&cn=displayed&rid=42");
  EXPECT_EQ(lib_ads::xp_statistics_url(base, "clicked", "r 1", "a+b="),
            base + "&cn=clicked&rid=r%201&asku=a%2Bb%3D");

  struct Case {
    json params;
    std::string kept;
  };
  // The text is taken whole or not at all. A space, a '#', a control character, a length of 513 or
  // a value that is no string gives an empty result, so "&a b" does not become "&a".
  const std::vector<Case> cases = {
      {"&camp=7&x=1", "&camp=7&x=1"},
      {json(), ""},
      {"&a b", ""},
      {"&frag#x", ""},
      {std::string("&\x01"), ""},
      {std::string(513, 'x'), ""},
      {12, ""},
  };
  for (auto& c : cases)
    EXPECT_EQ(lib_ads::xp_url_params({{"pid", "p"}, {"url_params", c.params}}), c.kept)
        << c.params.dump();

  // Only the creative request carries them.
  HouseEnv env;
  auto m = env.module();
  m->init({});
  m->load_interstitial({{"pid", "p"}, {"url_params", "&camp=7"}});
  env.settle(2);
  auto creative = env.requests(false);
  ASSERT_EQ(creative.size(), 1u);
  EXPECT_EQ(creative[0].query["camp"], "7");
  // Checked on the raw target, since the parsed query does not keep the order. The extra
  // parameters follow the common ones.
  EXPECT_EQ(query_keys(creative[0].target).back(), "camp");
  EXPECT_EQ(env.requests(true)[0].query.count("camp"), 0u);
}

// The request is repeated at each start until lam_ref.json says checked is true. A missing file,
// broken JSON and checked = false count the same: not yet done.
TEST(HouseAdReferrer, SentUntilItOnceSucceeds) {
  enum class File { Missing, Unreadable, WithoutChecked, Checked };
  struct Case {
    File file;
    bool sent;
  };
  for (const Case& c : {Case{File::Missing, true}, Case{File::Unreadable, true},
                        Case{File::WithoutChecked, true}, Case{File::Checked, false}}) {
    HouseEnv env;
    if (c.file == File::Unreadable) std::ofstream(env.docs / "lam_ref.json") << "{not json";
    if (c.file == File::WithoutChecked) env.write_doc("lam_ref.json", {{"checked", false}});
    if (c.file == File::Checked) env.write_doc("lam_ref.json", {{"checked", true}});
    auto m = env.module();
    m->init({});
    m->load_interstitial({{"pid", "p"}});  // a request that always goes out, to wait on
    // With the referrer there are two requests to wait for, without it just the creative. Waiting
    // for 2 in the checked case would run into the pump's limit.
    env.settle(c.sent ? 2 : 1);
    EXPECT_EQ(env.requests(true).size(), c.sent ? 1u : 0u) << static_cast<int>(c.file);
    if (c.sent) {
      // The whole document is compared, so a success replaces broken or older content completely.
      EXPECT_EQ(env.doc_file("lam_ref.json"), json({{"checked", true}}));
    }
    // The cache directory is there in all four cases, whether or not the referrer check was due.
    EXPECT_TRUE(std::filesystem::is_directory(env.docs / "xpcache"));
  }
}

TEST(HouseAdReferrer, AnswersDecideWhetherItIsRecorded) {
  // Scripted answers: a real 304 carries no body, so this is where "304 + success" is shown.
  struct Case {
    int status;  // 0: network error
    std::string body;
    bool written;
    std::string logged;
  };
  // Status and body must both agree: 304 passes with success 1, which counts as true, while a 500
  // is refused although its body says success. Null and a body that is no JSON are both logged as
  // data errors.
  const std::vector<Case> cases = {
      {304, R"({"success":1})", true, ""},
      {200, R"({"success":null})", false, "on_referrer_request data error: "},
      {200, "<html>", false, "on_referrer_request data error: "},
      {500, R"({"success":true})", false, "on_referrer_request status error: 500"},
      {0, "", false, "on_referrer_request error: "},
  };
  for (auto& c : cases) {
    AdsEnv env;
    env.cfg()["network_mode"] = "http://";
    env.cfg()["xp_server_host"] = "xp.test";
    // The test keeps no reference to this adapter beyond the statement, yet the answer that
    // arrives later must still be handled and recorded.
    std::make_shared<LibAdsMivoka>()->init({});
    ASSERT_EQ(env.urls.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest of the URL is the token.
    EXPECT_EQ(env.urls[0].rfind("http://xp.test/mivoka_xp.php?ref=ref&asku=", 0), 0u);
    if (c.status == 0)
      env.network_error();
    else
      env.answer(c.status, c.body);
    EXPECT_EQ(env.doc_file("lam_ref.json").has_value(), c.written) << c.status << c.body;
    if (!c.logged.empty()) {
      EXPECT_TRUE(env.logged(c.logged)) << c.logged;
    }
    // The next start asks again unless it was recorded.
    std::make_shared<LibAdsMivoka>()->init({});
    // A new adapter knows of the earlier answer only through the file. The total therefore stays
    // at 1 when it was recorded and rises to 2 when it was not.
    EXPECT_EQ(env.urls.size(), c.written ? 1u : 2u);
  }
}

TEST(HouseAdAdapter, Loads) {
  // Before init.
  {
    HouseEnv env;
    auto m = env.module();
    // The refusal is reported at once as a failed "preload" event, so the caller hears an outcome
    // without any frames being run.
    m->load_interstitial({{"pid", "p"}});
    ASSERT_EQ(env.ad_events.size(), 1u);
    EXPECT_EQ(env.ad_events[0]["action"], "preload");
    EXPECT_EQ(env.ad_events[0]["success"], false);
    EXPECT_EQ(env.ad_events[0]["info"], "not initialized");
    EXPECT_EQ(env.ad_events[0]["provider"], "mivoka");
  }
  // No pid: no event, no request.
  {
    HouseEnv env;
    // Marking the check as done keeps the referrer request away, so any hit on the server would
    // come from the loads.
    env.write_doc("lam_ref.json", {{"checked", true}});
    auto m = env.module();
    m->init({});
    m->load_interstitial({{"tid", "x"}});
    m->load_interstitial(json());
    // The condition never holds, so frames run for the whole limit. This gives an unwanted request
    // or event time to appear before its absence is checked.
    testenv::pump_until([] { return false; }, 100);
    EXPECT_TRUE(env.ad_events.empty());
    EXPECT_TRUE(env.server.hits().empty());
    EXPECT_FALSE(m->interstitial);
  }
  // Ready: "already loaded", no request.
  {
    HouseEnv env;
    env.write_doc("lam_ref.json", {{"checked", true}});
    auto m = env.module();
    m->init({});
    m->load_interstitial({{"pid", "p"}});
    env.settle(1);
    ASSERT_TRUE(m->interstitial);
    // The fixture never delivers a creative, so the ready state is set by hand on the interstitial
    // object the first load created.
    m->interstitial->_is_ready = true;
    // Drops the "no campaign" result of the first load, so the count of 1 below belongs to the
    // second load alone.
    env.ad_events.clear();
    m->load_interstitial({{"pid", "p"}});
    testenv::pump_until([] { return false; }, 100);
    ASSERT_EQ(env.ad_events.size(), 1u);
    EXPECT_EQ(env.ad_events[0]["success"], true);
    EXPECT_EQ(env.ad_events[0]["info"], "already loaded");
    EXPECT_EQ(env.server.hits().size(), 1u);
    // The query both returns the state and sends an "is_loaded" event, which the next line finds
    // as the newest one.
    EXPECT_TRUE(m->is_interstitial_loaded({}));
    EXPECT_EQ(env.ad_events.back()["action"], "is_loaded");
  }
  // Second init: "Already inititalized", no second referrer; two pid values keep the first.
  {
    HouseEnv env;
    auto m = env.module();
    m->init({{"pid", "first"}});
    // Repeating init is harmless by contract: it reports success with its own info text and does
    // not send the referrer check again, although the first one may still be unanswered.
    m->init({{"pid", "first"}});
    ASSERT_EQ(env.init_events.size(), 2u);
    EXPECT_EQ(env.init_events[1]["success"], true);
    EXPECT_EQ(env.init_events[1]["info"], "Already inititalized");
    m->load_interstitial({{"pid", "first"}});
    env.settle(2);
    m->load_interstitial({{"pid", "second"}});
    // The total of 3 is one referrer request and two creative ones.
    env.settle(3);
    EXPECT_EQ(env.requests(true).size(), 1u);
    auto creative = env.requests(false);
    ASSERT_EQ(creative.size(), 2u);
    EXPECT_EQ(creative[0].query["a"], "first");
    // The second load asked for "second", but the request still carries the pid the adapter was
    // first used with.
    EXPECT_EQ(creative[1].query["a"], "first");
    // The served "no campaign" answer ended each load without fill.
    ASSERT_FALSE(env.ad_events.empty());
    EXPECT_EQ(env.ad_events.back()["action"], "preload");
    EXPECT_EQ(env.ad_events.back()["success"], false);
    // The "info" text of the server's answer arrives as "details" inside the nested _event.
    EXPECT_EQ(env.ad_events.back()["_event"]["details"], "no campaign");
  }
}

// A caller that opened a full screen wait depends on "closed" to end it, so a show with nothing
// loaded has to send that event too and not just return.
TEST(HouseAdAdapter, ShowWithoutACreativeEndsTheFullScreenWait) {
  HouseEnv env;
  auto m = env.module();
  m->init({});
  m->show_interstitial({{"pid", "p"}});
  ASSERT_EQ(env.ad_events.size(), 1u);
  EXPECT_EQ(env.ad_events[0]["action"], "closed");
  EXPECT_EQ(env.ad_events[0]["info"], "Creative not ready");
  // This event comes from the adapter itself. The nested _event exists where a loader status was
  // translated, so it is absent here.
  EXPECT_FALSE(env.ad_events[0].contains("_event"));
}

TEST(HouseAdAdapter, TranslatesTheLoaderStatuses) {
  struct Case {
    std::string status;
    json expected;  // fields of the ad event; null: none sent
  };
  // Both "closed" and "display_error" become "closed", so a failed display ends the wait as well,
  // with the reason in info. A status without a translation, such as "downloading", sends nothing.
  const std::vector<Case> cases = {
      {"loaded", {{"action", "preload"}, {"success", true}}},
      {"noads", {{"action", "preload"}, {"success", false}, {"info", "why"}}},
      {"displayed", {{"action", "displayed"}}},
      {"clicked", {{"action", "clicked"}}},
      {"closed", {{"action", "closed"}}},
      {"display_error", {{"action", "closed"}, {"info", "why"}}},
      {"downloading", json()},
  };
  for (auto& c : cases) {
    HouseEnv env;
    env.write_doc("lam_ref.json", {{"checked", true}});
    auto m = env.module();
    m->init({});
    // This loader is not the adapter's own and gets no reference to it, so its status can reach
    // the adapter only as an event. That is why init has to come first.
    auto loader = lib_ads::new_xp_interstitial("p", lib_ads::xp_module_values());
    // The extra fields try to replace "status" on purpose. The loader's own value must win, while
    // "info" is passed through.
    loader->notify(c.status, {{"info", "why"}, {"status", "overridden"}});
    if (c.expected.is_null()) {
      EXPECT_TRUE(env.ad_events.empty()) << c.status;
      continue;
    }
    ASSERT_EQ(env.ad_events.size(), 1u) << c.status;
    const json& e = env.ad_events[0];
    // Compares just the listed fields, so an event may carry more than the table names.
    for (auto& [k, v] : c.expected.items()) EXPECT_EQ(e[k], v) << c.status << " " << k;
    EXPECT_EQ(e["provider"], "mivoka");
    EXPECT_EQ(e["_event"]["status"], c.status) << "the fixed fields win";
    EXPECT_EQ(e["_event"]["type"], "interstitial");
  }
  // Events of other providers or types are not translated.
  HouseEnv env;
  auto m = env.module();
  m->init({});
  // Each of the two events differs from an accepted one in a single field, first the provider and
  // then the type, so both conditions are tested on their own.
  m->on_adsRequest({{"name", "MivokaAdsEvent"}, {"provider", "other"}, {"type", "interstitial"},
                    {"status", "loaded"}});
  m->on_adsRequest({{"name", "MivokaAdsEvent"}, {"provider", "mivoka"}, {"type", "banner"},
                    {"status", "loaded"}});
  EXPECT_TRUE(env.ad_events.empty());
}

TEST(HouseAdAdapter, IsARegisteredUnit) {
  AdsEnv env;
  auto a = lib_ads::adapter_registry().load("lib_ads_mivoka");
  ASSERT_TRUE(a);
  // The entry points can be tested for presence, and an unset one means the unit is not supported.
  // This network offers interstitials alone, so the loaders of the other units must stay empty.
  EXPECT_TRUE(a->init && a->load_interstitial && a->show_interstitial && a->onSystemEvent);
  EXPECT_FALSE(a->load_banner || a->load_video || a->load_rewarded_video || a->load_panel);
}

}  // namespace
