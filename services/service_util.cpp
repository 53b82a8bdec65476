/*
 * Turns loosely typed server values into checked ones and fetches pictures one at a time. The
 * readers answer bad input with an empty result or false instead of throwing. ImageChain only
 * forwards to a State held by shared_ptr: trigger() enters step(), which starts a download,
 * answered() checks the file through is_image_file() and goes back to step(), and finish() ends
 * the chain. Network and timer callbacks hold State weakly and look at `running`, so cancel() or
 * destruction silences them.
 */
#include "services/service_util.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

#include "engine/core/engine.h"
#include "runtime/utils.h"

namespace services {

// The first pair finds `out` empty and gets "?", later ones "&": {a,1},{b,2} gives "?a=1&b=2". No
// pairs give an empty text without "?".
std::string query(std::initializer_list<std::pair<std::string_view, std::string>> pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) {
    out += out.empty() ? "?" : "&";
    out += key;
    out += "=";
    out += engine::net::url_encode(value);
  }
  return out;
}

bool flag_of(const json& v) { return runtime::utils::text_form(v) == "1"; }

namespace {

// A plain decimal: optional sign, digits with at most one point, optional exponent.
bool is_decimal(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(s[i]))) ++digits;
    else if (s[i] == '.' && !point) point = true;
    else break;
  }
  // At least one digit is needed, on either side of the point: "5." and ".5" pass, "." and "+" do
  // not.
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  // Leftover characters refuse the text: "0x1F" stops at the x, "1.2.3" at the second point.
  return i == s.size();
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<double> number_of(const json& v) {
  if (v.is_number()) {
    double d = v.get<double>();
    if (std::isfinite(d)) return d;
    return std::nullopt;
  }
  if (!v.is_string()) return std::nullopt;
  std::string_view s = v.get_ref<const std::string&>();
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  // strtod alone would also take hex, "inf" and "nan", so the spelling is checked first.
  if (!is_decimal(s)) return std::nullopt;
  // strtod needs a terminated text, and the trimmed view may end in the middle of the original
  // string.
  std::string text(s);
  char* end = nullptr;
  double d = std::strtod(text.c_str(), &end);
  // "1e999" passes the spelling check but overflows to infinity and is refused here. The end check
  // catches a locale in which strtod stops at the point.
  if (end != text.c_str() + text.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

NumberedList numbered_list(const json& v) {
  NumberedList out;
  if (v.is_array()) {
    out.items.assign(v.begin(), v.end());
    return out;
  }
  if (!v.is_object()) return out;
  // Sorts by numeric value, as the object's own order is by text ("10" before "9"). The pointers
  // refer into `v`, which outlives the map.
  std::map<unsigned long long, const json*> numbered;
  for (const auto& [key, value] : v.items()) {
    unsigned long long n = 0;
    bool all_digits = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
      return std::isdigit(static_cast<unsigned char>(c));
    });
    // A number too large for `n` sets `ec`, so its key lands in `named` instead of wrapping onto
    // another place.
    auto [p, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
    // "01" and "1" would name one place twice: only the plain spelling of a number counts.
    if (all_digits && ec == std::errc() && p == key.data() + key.size() &&
        (key.size() == 1 || key[0] != '0'))
      numbered[n] = &value;
    else
      out.named[key] = value;
  }
  // Gaps close up: the keys "2" and "5" become items 0 and 1.
  for (const auto& [n, value] : numbered) out.items.push_back(*value);
  return out;
}

namespace {

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::optional<std::string> image_name(std::string_view url) {
  // The query goes first, because a slash inside it would otherwise be taken for the last path
  // separator: "pic/a.png?to=x/y" must give "a.png".
  auto cut = url.find_first_of("?#");
  if (cut != std::string_view::npos) url = url.substr(0, cut);
  auto slash = url.rfind('/');
  std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
  if (name.empty() || name.size() > 100) return std::nullopt;
  // A leading letter or digit rules out "..", hidden files and names that look like options.
  if (!std::isalnum(static_cast<unsigned char>(name[0]))) return std::nullopt;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '.' || c == '_' || c == '-')) return std::nullopt;
  }
  if (!ends_with(name, ".png") && !ends_with(name, ".jpg") && !ends_with(name, ".jpeg"))
    return std::nullopt;
  return std::string(name);
}

