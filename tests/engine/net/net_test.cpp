/*
 * Runs engine::net requests and downloads against a local HTTP server and checks what reaches the
 * listener and the disk. A test gives the server a route, starts a transfer with a listener from
 * Answer, and pumps frames until the call count rises, since answers arrive on a later frame. The
 * assertions then read the stored response, the server's hit count or the names left in a folder.
 * Delays and byte limits are picked so that time-outs, cancels and oversized answers happen on
 * purpose.
 */
#include "engine/net/net.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/files/files.h"
#include "support/http_fixture.h"
#include "support/test_env.h"

namespace {

namespace net = engine::net;
namespace fs = std::filesystem;
using engine::files::Base;

// The listener from fn() holds this, so an Answer has to stay in place until its request has
// answered or been cancelled. Counting calls rather than setting a flag lets a test notice a
// second answer.
struct Answer {
  int calls = 0;
  net::Response r;
  net::Listener fn() {
    return [this](const net::Response& res) {
      ++calls;
      r = res;
    };
  }
};

// Files in a folder, hidden temporary ones included.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before tests compare them with
  // a literal list.
  std::sort(out.begin(), out.end());
  return out;
}

class NetTest : public ::testing::Test {
 protected:
  testenv::Fresh env;
  testenv::HttpFixture server;
};

TEST_F(NetTest, GetAnswersStatusHeadersAndBodyForEachStatus) {
  // An HTTP failure status is still an answer: 404 and 500 come back with is_error false and their
  // body intact.
  struct Case {
    int status;
    std::string body;
  } cases[] = {{200, R"({"ok":true})"}, {304, ""}, {404, "missing"}, {500, "broken"}};
  for (auto& c : cases) {
    std::string path = "/s" + std::to_string(c.status);
    server.route(path, {.status = c.status,
                        .body = c.body,
                        .content_type = "application/json",
                        .headers = {{"X-Extra", "yes"}}});
    Answer a;
    net::request(server.url(path), a.fn());
    ASSERT_TRUE(testenv::pump_until([&] { return a.calls > 0; })) << c.status;
    EXPECT_FALSE(a.r.is_error) << c.status << " " << a.r.error;
    EXPECT_EQ(a.r.status, c.status);
    EXPECT_EQ(a.r.body, c.body);
    EXPECT_EQ(a.r.headers["x-extra"], "yes") << "header names compare without case";
    if (c.status != 304) {
      EXPECT_EQ(a.r.headers["Content-Type"], "application/json");
    }
  }
}

TEST_F(NetTest, SendsRequestHeadersAndEncodedQuery) {
  server.route("/q", testenv::HttpReply{.body = "x"});
  Answer a;
  net::RequestParams p;
  p.headers["X-Token"] = "abc";
  // Encoded, the value travels as a%20b%26c%3Dd%2F%C3%A9. A bare & would end the parameter after
  // "a b" and start a second one named c.
  net::request(server.url("/q?name=" + net::url_encode("a b&c=d/é")), a.fn(), p);
  ASSERT_TRUE(testenv::pump_until([&] { return a.calls > 0; }));
  auto hits = server.hits();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].query["name"], "a b&c=d/é");
  EXPECT_EQ(hits[0].headers["X-Token"], "abc");
}

TEST_F(NetTest, HeaderWithLineBreakIsRefused) {
  server.route("/q", testenv::HttpReply{.body = "x"});
  Answer a;
  net::RequestParams p;
  // The CR LF would end this header and begin another on the wire. The refusal comes before
  // anything is sent, hence no hit on the route.
  p.headers["X-Token"] = "abc\r\nX-Evil: 1";
  net::request(server.url("/q"), a.fn(), p);
  ASSERT_TRUE(testenv::pump_until([&] { return a.calls > 0; }));
  EXPECT_TRUE(a.r.is_error);
  EXPECT_EQ(server.hit_count("/q"), 0);
}

TEST_F(NetTest, SlowAnswerPastTimeOutIsNetworkError) {
  server.route("/slow", {.body = "late", .delay_ms = 2000});
  Answer a;
  // The 0.3 s limit ends well before the 2000 ms delay, and the pump gives up at 1500, so the
  // answer seen is the time-out and not the late body. No status has arrived by then, which leaves
  // it at 0.
  net::request(server.url("/slow"), a.fn(), {.timeout_s = 0.3});
  ASSERT_TRUE(testenv::pump_until([&] { return a.calls > 0; }, 1500));
  EXPECT_TRUE(a.r.is_error);
  EXPECT_EQ(a.r.error, "timed out");
  EXPECT_EQ(a.r.status, 0);
}

