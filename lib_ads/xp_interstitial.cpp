/*
 * Loads one house-ad creative at a time through a chain of asynchronous steps and then shows it.
 * load_creative sends the request, on_creative_answer stores the answer, template_step fetches the
 * layout template unless the cached one is new enough, image_step queues the missing images, and
 * next_image downloads them one by one until "loaded" goes out. A failed step ends the chain with
 * "noads". The steps share creative_data, download_queue and the single handle download_request,
 * and their callbacks hold the loader weakly. show_creative needs the ready flag set at the
 * chain's end and clears it, so each showing needs its own load.
 */
#include "lib_ads/xp_interstitial.h"

#include <array>
#include <cstring>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/display/stage.h"
#include "engine/files/files.h"
#include "lib_ads/lib_ads_mivoka.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"

namespace lib_ads {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTag = "LIB_ADS_MIVOKA";
constexpr const char* kProvider = "mivoka";
constexpr size_t kMaxNameBytes = 128;
constexpr size_t kMaxText = 256;
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void debug(const std::string& text) { debug_print(kTag, text); }

// Gives a shared null instead of throwing when o is not an object or lacks the key, so lookups can
// be chained on server data of any shape. The result refers into o, which must outlive it.
const json& field(const json& o, const char* k) {
  static const json none;
  if (!o.is_object()) return none;
  auto it = o.find(k);
  return it == o.end() ? none : *it;
}

// The limit counts bytes, not characters. It keeps server text of any length from filling an event
// or a log line.
std::string short_text(std::string s) {
  if (s.size() > kMaxText) s.resize(kMaxText);
  return s;
}

// The server's `info` for a status event's `details`: its text form, or nothing.
json details_of(const json& doc) {
  const json& info = field(doc, "info");
  return info.is_null() ? json() : json(short_text(text_form(info)));
}

fs::path cache_path(const std::string& name) {
  return engine::files::documents_dir() / kXpCacheDir / name;
}

// A template name that may name a file of the cache folder.
bool usable_template_name(const json& v) {
  // The name comes from the server and becomes part of a path, so it has to pass here before
  // cache_path sees it.
  if (!v.is_string()) return false;
  const std::string& s = v.get_ref<const std::string&>();
  if (s.size() > kMaxNameBytes || !engine::files::is_safe_name(s)) return false;
  // The unsigned type matters: as signed chars, bytes from 0x80 up would be negative and fail the
  // control character test.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

// Kept as an engine service, so a replaced builder belongs to the engine that is running and not
// to a plain global.
struct XpViewBuilderService {
  XpViewBuilder builder = new_xp_creative_view;
};

XpViewBuilder& view_builder() { return engine::engine().service<XpViewBuilderService>().builder; }

// Width and height of the PNG in the file's header; nothing when it has no IHDR where PNG puts it.
std::optional<std::pair<uint32_t, uint32_t>> png_size(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // 24 bytes reach just to the end of the height: 8 of signature, 4 of chunk length, 4 of "IHDR",
  // 4 of width and 4 of height. A shorter file fails the read below.
  std::array<unsigned char, 24> head{};
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
  if (std::memcmp(head.data(), kPngSignature, 8) != 0 || std::memcmp(head.data() + 12, "IHDR", 4))
    return std::nullopt;
  // PNG stores numbers with the highest byte first: 00 00 04 00 is 1024. Each byte is widened
  // before its shift, because a plain promotion to int would overflow for a top byte of 0x80 or
  // more.
  auto be = [&](int at) {
    return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 |
           uint32_t(head[at + 3]);
  };
  return std::make_pair(be(16), be(20));
}

}  // namespace

// Loaders look the builder up when they show, so a change also holds for creatives loaded before
// it. An empty function makes show_creative report "Creative creation error".
void set_view_builder(XpViewBuilder builder) { view_builder() = std::move(builder); }

std::optional<XpAsset> xp_asset(const json& value, const std::string& suffix) {
  if (!value.is_string()) return std::nullopt;
  const std::string& url = value.get_ref<const std::string&>();
  // The loader puts its own scheme in front of the URL, so a value that brings one, or that has no
  // host before its first slash, is refused.
  if (url.empty() || url.front() == '/' || url.find("://") != std::string::npos)
    return std::nullopt;
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f || c == '\\') return std::nullopt;
  // find gives npos, the largest size_t, for a missing character, so min picks whichever of the
  // two comes first, and with neither the whole URL is the path.
  const size_t path_end = std::min(url.find('?'), url.find('#'));
  const std::string path = url.substr(0, path_end);
  // No step out of the path.
  for (size_t at = 0; at <= path.size();) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    const std::string seg = path.substr(at, slash - at);
    if (seg == "." || seg == "..") return std::nullopt;
    // After the last segment this lands one past path.size() and ends the loop.
    at = slash + 1;
  }
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  XpAsset a{name, url};
  constexpr std::string_view kPng = ".png";
  if (!suffix.empty() && name.size() > kPng.size() && name.ends_with(kPng)) {
    a.filename.insert(name.size() - kPng.size(), suffix);
    // The position is counted from the path's length, not the URL's, so the suffix goes before the
    // extension even when a query or fragment follows.
    a.url.insert(path.size() - kPng.size(), suffix);
  }
  // Checked after the suffix is in, since the suffix adds to the length.
  if (a.filename.size() > kMaxNameBytes || !engine::files::is_safe_name(a.filename))
    return std::nullopt;
  return a;
}