bool is_image_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  unsigned char b[8] = {};
  in.read(reinterpret_cast<char*>(b), sizeof b);
  // A file shorter than eight bytes can still pass as JPEG, which needs three; `got` keeps the
  // zero filling from being compared as content.
  const auto got = in.gcount();
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (got >= 8 && std::equal(b, b + 8, kPng)) return true;
  return got >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

bool link_allowed(std::string_view url, std::initializer_list<std::string_view> schemes) {
  for (char c : url) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon + 1 >= url.size()) return false;
  std::string scheme(url.substr(0, colon));
  // Only the URL's scheme is lowered, so the entries of `schemes` must be given in lower case.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::any_of(schemes.begin(), schemes.end(),
                     [&](std::string_view s) { return s == scheme; });
}

// ---- ImageChain ------------------------------------------------------------------------------

struct ImageChain::State : std::enable_shared_from_this<ImageChain::State> {
  WantedFn wanted;
  double gap_ms = 0;
  DoneFn done;
  bool running = false;
  // Files already requested in this chain. A file that `wanted` goes on listing is therefore not
  // fetched again, and the chain comes to an end.
  std::set<std::string> tried;
  engine::net::RequestId request{};
  engine::Timer gap_timer{};

  // The state is reset before `done` runs, so `done` may trigger the next chain itself.
  void finish(bool complete) {
    running = false;
    request = {};
    tried.clear();
    if (done) done(complete);
  }

  void step() {
    if (!running) return;
    std::vector<ImageJob> jobs = wanted ? wanted() : std::vector<ImageJob>{};
    auto it = std::find_if(jobs.begin(), jobs.end(),
                           [&](const ImageJob& j) { return !tried.count(j.file); });
    if (it == jobs.end()) {
      finish(true);
      return;
    }
    // A copy, because `jobs` is gone by the time the answer arrives and the callback needs the
    // job.
    ImageJob job = *it;
    tried.insert(job.file);
    std::weak_ptr<State> weak = weak_from_this();
    request = engine::net::download(
        job.url, engine::files::Base::Documents, job.file,
        [weak, job](const engine::net::Response& r) {
          auto self = weak.lock();
          if (!self || !self->running) return;
          self->request = {};
          self->answered(job, r);
        });
    // An empty id means that no download was started; no answer would come, so the chain ends as
    // failed.
    if (!request) finish(false);
  }

  void answered(const ImageJob& job, const engine::net::Response& r) {
    const bool ok_status = !r.is_error && r.status >= 200 && r.status < 300;
    const bool ok = ok_status && !r.file.empty() && is_image_file(r.file);
    if (!ok) {
      if (!r.file.empty()) engine::files::remove_file(r.file);
      runtime::utils::debug_line("SERVICES", "image download failed: " + job.url +
                                                 (r.is_error ? " (" + r.error + ")"
                                                             : " (status " + std::to_string(r.status) + ")"));
      finish(false);
      return;
    }
    if (gap_ms > 0) {
      std::weak_ptr<State> weak = weak_from_this();
      gap_timer = engine::engine().timers().after(gap_ms, [weak] {
        if (auto self = weak.lock()) self->step();
      });
    } else {
      step();
    }
  }
};

ImageChain::ImageChain(WantedFn wanted, double gap_ms, DoneFn done)
    : state_(std::make_shared<State>()) {
  state_->wanted = std::move(wanted);
  state_->gap_ms = gap_ms;
  state_->done = std::move(done);
}

ImageChain::~ImageChain() { cancel(); }

// The first step runs inside this call: with nothing wanted, `done(true)` is called before
// trigger() returns true.
bool ImageChain::trigger() {
  if (state_->running) return false;
  state_->running = true;
  state_->tried.clear();
  state_->step();
  return true;
}

bool ImageChain::running() const { return state_->running; }

void ImageChain::cancel() {
  if (!state_->running) return;
  // Cleared before the request is cancelled, so a callback that still arrives returns early and
  // starts no further step.
  state_->running = false;
  if (state_->request) engine::net::cancel(state_->request);
  state_->request = {};
  if (state_->gap_timer) engine::engine().timers().cancel(state_->gap_timer);
  state_->tried.clear();
}

}  // namespace services
