#include "services/lib_remote_config.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "runtime/runtime_env.h"
#include "runtime/start.h"
#include "support/http_fixture.h"

namespace rc = services::lib_remote_config;
using nlohmann::json;

namespace {

constexpr const char* kKeys[] = {"rateDialog", "more_mivoka_games", "show_crosspromo_icon",
                                 "sub_popup_initial_show"};

// A play-flavour environment whose configuration host is a loopback server, recording every
// remote_config_event.
struct RcEnv : RuntimeEnv {
  explicit RcEnv(bool debug = false) : RuntimeEnv("play", debug) {
    settings()["network_mode"] = "http://";
    settings()["remote_config_host"] = server.host();
    engine::engine().events().add(rc::kEventName, [this](const json& e) {
      events.push_back(e);
      return false;
    });
  }
  testenv::HttpFixture server;
  std::vector<json> events;
  // Runs a client against a fixed reply and waits for its event.
  void run(const testenv::HttpReply& reply) {
    server.route(rc::kPath, reply);
    rc::new_config()->get_config();  // the caller keeps nothing
    ASSERT_TRUE(testenv::pump_until([&] { return !events.empty(); }));
  }
};

testenv::HttpReply json_reply(const std::string& body, int status = 200) {
  return {.status = status, .body = body, .content_type = "application/json"};
}

}  // namespace

TEST(RemoteConfig, RequestsTheExactUrl) {
  RcEnv env;
  env.run(json_reply(R"({"success":1})"));
  ASSERT_EQ(env.server.hit_count(rc::kPath), 1);
  EXPECT_EQ(env.server.hits().front().target,
            "/c/mivoka_rc.php?a=quintaro&s=play&v=1.43&vs=1.43&b=2026.1&as=0");
}

TEST(RemoteConfig, CoppaGivesAs) {
  const std::vector<std::pair<json, std::string>> rows = {
      {json(), "0"}, {false, "1"}, {"false", "1"}, {true, "0"}};
  for (const auto& [coppa, as] : rows) {
    RuntimeEnv env;
    if (!coppa.is_null()) env.session()["coppa"] = coppa;
    auto url = rc::new_config()->get_url();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->substr(url->size() - 5), "&as=" + as) << coppa.dump();
  }
}