// Reads eight bytes only and gives false for a missing or shorter file. image_step uses it to find
// cache hits; the image's size is checked once, by png_size, after a download.
bool xp_is_png_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  unsigned char head[8];
  return in.read(reinterpret_cast<char*>(head), 8) && std::memcmp(head, kPngSignature, 8) == 0;
}

// ---- the loader -------------------------------------------------------------------------------

XpInterstitial::XpInterstitial(std::string id, const XpModuleValues& module)
    : app_id(std::move(id)),
      install_id_(module.install_id),
      suffix_(module.suffix),
      scheme_(module.scheme) {
  // Uses the member app_id, because the parameter id has already been moved from.
  request_url = xp_common_query(module, app_id);
}

XpInterstitial::~XpInterstitial() {
  if (download_request) engine::net::cancel(download_request);
}

std::shared_ptr<XpInterstitial> new_xp_interstitial(std::string app_id,
                                                    const XpModuleValues& module) {
  // Two steps are needed: init reaches weak_from_this through start, and that gives an empty
  // pointer until a shared_ptr owns the loader.
  auto loader = std::make_shared<XpInterstitial>(std::move(app_id), module);
  loader->init();
  return loader;
}

void XpInterstitial::init() {
  _is_ready = false;
  start(true);
}

void XpInterstitial::start(bool on) {
  debug_listener_.reset();  // the dispatcher drops a listener that is gone
  if (!on || !runtime::setting_true("debug")) return;
  // The loader owns the listener through debug_listener_, so the listener points back weakly; a
  // strong pointer would form a cycle that keeps both alive.
  struct Listener : engine::EventListener {
    std::weak_ptr<XpInterstitial> loader;
    bool on_event(const engine::Event& e) override {
      if (auto self = loader.lock()) self->debug_close_creative(e);
      return false;
    }
  };
  auto l = std::make_shared<Listener>();
  l->loader = weak_from_this();
  debug_listener_ = l;
  engine::engine().events().add("debug_close_creative", debug_listener_);
}

void XpInterstitial::destroy() {
  cancel_request();
  start(false);
}

void XpInterstitial::cancel_request() {
  if (download_request) engine::net::cancel(download_request);
  // An empty handle means nothing is running, so a second cancel, or the destructor, does not act
  // on a finished id.
  download_request = {};
}

void XpInterstitial::notify(const std::string& status, json extra) {
  // An extra that is not an object is replaced, since setting a named field on an array or a
  // string would throw.
  json ev = extra.is_object() ? std::move(extra) : json::object();
  ev["name"] = "MivokaAdsEvent";
  ev["type"] = "interstitial";
  ev["provider"] = kProvider;
  ev["status"] = status;
  ev["request_id"] = request_id;
  engine::engine().events().dispatch(ev);
  notify_ad_server(status);
}

void XpInterstitial::notify_ad_server(const std::string& status) {
  // The other statuses stay local events.
  if (status != "loaded" && status != "displayed" && status != "clicked") return;
  // Only a click on a creative with a sku carries a token; otherwise the URL is built without one.
  std::optional<std::string> click_token;
  if (status == "clicked" && !sku.is_null())
    click_token = xp_token(install_id_ + short_text(text_form(sku)), install_id_);
  const std::string url = xp_statistics_url(request_url, status, request_id, click_token);
  // The request is not kept in download_request and its callback captures nothing, so
  // cancel_request does not stop it and it may outlive the loader.
  engine::net::request(url, [](const engine::net::Response& r) {
    if (r.is_error)
      debug("on_stats_request error: " + short_text(r.error));
    else
      debug("on_stats_request result: " + short_text(r.body) + " " + std::to_string(r.status));
  });
}

