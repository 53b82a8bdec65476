#include "services/service_util.h"

#include <gtest/gtest.h>

#include <fstream>

#include "runtime/runtime_env.h"
#include "support/http_fixture.h"

using nlohmann::json;

namespace {

// The first bytes of a PNG picture (the chain checks the signature only).
const std::string kPngBytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, '\0');

}  // namespace

TEST(ServiceUtil, QueryKeepsOrderAndEncodesValues) {
  EXPECT_EQ(services::query({{"a", "quintaro"}, {"s", "play"}, {"v", "1.43"}}),
            "?a=quintaro&s=play&v=1.43");
  EXPECT_EQ(services::query({{"vs", "11 beta&x=1"}, {"b", ""}}), "?vs=11%20beta%26x%3D1&b=");
}

TEST(ServiceUtil, FlagOf) {
  const std::vector<std::pair<json, bool>> rows = {
      {1, true},        {"1", true},  {1.0, true},   {true, false}, {"true", false},
      {"01", false},    {"1.0", false}, {0, false},  {nullptr, false}};
  for (const auto& [value, want] : rows) EXPECT_EQ(services::flag_of(value), want) << value.dump();
}

TEST(ServiceUtil, NumberOf) {
  const std::vector<std::pair<json, std::optional<double>>> rows = {
      {"12", 12.0},        {" 7 ", 7.0},          {"abc", std::nullopt}, {"0x10", std::nullopt},
      {"1e999", std::nullopt}, {3.5, 3.5},        {"", std::nullopt},    {true, std::nullopt},
      {"-1.5", -1.5},      {"1 2", std::nullopt}};
  for (const auto& [value, want] : rows) EXPECT_EQ(services::number_of(value), want) << value.dump();
}

TEST(ServiceUtil, NumberedList) {
  auto arr = services::numbered_list(json::array({"x", "y"}));
  EXPECT_EQ(arr.items, (std::vector<json>{"x", "y"}));

  auto obj = services::numbered_list(
      json{{"1", "one"}, {"10", "ten"}, {"2", "two"}, {"9", "nine"}, {"from_web", true}});
  EXPECT_EQ(obj.items, (std::vector<json>{"one", "two", "nine", "ten"}));
  EXPECT_EQ(obj.named, (json{{"from_web", true}}));

  EXPECT_TRUE(services::numbered_list("text").items.empty());
}

TEST(ServiceUtil, ImageName) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> rows = {
      {"http://h/xp/farm_icon.png", "farm_icon.png"},
      {"http://h/xp/farm_icon-hd.png", "farm_icon-hd.png"},
      {"http://h/a/b.jpg?v=2", "b.jpg"},
      {"http://h/a/c.jpeg#top", "c.jpeg"},
      {"http://h/img.php?id=3", std::nullopt},
      {"http://h/icons/", std::nullopt},
      {"http://h/.x.png", std::nullopt},
      {"http://h/a%2F.png", std::nullopt},
      {"http://h/session.dat", std::nullopt},
      {"http://h/" + std::string(97, 'a') + ".png", std::nullopt},  // 101 characters
  };
  for (const auto& [url, want] : rows) EXPECT_EQ(services::image_name(url), want) << url;
}

TEST(ServiceUtil, LinkAllowed) {
  EXPECT_TRUE(services::link_allowed("https://x.example/p", {"https", "http"}));
  EXPECT_TRUE(services::link_allowed("HTTP://x.example/p", {"https", "http"}));
  EXPECT_TRUE(services::link_allowed("market://details?id=a", {"https", "market"}));
  EXPECT_FALSE(services::link_allowed("javascript:x", {"https", "http"}));
  EXPECT_FALSE(services::link_allowed("file:///etc/passwd", {"https", "http"}));
  EXPECT_FALSE(services::link_allowed("https://x.example/a b", {"https"}));
  EXPECT_FALSE(services::link_allowed("https:", {"https"}));
}

