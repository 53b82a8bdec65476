/*
 * Answers house-ad requests and serves PNG images from a folder of fixture documents. One script
 * path stands for several services: house_answer looks at which query keys are present and picks
 * the document to send. Whether the scenario is "broken" is settled once at registration, and the
 * handlers then send 500 instead of reading files. Both kinds of handler build the reply first and
 * log it afterwards, because the log line starts with its status.
 */
#include "routes_house_ads.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "fixture_files.h"

namespace fixture_server {

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// parent_path() works on the text alone: /a/b gives /a/house_ads, but /a/b/ would give
// /a/b/house_ads, so the macro must not end in a slash.
const fs::path& house_ads_dir() {
  static const fs::path dir = fs::path(MIVOKA_FIXTURE_DIR).parent_path() / "house_ads";
  return dir;
}

// A template name as a plain file name of the fixture folder.
bool plain_name(const std::string& n) {
  if (n.empty() || n == "." || n == ".." || n.size() > 128) return false;
  // Only visible ASCII passes, so a space, a control character or any UTF-8 multibyte character
  // refuses the name.
  for (unsigned char c : n)
    if (c < 0x21 || c > 0x7e || c == '/' || c == '\\') return false;
  return true;
}

// One line per request: status, path and the decoded query, so tokens can be read as they came.
void log_request(const testenv::HttpHit& hit, int status) {
  std::string line = std::to_string(status) + " GET " + hit.path;
  for (const auto& [k, v] : hit.query) line += "  " + k + "=" + v;
  std::printf("%s\n", line.c_str());
  // Stdout is usually block-buffered when piped; the flush lets a reader see the line at once.
  std::fflush(stdout);
}

testenv::HttpReply json_reply(std::string body, int status = 200) {
  return {.status = status, .body = std::move(body), .content_type = "application/json"};
}

// The order of the tests decides when several keys are present: ref wins over cn, and cn over tpl.
testenv::HttpReply house_answer(const testenv::HttpHit& hit, const std::string& host) {
  const auto& q = hit.query;
  if (q.count("ref")) return json_reply(read_file(house_ads_dir() / "referrer_ok.json"));
  if (q.count("cn")) return json_reply(R"({"success":true})");
  if (auto it = q.find("tpl"); it != q.end()) {
    const fs::path file = house_ads_dir() / it->second;
    // The name is checked before the file is read. A refused name gives a null value and malformed
    // JSON a discarded one, without an exception; neither is an object, so both end in the "no
    // such template" answer, sent with status 200.
    json tpl = plain_name(it->second) ? json::parse(read_file(file), nullptr, false) : json();
    if (!tpl.is_object())
      return json_reply(json{{"success", false}, {"info", "no such template"}}.dump());
    return json_reply(json{{"success", true}, {"template", tpl}}.dump());
  }
  // A creative request: "nofill" in the query (the hook's url_params) asks for no fill.
  const char* doc = q.count("nofill") ? "creative_nofill.json" : "creative_ok.json";
  return json_reply(with_host(read_file(house_ads_dir() / doc), host));
}

}  // namespace

void add_house_ad_routes(testenv::HttpFixture& server, const std::string& host,
                         const std::string& scenario) {
  const bool broken = scenario == "broken";
  server.route("/mivoka_xp.php", [host, broken](const testenv::HttpHit& hit) {
    testenv::HttpReply reply =
        broken ? testenv::HttpReply{.status = 500, .body = "server error"} : house_answer(hit, host);
    log_request(hit, reply.status);
    return reply;
  });
  // With the error code, a folder that can't be opened yields an empty loop and no image routes
  // instead of an exception.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(house_ads_dir(), ec)) {
    // The extension comparison is case-sensitive, so a file ending in .PNG is skipped.
    if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
    const fs::path file = entry.path();
    server.route("/house_ads/" + file.filename().string(), [file, broken](const testenv::HttpHit& hit) {
      testenv::HttpReply reply = broken ? testenv::HttpReply{.status = 500, .body = "server error"}
                                        : testenv::HttpReply{.status = 200,
                                                             .body = read_file(file),
                                                             .content_type = "image/png"};
      log_request(hit, reply.status);
      return reply;
    });
  }
}

}  // namespace fixture_server
