// The checks every URL and file name from outside passes before use, each given the input, and
// what they promise checked: a name or path they accept stays inside its folder, a picture name
// taken from a URL is a plain file name, an accepted link has an accepted scheme and no blank or
// control character, an encoded query value decodes back to the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/device/device.h"
#include "engine/files/files.h"
#include "engine/net/net.h"
#include "fuzz_env.h"
#include "lib_ads/lib_ads_mivoka.h"
#include "lib_ads/xp_interstitial.h"
#include "services/service_util.h"

namespace {

namespace files = engine::files;
namespace fs = std::filesystem;

void check(bool ok, const char* what, const std::string& input) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s for input of %zu bytes\n", what, input.size());
  std::abort();
}

bool inside(const fs::path& base, const fs::path& p) {
  const fs::path b = base.lexically_normal(), n = p.lexically_normal();
  auto [bi, ni] = std::mismatch(b.begin(), b.end(), n.begin(), n.end());
  return bi == b.end() && n != b;
}

bool plain_text(std::string_view s) {
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool no_control(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

std::string scheme_of(std::string_view url) {
  std::string s(url.substr(0, url.find(':')));
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzenv::Fresh* env = new fuzzenv::Fresh();  // the folders the checks place files in
  const std::string s = fuzzenv::text(data, size);

  if (files::is_safe_name(s)) {
    check(s.find('/') == std::string::npos && s.find('\0') == std::string::npos, "safe name", s);
    check(inside(env->docs, env->docs / s), "safe name inside its folder", s);
  }
  if (auto p = files::path_in(files::Base::Documents, s))
    check(inside(files::documents_dir(), *p), "path_in inside the documents folder", s);

  if (auto name = services::image_name(s)) {
    check(files::is_safe_name(*name) && name->size() <= 100, "image name is a plain name", s);
    check(name->ends_with(".png") || name->ends_with(".jpg") || name->ends_with(".jpeg"),
          "image name is a picture", s);
  }
  if (auto a = lib_ads::xp_asset(nlohmann::json(s), "-hd")) {
    check(files::is_safe_name(a->filename), "house-ad asset file name", s);
    check(a->url.find("://") == std::string::npos && plain_text(a->url), "house-ad asset URL", s);
  }
  const std::string params = lib_ads::xp_url_params({{"url_params", s}});
  check(params.empty() || (params == s && plain_text(params) && params.find('#') == std::string::npos),
        "house-ad URL parameters", s);

  if (services::link_allowed(s, {"https", "http"})) {
    const std::string sc = scheme_of(s);
    check((sc == "http" || sc == "https") && plain_text(s), "link allowed", s);
  }
  if (engine::device::url_allowed(s)) {
    const std::string sc = scheme_of(s);
    check(sc == "http" || sc == "https" || sc == "mailto" || sc == "market" || sc == "itms-apps",
          "URL allowed", s);
  }
  if (engine::device::url_allowed(s)) {
    // Opening records the URL on the engine: a fresh one for each, so that nothing piles up.
    fuzzenv::Fresh opening;
    if (engine::device::open_url(s)) {
      check(no_control(s), "URL opened", s);
      check(engine::device::opened_urls().size() == 1, "URL opened once", s);
    }
  } else {
    check(!engine::device::open_url(s), "URL refused", s);
  }

  const std::string enc = engine::net::url_encode(s);
  std::string back;
  for (size_t i = 0; i < enc.size(); ++i) {
    const char c = enc[i];
    if (c == '%') {
      check(i + 2 < enc.size() && hex(enc[i + 1]) >= 0 && hex(enc[i + 2]) >= 0, "encoding", s);
      back += static_cast<char>(hex(enc[i + 1]) * 16 + hex(enc[i + 2]));
      i += 2;
    } else {
      check(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '~',
            "encoded character", s);
      back += c;
    }
  }
  check(back == s, "encoding decodes back", s);
  return 0;
}