TEST(RemoteConfig, AnswersGiveStatusInfoAndKeys) {
  struct Row {
    const char* label;
    testenv::HttpReply reply;
    bool unreachable;
    std::string status;
    std::string info;  // for "error"; for "refresh" the expected keys below
    json keys;         // the four keys after the answer (absent: unset)
  };
  const json defaults = {{"rateDialog", false}};
  const std::vector<Row> rows = {
      {"full", json_reply(R"({"success":1,"rd":"1","mg":1,"xp":true,"su":"12","extra":2})"), false,
       "refresh", "",
       {{"rateDialog", true}, {"more_mivoka_games", true}, {"show_crosspromo_icon", false},
        {"sub_popup_initial_show", 12}}},
      {"success 0", json_reply(R"({"success":0,"rd":1})"), false, "refresh", "",
       {{"rateDialog", true}}},
      {"success false", json_reply(R"({"success":false,"rd":1})"), false, "error",
       "unsuccessful config response", defaults},
      {"500", json_reply(R"({"success":1,"rd":1})", 500), false, "error", "bad response code: 500",
       defaults},
      {"not json", json_reply("oops"), false, "error", "unsuccessful config response", defaults},
      {"unreachable", json_reply("{}"), true, "error", "", defaults},
      {"success only", json_reply(R"({"success":"yes"})"), false, "refresh", "", defaults},
      {"su not a number", json_reply(R"({"success":1,"su":"lots","mg":null})"), false, "refresh", "",
       {{"rateDialog", false}, {"sub_popup_initial_show", 0}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    RcEnv env;
    if (row.unreachable) env.server.stop();
    env.run(row.reply);
    ASSERT_EQ(env.events.size(), 1u);
    const json& e = env.events.front();
    EXPECT_EQ(e["name"], rc::kEventName);
    EXPECT_EQ(e["status"], row.status);
    if (row.status == "error") {
      if (row.info.empty()) {
        EXPECT_FALSE(e.value("info", "").empty()) << "the network's own error text";
      } else {
        EXPECT_EQ(e.value("info", ""), row.info);
      }
    } else {
      EXPECT_TRUE(e["response"].is_object());
    }
    for (const char* key : kKeys) {
      const json want = row.keys.contains(key) ? row.keys[key] : json();
      EXPECT_EQ(env.settings().contains(key) ? env.settings()[key] : json(), want) << key;
      if (row.status == "refresh") {
        EXPECT_EQ(e.contains(key), row.keys.contains(key)) << "event field " << key;
      }
    }
  }
}

TEST(RemoteConfig, HandlerAppliesA304WithBodyAndFallsBackForSu) {
  RcEnv env;
  env.settings()["sub_popup_initial_show_default_value"] = 3;
  auto c = rc::new_config();
  engine::net::Response r;
  r.status = 304;
  r.body = R"({"success":1,"xp":"1","su":"1e999"})";
  c->on_config_request(r);
  ASSERT_EQ(env.events.size(), 1u);
  EXPECT_EQ(env.events[0]["status"], "refresh");
  EXPECT_EQ(env.settings()["show_crosspromo_icon"], true);
  EXPECT_EQ(env.settings()["sub_popup_initial_show"], 3);

  r.body.clear();
  c->on_config_request(r);
  ASSERT_EQ(env.events.size(), 2u);
  EXPECT_EQ(env.events[1].value("info", ""), "unsuccessful config response");

  c->parse_config(json::array());
  EXPECT_EQ(env.events[2].value("info", ""), "parse_config: bad config data");
  // A payload can never replace the name or the status.
  c->notify("error", {{"name", "x"}, {"status", "refresh"}, {"info", "y"}});
  EXPECT_EQ(env.events[3]["name"], rc::kEventName);
  EXPECT_EQ(env.events[3]["status"], "error");
}

TEST(RemoteConfig, LocalModeOnlyInDebugBuilds) {
  {
    RuntimeEnv env("play", false);
    auto c = rc::new_config();
    c->set_mode("local");
    EXPECT_EQ(c->mode, "remote");
  }
  RuntimeEnv env("play", true);
  auto c = rc::new_config();
  c->set_mode("local");
  EXPECT_EQ(c->mode, "local");
  EXPECT_EQ(c->get_url()->rfind("http://127.0.0.1:8765/c/mivoka_rc.php?", 0), 0u);
  c->mode = "nonsense";
  EXPECT_FALSE(c->get_url());
}

// The start-up sends one request (in a debug run it logs the setting it wrote); with the
// configuration switched off it sends none and no event comes.
TEST(RemoteConfig, StartUpSendsOneRequestUnlessDisabled) {
  for (bool disabled : {false, true}) {
    SCOPED_TRACE(disabled);
    testenv::Fresh env;
    testenv::HttpFixture server;
    server.route(rc::kPath, json_reply(R"({"success":1,"mg":"1"})"));
    runtime::reset_globals();
    runtime::StartOptions o;
    o.env.debug = true;
    o.setting_overrides = {{"network_mode", "http://"},
                           {"remote_config_host", server.host()},
                           {"disable_remote_config", disabled}};
    int events = 0;
    runtime::start_app(o);
    engine::engine().events().add(rc::kEventName, [&](const json&) {
      ++events;
      return false;
    });
    bool got = testenv::pump_until([&] { return events > 0; }, disabled ? 600 : 5000);
    EXPECT_EQ(got, !disabled);
    EXPECT_EQ(server.hit_count(rc::kPath), disabled ? 0 : 1);
    EXPECT_EQ(env.logged("parse_config: new setting for more_mivoka_games = true"), !disabled);
    runtime::reset_globals();
  }
}