// ---- load ---------------------------------------------------------------------------------------

bool XpInterstitial::load_creative(const json& hook) {
  if (app_id.empty()) {
    notify("noads", {{"info", "Error: missing app_id"}});
    return false;
  }
  // Goes first, so that no answer of the earlier load can write into the state reset below.
  cancel_request();
  download_queue.clear();
  _is_ready = false;
  // Cleared so that a "noads" sent before the new answer does not carry the previous creative's
  // id.
  request_id = nullptr;
  sku = nullptr;
  const std::string url = request_url + xp_url_params(hook);
  debug("creative request: " + url);
  std::weak_ptr<XpInterstitial> weak = weak_from_this();
  engine::net::RequestParams params;
  params.max_bytes = engine::net::kMaxAnswerBytes;
  download_request = engine::net::request(
      url,
      [weak, url](const engine::net::Response& r) {
        if (auto self = weak.lock()) self->on_creative_answer(r, url);
      },
      params);
  // True means that the request was started, not that there is a creative.
  return true;
}

void XpInterstitial::on_creative_answer(const engine::net::Response& r, const std::string& url) {
  // Cleared before the next step, which may store the handle of its own request here.
  download_request = {};
  if (r.is_error) {
    notify("noads", {{"info", r.error}});
    return;
  }
  if (!xp_received(r.status)) {
    notify("noads", {{"info", "creative status: " + std::to_string(r.status)}, {"url", url}});
    return;
  }
  auto doc = xp_parse_answer(r.body);
  if (!doc || !xp_flag(*doc, "success")) {
    notify("noads", {{"info", "Creative request failed"},
                     {"details", doc ? details_of(*doc) : json()}});
    return;
  }
  // Copied out, because doc ends with this function. The answer's "assets" holds the template
  // name, tpl_version and sku, and inside it a second "assets" holds the image URLs.
  creative_data = field(*doc, "assets");
  // Set before template_step, so the events of all later steps carry this id.
  request_id = field(*doc, "request_id");
  sku = field(creative_data, "sku");
  template_step();
}

void XpInterstitial::template_step() {
  const json& name_v = field(creative_data, "template");
  if (!usable_template_name(name_v)) {
    notify("noads", {{"info", "Error: template failed"}});
    return;
  }
  const std::string name = name_v.get<std::string>();
  const fs::path file = cache_path(name);
  // Stays true unless the cached file exists, parses to an object and is new enough. Cached
  // version 3 serves a tpl_version of 3 or less; a 4, or a version that is missing on either side,
  // fetches again.
  bool fetch = true;
  if (!engine::files::exists(file)) {
    debug("download template: no local file");
  } else if (auto cached = engine::files::read_json(file); !cached || !cached->is_object()) {
    debug("download template: bad local file");
  } else {
    auto have = to_number(field(*cached, "version"));
    auto need = to_number(field(creative_data, "tpl_version"));
    if (have && need && *need <= *have)
      fetch = false;
    else
      debug("download template: bad local file version");
  }
  if (!fetch) {
    image_step();
    return;
  }
  const std::string url = request_url + "&tpl=" + engine::net::url_encode(name);
  std::weak_ptr<XpInterstitial> weak = weak_from_this();
  engine::net::RequestParams params;
  params.max_bytes = engine::net::kMaxAnswerBytes;
  download_request = engine::net::request(
      url,
      [weak, url, name](const engine::net::Response& r) {
        if (auto self = weak.lock()) self->on_template_answer(r, url, name);
      },
      params);
}

void XpInterstitial::on_template_answer(const engine::net::Response& r, const std::string& url,
                                        const std::string& name) {
  // Like the creative's answer, this one clears the finished handle first, since image_step may
  // start a download.
  download_request = {};
  if (r.is_error) {
    notify("noads", {{"info", r.error}});
    return;
  }
  if (!xp_received(r.status)) {
    notify("noads", {{"info", "template status: " + std::to_string(r.status)}, {"url", url}});
    return;
  }
  auto doc = xp_parse_answer(r.body);
  // One branch is a temporary, so the result is a copy whose life the reference extends; without
  // doc it is null.
  const json& tpl = doc ? field(*doc, "template") : json();
  if (!doc || !xp_flag(*doc, "success") || !tpl.is_object()) {
    notify("noads", {{"info", "Error: layout template failed"},
                     {"details", doc ? details_of(*doc) : json()}});
    return;
  }
  // show_creative reads the template from the cache and not from memory, so a failed save has to
  // end the load.
  if (!engine::files::write_json(cache_path(name), tpl)) {
    notify("noads", {{"info", "Error: layout template failed"},
                     {"details", "the template could not be saved"}});
    return;
  }
  image_step();
}