TEST(ServiceUtil, IsImageFile) {
  RuntimeEnv env;
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(env.docs / name, std::ios::binary) << bytes;
    return env.docs / name;
  };
  EXPECT_TRUE(services::is_image_file(write("a.png", kPngBytes)));
  EXPECT_TRUE(services::is_image_file(write("b.jpg", "\xFF\xD8\xFF\xE0rest")));
  EXPECT_FALSE(services::is_image_file(write("c.png", "<html></html>")));
  EXPECT_FALSE(services::is_image_file(write("d.png", "")));
  EXPECT_FALSE(services::is_image_file(env.docs / "missing.png"));
}

// The chain over the loopback server: what each kind of answer leaves on disk and whether the
// chain goes on.
TEST(ServiceUtil, ImageChainAnswers) {
  struct Row {
    const char* label;
    testenv::HttpReply reply;
    bool unreachable;
    bool file_kept;
    bool complete;
  };
  const std::vector<Row> rows = {
      {"200 png", {.status = 200, .body = kPngBytes, .content_type = "image/png"}, false, true, true},
      {"404", {.status = 404, .body = "no"}, false, false, false},
      {"200 html", {.status = 200, .body = "<html>x</html>", .content_type = "text/html"}, false,
       false, false},
      {"unreachable", {}, true, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    RuntimeEnv env;
    testenv::HttpFixture server;
    server.route("/xp/a.png", row.reply);
    server.route("/xp/b.png", testenv::HttpReply{.status = 200, .body = kPngBytes});
    std::string base = server.url("");
    if (row.unreachable) server.stop();
    engine::files::make_dir(env.docs / "xpicon");
    std::optional<bool> done;
    services::ImageChain chain(
        [&] {
          std::vector<services::ImageJob> jobs;
          for (const char* n : {"a.png", "b.png"})
            if (!engine::files::exists(env.docs / "xpicon" / n))
              jobs.push_back({base + "/xp/" + n, std::string("xpicon/") + n});
          return jobs;
        },
        0, [&](bool complete) { done = complete; });
    ASSERT_TRUE(chain.trigger());
    ASSERT_TRUE(testenv::pump_until([&] { return done.has_value(); }));
    EXPECT_EQ(*done, row.complete);
    EXPECT_FALSE(chain.running());
    EXPECT_EQ(engine::files::exists(env.docs / "xpicon/a.png"), row.file_kept);
    if (!row.unreachable) {
      EXPECT_EQ(server.hit_count("/xp/a.png"), 1) << "each picture is asked once per chain";
      EXPECT_EQ(server.hit_count("/xp/b.png"), row.complete ? 1 : 0)
          << "a failure ends the chain";
    }
  }
}

TEST(ServiceUtil, ImageChainRunsOneAtATimeWithItsGap) {
  RuntimeEnv env;
  testenv::HttpFixture server;
  server.route("/xp/a.png", testenv::HttpReply{.status = 200, .body = kPngBytes, .delay_ms = 100});
  server.route("/xp/b.png", testenv::HttpReply{.status = 200, .body = kPngBytes});
  int done = 0;
  services::ImageChain chain(
      [&] {
        std::vector<services::ImageJob> jobs;
        for (const char* n : {"a.png", "b.png"})
          if (!engine::files::exists(env.docs / n)) jobs.push_back({server.url("/xp/") + n, n});
        return jobs;
      },
      100, [&](bool) { ++done; });
  ASSERT_TRUE(chain.trigger());
  EXPECT_FALSE(chain.trigger()) << "a trigger while the chain runs starts nothing";
  ASSERT_TRUE(testenv::pump_until([&] { return engine::files::exists(env.docs / "a.png"); }));
  EXPECT_EQ(server.hit_count("/xp/b.png"), 0) << "the second waits for the first";
  ASSERT_TRUE(testenv::pump_until([&] { return done > 0; }));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(server.hit_count("/xp/a.png"), 1);
  EXPECT_EQ(server.hit_count("/xp/b.png"), 1);
  EXPECT_TRUE(chain.trigger()) << "a finished chain can run again";
  EXPECT_FALSE(chain.running()) << "nothing left to fetch";
  EXPECT_EQ(done, 2);
}
