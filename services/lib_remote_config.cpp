/*
 * Asks a web service for a few settings and shares them with the game through
 * globals().mivoka_settings and one event. get_config builds the URL and sends the request;
 * on_config_request sorts the answer into failure or success and hands a good one to parse_config,
 * which writes the table before it dispatches. Both outcomes leave through notify, as status
 * "error" or "refresh". A bad mode stops in get_config with a debug line and no event.
 * download_request tracks the one request a client may have pending.
 */
#include "services/lib_remote_config.h"

#include "engine/core/engine.h"
#include "engine/device/device.h"
#include "engine/widgets/button.h"
#include "runtime/globals.h"
#include "runtime/utils.h"
#include "services/service_util.h"

namespace services::lib_remote_config {

namespace {

using runtime::globals;
using runtime::utils::text_form;

constexpr const char* kTag = "LIB_REMOTE_CONFIG";

void debug(const std::string& text) { runtime::utils::debug_line(kTag, text); }

// The base URL of a mode: the scheme (`network_mode`, else "https://"), the host of the build's
// settings and the service path. The developers' local server is always plain http.
std::optional<std::string> base_url(const std::string& mode) {
  if (mode == "remote") {
    // The parts are joined without separators, so the setting must hold the "://" too, and the
    // host no trailing slash, as kPath begins with one.
    std::string scheme = runtime::setting<std::string>("network_mode", "");
    if (scheme.empty()) scheme = "https://";
    return scheme + runtime::setting<std::string>("remote_config_host", "") + kPath;
  }
  if (mode == "local")
    return std::string("http://") + runtime::setting<std::string>("remote_config_local_host", "") +
           kPath;
  return std::nullopt;
}

// `coppa` of the session: "1" only when its text is "false".
std::string as_value() {
  const json& s = globals().session;
  // The key is tested first because operator[] on a const json does not accept an absent key;
  // without it coppa stays null.
  json coppa = s.is_object() && s.contains("coppa") ? s["coppa"] : json();
  debug("coppa: " + text_form(coppa));
  return text_form(coppa) == "false" ? "1" : "0";
}

// `success` counts when present and neither false nor null.
bool success_counts(const json& reply) {
  if (!reply.is_object() || !reply.contains("success")) return false;
  const json& s = reply["success"];
  // A number or text passes whatever its value: {"success": 0} counts, {"success": false} does
  // not.
  return !s.is_null() && !(s.is_boolean() && !s.get<bool>());
}

// One row of the translation from a short reply field to its configuration key. `flag` picks the
// conversion: flag_of when true, number_of with a fallback when false.
struct Key {
  const char* config;
  const char* reply;
  bool flag;
};
constexpr Key kKeys[] = {{"rateDialog", "rd", true},
                         {"more_mivoka_games", "mg", true},
                         {"show_crosspromo_icon", "xp", true},
                         {"sub_popup_initial_show", "su", false}};

}  // namespace

std::optional<std::string> Client::get_url() const {
  auto base = base_url(mode);
  if (!base) {
    debug("FATAL ERROR: bad mode");
    return std::nullopt;
  }
  const auto& dev = engine::device::info();
  return *base + query({{"a", app_id},
                        {"s", runtime::setting<std::string>("targetPlatform", "")},
                        {"v", runtime::setting<std::string>("app_version", "")},
                        {"vs", dev.app_version},
                        {"b", dev.engine_build},
                        {"as", as_value()}});
}

void Client::set_mode(const std::string& m) {
  mode = (runtime::setting_true("debug") && m == "local") ? "local" : "remote";
  debug("mode set to: " + mode);
}

void Client::get_config() {
  // Built before the cancel below, so a bad mode leaves a request already under way untouched.
  auto url = get_url();
  if (!url) {
    debug("get_config: missing url");
    return;
  }
  cancel_request();
  debug("Download url: " + *url);
  // The listener holds the client, so a client nobody keeps still hears its answer.
  auto self = shared_from_this();
  // The client must be owned by a shared_ptr, as one from new_config() is; otherwise
  // shared_from_this() throws std::bad_weak_ptr.
  download_request =
      engine::net::request(*url, [self](const engine::net::Response& r) { self->on_config_request(r); });
}

void Client::on_config_request(const engine::net::Response& r) {
  // Cleared before an event goes out: a listener may call get_config() during the dispatch, and
  // its new id must not be wiped afterwards.
  download_request = {};
  std::string reason;
  if (r.is_error) {
    reason = r.error;
    debug("on_config_request error: " + reason);
  } else if (r.status == 200 || r.status == 304) {
    // With exceptions turned off, a malformed or empty body gives a discarded value, which has to
    // be ruled out before dump(). A 304 with an empty body therefore ends as "unsuccessful config
    // response".
    json reply = json::parse(r.body, nullptr, false);
    if (!reply.is_discarded()) debug("reply: " + reply.dump());
    if (!reply.is_discarded() && success_counts(reply)) {
      parse_config(reply);
      return;
    }
    reason = "unsuccessful config response";
    debug("on_config_request: " + reason);
  } else {
    reason = "bad response code: " + std::to_string(r.status);
    debug("on_config_request: " + reason);
  }
  notify("error", {{"info", reason}});
}

void Client::parse_config(const json& reply) {
  if (!reply.is_object()) {
    notify("error", {{"info", "parse_config: bad config data"}});
    return;
  }
  // A reference, so the assignments below change the shared table itself.
  json& cfg = globals().mivoka_settings;
  json payload = {{"response", reply}};
  for (const auto& k : kKeys) {
    // An absent or null field leaves the value already in the table as it is.
    if (reply.contains(k.reply) && !reply[k.reply].is_null()) {
      const json& v = reply[k.reply];
      if (k.flag) {
        cfg[k.config] = flag_of(v);
        debug(std::string("parse_config: new setting for ") + k.config + " = " +
              text_form(cfg[k.config]));
      } else {
        // Order of choice: the number in the reply, then the configured default, then 0.
        json number = 0;
        if (auto n = number_of(v)) {
          number = *n;
        } else {
          // The fallback counts only when it is itself a number.
          auto def = cfg.contains("sub_popup_initial_show_default_value")
                         ? number_of(cfg["sub_popup_initial_show_default_value"])
                         : std::nullopt;
          if (def) number = *def;
        }
        cfg[k.config] = number;
        debug(std::string("parse_config: new number setting for ") + k.config + " = " +
              text_form(cfg[k.config]));
      }
    } else {
      debug(std::string("parse_config: no setting for ") + k.config);
    }
    // Sends the value now in force, changed or not. If the reply holds just "rd" and
    // more_mivoka_games was already true, the event carries the new rateDialog and the old
    // more_mivoka_games.
    if (cfg.contains(k.config)) payload[k.config] = cfg[k.config];
  }
  notify("refresh", payload);
}

void Client::notify(const std::string& status, const json& fields) {
  json e = {{"name", kEventName}, {"status", status}};
  if (fields.is_object())
    for (const auto& [key, value] : fields.items())
      if (!e.contains(key)) e[key] = value;
  engine::engine().events().dispatch(e);
}

void Client::cancel_request() {
  if (download_request) engine::net::cancel(download_request);
  download_request = {};
}

void Client::destroy() { cancel_request(); }

std::shared_ptr<engine::Group> Client::test(engine::Group* parent, double x, double y) {
  auto panel = engine::display::new_group(parent);
  panel->set_position(x, y);
  auto client = new_config();
  auto button = [&](const std::string& label, double cy) {
    engine::ButtonDef d;
    d.width = 150;
    d.height = 30;
    d.corner_radius = 4;
    d.fill_default = {0.96, 0.96, 0.96, 1};
    d.fill_over = {0.8, 0.8, 0.8, 1};
    d.stroke_default = d.stroke_over = {0.6, 0.6, 0.6, 1};
    d.stroke_width = 1;
    d.label = label;
    d.font_size = 12;
    // 75 is half the width of 150; the centres 15 and 45 used below differ by the height of 30, so
    // the buttons touch without overlapping.
    d.x = 75;
    d.y = cy;
    return d;
  };
  auto get = button("Get config", 15);
  get.on_release = [client](const engine::TouchEvent&) { client->get_config(); };
  engine::new_button(panel.get(), get);
  auto mode_def = button("Mode: " + client->mode, 45);
  // The button relabels itself with the mode that resulted.
  auto self_ref = std::make_shared<std::weak_ptr<engine::PushButton>>();
  mode_def.on_release = [client, self_ref](const engine::TouchEvent&) {
    client->set_mode(client->mode == "local" ? "remote" : "local");
    if (auto b = self_ref->lock()) b->set_label("Mode: " + client->mode);
  };
  *self_ref = engine::new_button(panel.get(), mode_def);
  return panel;
}

std::shared_ptr<Client> new_config() {
  auto c = std::make_shared<Client>();
  // Read once here, unlike the settings in get_url(), which are read again for each URL.
  c->app_id = runtime::setting<std::string>("more_games_app_id", "");
  c->mode = "remote";
  return c;
}

}  // namespace services::lib_remote_config