TEST_F(NetTest, RefusedAndUnreachableUrlsAnswerErrorOnALaterFrame) {
  testenv::HttpFixture gone;
  std::string dead = gone.url("/x");
  gone.stop();
  for (std::string url : {std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/x"),
                          std::string("not a url"), dead}) {
    Answer a;
    auto id = net::request(url, a.fn());
    // Even a URL refused for its scheme answers later, so the caller holds the id before the
    // listener runs.
    EXPECT_EQ(a.calls, 0) << "never answers inside the call";
    ASSERT_TRUE(testenv::pump_until([&] { return a.calls > 0; })) << url;
    EXPECT_TRUE(a.r.is_error) << url;
    EXPECT_FALSE(a.r.error.empty());
    EXPECT_FALSE(net::is_running(id));
  }
}

TEST_F(NetTest, CancelledRequestNeverCallsBack) {
  server.route("/slow", {.body = "late", .delay_ms = 200});
  Answer a;
  auto id = net::request(server.url("/slow"), a.fn());
  EXPECT_TRUE(net::cancel(id));
  EXPECT_FALSE(net::cancel(id)) << "a second cancel acts on nothing";
  // The condition stays false, so this pumps for the full 500, past the 200 ms delay, and a late
  // answer would show up.
  testenv::pump_until([] { return false; }, 500);
  EXPECT_EQ(a.calls, 0);
  EXPECT_EQ(net::running_count(), 0u);
}

TEST_F(NetTest, CancelAfterAnswerIsNoOpAndListenerCanCancelAnother) {
  server.route("/a", testenv::HttpReply{.body = "a"});
  Answer first;
  auto id = net::request(server.url("/a"), first.fn());
  ASSERT_TRUE(testenv::pump_until([&] { return first.calls > 0; }));
  EXPECT_FALSE(net::cancel(id));
  EXPECT_FALSE(net::cancel(net::RequestId{}));
  EXPECT_EQ(first.calls, 1);

  // Two answers arriving together: the first listener cancels the second, which stays silent.
  Answer second;
  // The first listener captures this by reference, and it is filled in after that request has
  // started. That works because a listener does not run inside request().
  net::RequestId other;
  int firsts = 0;
  net::request(server.url("/a"), [&](const net::Response&) {
    ++firsts;
    net::cancel(other);
  });
  other = net::request(server.url("/a"), second.fn());
  testenv::pump_until([&] { return firsts > 0 && !net::is_running(other); });
  testenv::pump_until([] { return false; }, 200);
  EXPECT_EQ(firsts, 1);
  EXPECT_LE(second.calls, 1);  // it may have been answered first, but never twice
}

TEST_F(NetTest, DownloadIsRenamedOnlyOnSuccess) {
  server.route("/img.png", {.body = "PNGDATA", .content_type = "image/png"});
  server.route("/missing.png", {.status = 404, .body = "nope"});
  fs::create_directories(env.docs / "xpcache");
  engine::files::write_file(env.docs / "xpcache" / "old.png", "OLD");

  Answer ok;
  net::download(server.url("/img.png"), Base::Documents, "xpcache/new.png", ok.fn());
  ASSERT_TRUE(testenv::pump_until([&] { return ok.calls > 0; }));
  EXPECT_FALSE(ok.r.is_error) << ok.r.error;
  EXPECT_EQ(ok.r.status, 200);
  EXPECT_EQ(ok.r.headers["Content-Type"], "image/png");
  EXPECT_EQ(ok.r.file, env.docs / "xpcache" / "new.png");
  EXPECT_EQ(engine::files::read_file(env.docs / "xpcache" / "new.png"), "PNGDATA");

  Answer bad;
  net::download(server.url("/missing.png"), Base::Documents, "xpcache/old.png", bad.fn());
  ASSERT_TRUE(testenv::pump_until([&] { return bad.calls > 0; }));
  EXPECT_FALSE(bad.r.is_error);
  EXPECT_EQ(bad.r.status, 404);
  EXPECT_TRUE(bad.r.file.empty());
  EXPECT_EQ(engine::files::read_file(env.docs / "xpcache" / "old.png"), "OLD");
  // names_in lists temporary files too, so an exact match shows that neither download left a
  // partial file.
  EXPECT_EQ(names_in(env.docs / "xpcache"), (std::vector<std::string>{"new.png", "old.png"}));
}

TEST_F(NetTest, FailedOrCancelledDownloadLeavesNoFile) {
  server.route("/slow.png", {.body = "PNG", .delay_ms = 1500});
  Answer timed_out;
  net::download(server.url("/slow.png"), Base::Temporary, "t.png", timed_out.fn(),
                {.timeout_s = 0.2});
  Answer cancelled;
  auto id = net::download(server.url("/slow.png"), Base::Documents, "c.png", cancelled.fn());
  // A short run lets the download get under way, so the cancel meets a transfer that is waiting
  // for its delayed answer.
  testenv::pump_until([] { return false; }, 50);
  EXPECT_TRUE(net::cancel(id));
  ASSERT_TRUE(testenv::pump_until([&] { return timed_out.calls > 0; }, 1500));
  EXPECT_TRUE(timed_out.r.is_error);
  EXPECT_EQ(cancelled.calls, 0);
  EXPECT_TRUE(names_in(env.docs).empty());
  EXPECT_TRUE(names_in(engine::files::temp_dir()).empty());
}