void XpInterstitial::image_step() {
  if (!creative_data.is_object()) {
    notify("noads", {{"info", "Error: missing creative data"}});
    return;
  }
  const json& assets = field(creative_data, "assets");
  if (!assets.is_object()) {
    notify("noads", {{"info", "Error: missing assets data"}});
    return;
  }
  if (assets.size() > kXpMaxAssets) {
    notify("noads", {{"info", "Error: bad asset data (more than " +
                                  std::to_string(kXpMaxAssets) + " assets)"}});
    return;
  }
  download_queue.clear();
  // The object's keys come in ascending order: the fetch order.
  for (const auto& [key, value] : assets.items()) {
    auto a = xp_asset(value, suffix_);
    // One bad value fails the whole creative; the images queued before it are dropped with it.
    if (!a) {
      notify("noads", {{"info", "Error: bad asset data" +
                                    short_text(value.is_string() ? value.get<std::string>()
                                                                 : value.dump())}});
      download_queue.clear();
      return;
    }
    // A file under this name that lacks the PNG signature does not count and is downloaded again.
    if (xp_is_png_file(cache_path(a->filename))) {
      debug("asset exists: " + a->filename);
      continue;
    }
    download_queue.push_back({a->filename, a->url});
  }
  next_image();
}

// Runs once from image_step and again after each accepted image, so one download at most is under
// way. When every image is cached, "loaded" goes out without any download.
void XpInterstitial::next_image() {
  if (download_queue.empty()) {
    // Set before the event, so that a listener of "loaded" can call show_creative at once.
    _is_ready = true;
    notify("loaded");
    return;
  }
  // A copy, because the erase below shifts the queue's elements.
  const QueuedImage img = download_queue.front();
  download_queue.erase(download_queue.begin());
  const std::string url = scheme_ + img.url;
  debug("download asset: " + url);
  std::weak_ptr<XpInterstitial> weak = weak_from_this();
  engine::net::RequestParams params;
  params.max_bytes = engine::net::kMaxDownloadBytes;
  // Writes straight into the cache folder, which is why on_image_answer has to remove a file it
  // refuses.
  download_request = engine::net::download(
      url, engine::files::Base::Documents, std::string(kXpCacheDir) + "/" + img.filename,
      [weak, url, filename = img.filename](const engine::net::Response& r) {
        if (auto self = weak.lock()) self->on_image_answer(r, url, filename);
      },
      params);
}

void XpInterstitial::on_image_answer(const engine::net::Response& r, const std::string& url,
                                     const std::string& filename) {
  download_request = {};
  const fs::path file = cache_path(filename);
  // The file must go as well as the load: an oversized image still starts with the PNG signature,
  // and the next load would take it as cached.
  auto refuse = [&](json extra) {
    engine::files::remove_file(file);
    notify("noads", std::move(extra));
  };
  if (r.is_error) {
    // Compared by its text, which has to match the download's error word for word.
    if (r.error == "answer too large")
      refuse({{"info", "asset size error: " + url}, {"url", url}});
    else
      refuse({{"info", r.error}});
    return;
  }
  if (!xp_received(r.status)) {
    refuse({{"info", "asset status: " + std::to_string(r.status)}, {"url", url}});
    return;
  }
  auto type = r.headers.find("Content-Type");
  const std::string content_type = type == r.headers.end() ? "" : type->second;
  // An exact match: a type with parameters after it is refused too.
  if (content_type != "image/png") {
    refuse({{"info", "asset content_type error: " + short_text(content_type)}, {"url", url}});
    return;
  }
  // A 304 leaves no file: the image is not in the cache.
  if (!engine::files::exists(file)) {
    refuse({{"info", "asset status: " + std::to_string(r.status)}, {"url", url}});
    return;
  }
  auto size = png_size(file);
  if (!size) {
    refuse({{"info", "asset content error: " + url}, {"url", url}});
    return;
  }
  // The error_code form reports a failure in ec instead of throwing. A side of 2048 passes, 2049
  // does not.
  std::error_code ec;
  const auto bytes = fs::file_size(file, ec);
  if (ec || bytes > engine::net::kMaxDownloadBytes || size->first > kXpMaxImageSide ||
      size->second > kXpMaxImageSide) {
    refuse({{"info", "asset size error: " + url}, {"url", url}});
    return;
  }
  next_image();
}

// ---- show and close ---------------------------------------------------------------------------

void XpInterstitial::show_creative() {
  if (!_is_ready) {
    notify("display_error", {{"info", "Creative not ready"}});
    return;
  }
  // Dropped before anything can fail, so even a "display_error" below uses the load up.
  _is_ready = false;
  // Removes a view that is still open without sending "closed" for it.
  close_view();
  const json& name = field(creative_data, "template");
  std::optional<json> tpl;
  if (usable_template_name(name)) tpl = engine::files::read_json(cache_path(name.get<std::string>()));
  if (!tpl) {
    notify("display_error", {{"info", "Creative data error"}});
    return;
  }
  // The callback remembers its view's number. When view 1 is replaced by view 2, shown_ is 2 and a
  // late close from view 1 no longer matches.
  const uint64_t shown = ++shown_;
  std::weak_ptr<XpInterstitial> weak = weak_from_this();
  XpCreativeParams params{creative_data, *tpl, [weak, shown](bool clicked) {
                            if (auto self = weak.lock()) self->on_view_closed(shown, clicked);
                          }};
  std::shared_ptr<engine::DisplayObject> built;
  // Calling an empty function would throw, so it is tested and ends as a missing view.
  if (const XpViewBuilder& build = view_builder()) built = build(params);
  if (!built) {
    notify("display_error", {{"info", "Creative creation error"}});
    return;
  }
  view = built;
  runtime::globals().KEY_EVENT_BLOCKED = true;
  const engine::Screen& sc = engine::screen();
  auto& root = engine::stage().root();
  // The builder may return the view with or without a parent; either way it ends up directly in
  // the stage root.
  if (view->parent() != &root) {
    if (view->parent())
      view->move_to(root);
    else
      root.insert(view);
  }
  view->set_position(sc.content_width / 2, sc.content_height / 2);
  // The backdrop: the whole visible screen, swallowing every touch, right under the view.
  auto backdrop = engine::display::new_rect(&root, sc.content_width / 2, sc.content_height / 2,
                                            sc.content_width - 2 * sc.origin_x,
                                            sc.content_height - 2 * sc.origin_y);
  // The rectangle adds the origin on both sides: a content width of 480 with origin_x -20 gives
  // 520.
  backdrop->set_fill_color(0, 0, 0);
  backdrop->name = "xp_backdrop";
  backdrop->add_touch_listener([](const engine::TouchEvent&) { return true; });
  bg_overlay = backdrop;
  // The backdrop was added later and so lies above the view until this call.
  view->to_front();
  notify("displayed");
  // No longer needed once shown. sku and request_id stay, because "clicked" and "closed" still use
  // them.
  creative_data = nullptr;
}

namespace {
// A game object is torn down (its listeners and timers stop), anything else just removed.
void tear_down(const std::shared_ptr<engine::DisplayObject>& obj) {
  if (!obj) return;
  if (auto d = std::dynamic_pointer_cast<runtime::Destroyable>(obj)) d->destroy();
  obj->remove_self();
}
}  // namespace

void XpInterstitial::close_view() {
  tear_down(view);
  view.reset();
  if (bg_overlay) bg_overlay->remove_self();
  bg_overlay.reset();
}

void XpInterstitial::on_view_closed(uint64_t shown, bool clicked) {
  if (shown != shown_ || !view) return;  // a view already replaced or closed
  // Keys are freed before the events go out, and "clicked" always comes before "closed".
  runtime::globals().KEY_EVENT_BLOCKED = false;
  if (clicked) notify("clicked");
  notify("closed");
  // The view destroys itself after its callback; only the reference is dropped here.
  view.reset();
  if (bg_overlay) bg_overlay->remove_self();
  bg_overlay.reset();
}

void XpInterstitial::debug_close_creative(const json& event) {
  if (!view) return;
  // on_view_closed drops the member's reference, so this copy keeps the view alive for tear_down.
  // A normal close needs no such call, as the view then destroys itself.
  auto open = view;
  on_view_closed(shown_, truthy(field(event, "clicked")));
  tear_down(open);
}

}  // namespace lib_ads