TEST_F(NetTest, DownloadNameOutsideItsFolderIsRefused) {
  server.route("/x", testenv::HttpReply{.body = "x"});
  // a/../../b goes down one folder and up two, which ends beside the base folder, so a check of
  // the first part alone would miss it. Zero hits below mean the name is judged before the server
  // is contacted.
  for (std::string rel : {"../escape.png", "/abs.png", "a/../../b", ""}) {
    Answer a;
    net::download(server.url("/x"), Base::Documents, rel, a.fn());
    ASSERT_TRUE(testenv::pump_until([&] { return a.calls > 0; })) << rel;
    EXPECT_TRUE(a.r.is_error) << rel;
  }
  EXPECT_EQ(server.hit_count("/x"), 0);
  EXPECT_FALSE(fs::exists(env.docs.parent_path() / "escape.png"));
}

// The gzip form of data, made by the system's gzip.
std::string gzip_of(const std::string& data) {
  auto dir = engine::files::temp_dir();
  fs::create_directories(dir);
  auto raw = dir / "payload", packed = dir / "payload.gz";
  engine::files::write_file(raw, data);
  std::string cmd = "gzip -c -n '" + raw.string() + "' > '" + packed.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::string out = engine::files::read_file(packed).value_or("");
  fs::remove(raw);
  fs::remove(packed);
  return out;
}

TEST_F(NetTest, AnswersPastTheirByteLimitFailAlsoWhenCompressed) {
  const size_t mib = size_t{1} << 20;
  const std::string zeros(8 * mib, '0');
  const std::string packed = gzip_of(zeros);
  ASSERT_LT(packed.size(), 64 * 1024u) << "a small answer that decodes to 8 MiB";
  server.route("/exact", {.body = std::string(mib, 'a')});
  server.route("/over", {.body = std::string(mib + 1, 'a')});
  server.route("/gz", {.body = packed, .headers = {{"Content-Encoding", "gzip"}}});
  server.route("/img2", {.body = std::string(2 * mib, 'p'), .content_type = "image/png"});
  server.route("/img5", {.body = std::string(5 * mib, 'p'), .content_type = "image/png"});
  // A limit of 0 stands for the default, which for requests is 1 MiB inclusive: 1048576 bytes pass
  // and 1048577 fail. Decoded bytes are counted, so /gz fails at the default although under 64 KiB
  // travel, and passes at 16 MiB with 8 MiB of body. A failed answer has an empty body.
  struct Case {
    const char* path;
    size_t max_bytes;
    bool ok;
    size_t body;
  } requests[] = {{"/exact", 0, true, mib},
                  {"/over", 0, false, 0},
                  {"/gz", 0, false, 0},
                  {"/gz", 16 * mib, true, 8 * mib},
                  {"/over", 2 * mib, true, mib + 1}};
  for (const auto& c : requests) {
    Answer a;
    net::request(server.url(c.path), a.fn(), {.max_bytes = c.max_bytes});
    ASSERT_TRUE(testenv::pump_until([&] { return a.calls > 0; })) << c.path;
    EXPECT_EQ(!a.r.is_error, c.ok) << c.path << " " << c.max_bytes << " " << a.r.error;
    if (!c.ok) {
      EXPECT_EQ(a.r.error, "answer too large") << c.path;
    }
    EXPECT_EQ(a.r.body.size(), c.body) << c.path;
  }
  // Downloads have a larger default limit: 2 MiB passes and 5 MiB fails. It counts decoded bytes
  // as well, since /gz is far below it when packed.
  struct Download {
    const char* path;
    const char* file;
    bool ok;
  } downloads[] = {{"/img2", "two.png", true}, {"/img5", "five.png", false},
                   {"/gz", "zeros.png", false}};
  for (const auto& d : downloads) {
    Answer a;
    net::download(server.url(d.path), Base::Documents, d.file, a.fn());
    ASSERT_TRUE(testenv::pump_until([&] { return a.calls > 0; })) << d.path;
    EXPECT_EQ(!a.r.is_error, d.ok) << d.path << " " << a.r.error;
  }
  EXPECT_EQ(names_in(env.docs), (std::vector<std::string>{"two.png"}))
      << "a download past its limit leaves nothing behind";
}

// Encoding works byte by byte: é is two bytes in UTF-8 and becomes two escapes. A space becomes
// %20 and a real + becomes %2B, so the two cannot be confused.
TEST(NetEncode, PercentEncodesAllButUnreserved) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"abcXYZ019-_.~", "abcXYZ019-_.~"},
               {"a b", "a%20b"},
               {"a&b=c?d/e#f+g", "a%26b%3Dc%3Fd%2Fe%23f%2Bg"},
               {"é", "%C3%A9"},
               {"", ""}};
  for (auto& c : cases) EXPECT_EQ(net::url_encode(c.in), c.out) << c.in;
}

}  // namespace
