#include "lib_ads/lib_ads_network.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/display/display.h"
#include "engine/widgets/button.h"
#include "lib_ads/lib_ads_utils.h"
#include "runtime/globals.h"
#include "runtime/utils.h"

namespace lib_ads {

namespace {

const std::string& text_of(const json& rec, const char* key) {
  static const std::string empty;
  if (!rec.is_object()) return empty;
  auto it = rec.find(key);
  return it != rec.end() && it->is_string() ? it->get_ref<const std::string&>() : empty;
}

bool has_id(const json& rec, const char* key, bool empty_is_set) {
  if (!rec.is_object()) return false;
  auto it = rec.find(key);
  if (it == rec.end() || it->is_null()) return false;
  if (empty_is_set) return !(it->is_boolean() && !it->get<bool>());
  if (it->is_string()) return !it->get_ref<const std::string&>().empty();
  if (it->is_array()) return !it->empty();  // a list of placements
  return it->is_number();
}

// The adapters of this run, kept for the developer panel.
struct Networks {
  std::map<std::string, std::weak_ptr<NetworkAdapter>> by_provider;
};

constexpr double kPanelStep = 25;
constexpr double kPanelButtonHeight = 30;
constexpr double kPanelFontSize = 12;
constexpr double kPanelCentreX = 75;

TranslationRow row(std::string type, std::string status, std::string log, std::string action,
                   std::optional<bool> success = std::nullopt, bool info = false,
                   std::optional<bool> preloaded = std::nullopt) {
  return translation_row(std::move(type), std::move(status), std::move(log), std::move(action),
                         success, info, preloaded);
}

}  // namespace

TranslationRow translation_row(std::string type, std::string status, std::string log,
                               std::string action, std::optional<bool> success, bool info,
                               std::optional<bool> preloaded) {
  TranslationRow r;
  r.type = std::move(type);
  r.status = std::move(status);
  r.log = std::move(log);
  r.action = std::move(action);
  r.success = success;
  r.pass_info = info;
  r.set_preloaded = preloaded;
  return r;
}

void remove_row(std::vector<TranslationRow>& rows, const std::string& type,
                const std::string& status) {
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [&](const TranslationRow& r) {
                              return r.type == type && r.status == status;
                            }),
             rows.end());
}

TranslationRow* find_row(std::vector<TranslationRow>& rows, const std::string& type,
                         const std::string& status) {
  for (auto& r : rows)
    if (r.type == type && r.status == status) return &r;
  return nullptr;
}

json arg_of(const json& hook, const char* key) {
  return json::array({hook.is_object() ? hook.value(key, json()) : json()});
}

json args_of(const json& hook, std::initializer_list<const char*> keys) {
  json out = json::array();
  for (const char* k : keys) out.push_back(hook.is_object() ? hook.value(k, json()) : json());
  return out;
}

bool config_flag(const std::string& key) {
  const json& s = runtime::globals().mivoka_settings;
  auto it = s.find(key);
  return it != s.end() && !it->is_null() && !(it->is_boolean() && !it->get<bool>());
}

std::vector<TranslationRow> standard_rows() {
  return {
      row("interstitial", "loaded", "interstitial_loaded", "preload", true),
      row("interstitial", "noads", "interstitial_noads", "preload", false, true),
      row("interstitial", "opened", "interstitial_displayed", "displayed"),
      row("interstitial", "closed", "interstitial_closed", "closed"),
      row("interstitial", "clicked", "interstitial_clicked", ""),
      row("rewardedVideo", "loaded", "rewarded_loaded", "preload", true, false, true),
      row("rewardedVideo", "noads", "rewarded_noads", "preload", false, false, false),
      row("rewardedVideo", "show_video_started", "rewarded_displayed", "displayed"),
      row("rewardedVideo", "show_video_finished", "rewarded_finished", "playback_ended", true),
      row("rewardedVideo", "show_video_error", "rewarded_error", "playback_ended", false),
      row("rewardedVideo", "show_video_aborted", "rewarded_aborted", "playback_ended", false),
      row("rewardedVideo", "clicked", "rewarded_clicked", ""),
      row("banner", "loaded", "banner_loaded", "show", true),
      row("banner", "noads", "banner_noads", "show", false),
      row("banner", "clicked", "banner_clicked", ""),
  };
}

std::string info_text(const json& info) {
  std::string s = info.is_string() ? info.get<std::string>() : text_form(info);
  if (s.size() <= kMaxInfoBytes) return s;
  size_t n = kMaxInfoBytes;
  // Never cut inside a UTF-8 sequence.
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

std::string plugin_module_for(const NetworkDef& def) {
  const bool native = runtime::setting_true("nativeBuild");
  const std::string store = runtime::setting<std::string>("targetPlatform", "");
  if (native && store == "itunes") return def.ios_module;
  if (store == "windows") return "";
  if (native && lib_ads_utils().use_android_plugins) return def.android_module;
  return "";
}

NetworkAdapter::NetworkAdapter(NetworkDef def) : def_(std::move(def)) {
  if (def_.dump_title.empty()) def_.dump_title = def_.tag + " ADS EVENT:";
  const std::string module = plugin_module_for(def_);
  if (!module.empty()) plugin_ = engine::plugins::require(module);
  if (plugin_ && plugin_.has("SetDebugMode")) {
    const bool dbg = runtime::setting_true("debug");
    if (def_.debug_mode == DebugMode::with_false)
      plugin_.call("SetDebugMode", json::array({dbg, false}));
    else
      plugin_.call("SetDebugMode", json::array({dbg}));
  }
}

NetworkAdapter::~NetworkAdapter() {
  if (listener_) engine::engine().events().remove(listener_);
}

void NetworkAdapter::debug(const std::string& text) const {
  debug_print("LIB_ADS_" + def_.tag, text);
}

void NetworkAdapter::log(const std::string& action) const {
  lib_ads_utils().log({{"category", "ads_" + def_.provider}, {"action", action}});
}

bool NetworkAdapter::has_ids(Ids ids, const json& rec) const {
  switch (ids) {
    case Ids::none: return true;
    case Ids::pid: return has_id(rec, "pid", def_.empty_id_is_set);
    case Ids::sid: return has_id(rec, "sid", def_.empty_id_is_set);
    case Ids::pid_sid:
      return has_id(rec, "pid", def_.empty_id_is_set) && has_id(rec, "sid", def_.empty_id_is_set);
    case Ids::tid_sid:
      return has_id(rec, "tid", def_.empty_id_is_set) && has_id(rec, "sid", def_.empty_id_is_set);
  }
  return false;
}

void NetworkAdapter::dispatch(json ev) { engine::engine().events().dispatch(ev); }

void NetworkAdapter::init(const json& init_params) {
  debug("init");
  if (initialized.value_or(false)) return;
  const bool ids = has_ids(def_.init_ids, init_params);
  if (ids || !def_.init_log_needs_ids) log("init");
  if (!ids && def_.init_mark_needs_ids) return;
  initialized = true;
  if (plugin_ && ids) {
    if (def_.start)
      def_.start(*this, init_params);
    else
      plugin_.call("init", def_.init_args ? def_.init_args(init_params) : json::array());
  }
  listen();
}

bool NetworkAdapter::plugin_says(const std::string& fn) const {
  if (!plugin_) return false;
  const json r = plugin_.call(fn);
  return r.is_boolean() && r.get<bool>();
}

void NetworkAdapter::listen() {
  auto& events = engine::engine().events();
  if (listener_) events.remove(listener_);
  std::weak_ptr<NetworkAdapter> self = weak_from_this();
  listener_ = events.add(def_.event_name, [self](const engine::Event& e) {
    if (auto a = self.lock()) a->on_ads_request(e);
    return false;
  });
}

void NetworkAdapter::forward(const std::string& op, const json& hook) {
  const NetworkOp& o = def_.ops.at(op);
  if (o.log_first && !o.log.empty()) log(o.log);
  if (!has_ids(o.ids, hook)) return;
  if (!o.log_first && !o.log.empty()) log(o.log);
  if (!plugin_) return;
  if (o.optional_in_plugin && !plugin_.has(o.plugin_fn)) {
    debug(op + " not implemented");
    return;
  }
  plugin_.call(o.plugin_fn, o.args ? o.args(hook) : json::array());
}

bool NetworkAdapter::run(const std::string& op, const json& hook) {
  if (!def_.ops.count(op)) return false;
  debug(op);
  if (op == "show_interstitial" || op == "show_video")
    show_interstitial(op, hook);
  else if (op == "show_rewarded_video")
    show_rewarded_video(hook);
  else
    forward(op, hook);
  return true;
}

void NetworkAdapter::answer_unshown(bool rewarded, const std::string& reason) {
  debug("show not possible: " + reason);
  json ev = {{"provider", def_.provider}, {"info", info_text(reason)}};
  if (rewarded) {
    ev["name"] = "video_event";
    ev["action"] = "playback_ended";
    ev["success"] = false;
  } else {
    ev["name"] = "interstitial_event";
    ev["action"] = "closed";
  }
  dispatch(std::move(ev));
}

void NetworkAdapter::show_interstitial(const std::string& op, const json& hook) {
  const NetworkOp& o = def_.ops.at(op);
  if (o.log_first && !o.log.empty()) log(o.log);
  if (!has_ids(o.ids, hook)) return answer_unshown(false, "missing id");
  if (!o.log_first && !o.log.empty()) log(o.log);
  if (!plugin_) return answer_unshown(false, "no plugin");
  if (!plugin_.has(o.plugin_fn)) return answer_unshown(false, o.plugin_fn + " not implemented");
  if (!o.ready_fn.empty()) {
    const json r = plugin_.call(o.ready_fn, o.ready_args ? o.ready_args(hook) : json::array());
    if (!(r.is_boolean() && r.get<bool>())) {
      debug("interstitial not ready");
      return answer_unshown(false, "not ready");
    }
  }
  plugin_.call(o.plugin_fn, o.args ? o.args(hook) : json::array());
}

bool NetworkAdapter::show_rewarded_video(const json& hook) {
  const NetworkOp& o = def_.ops.at("show_rewarded_video");
  if (o.log_first && !o.log.empty()) log(o.log);
  if (!has_ids(o.ids, hook)) return answer_unshown(true, "missing id"), false;
  if (!o.log_first && !o.log.empty()) log(o.log);
  if (!plugin_) return answer_unshown(true, "no plugin"), false;
  if (!is_rewarded_video_ready(hook)) {
    if (!def_.not_ready_line.empty() && def_.ready_ids == Ids::none) {
      debug(def_.not_ready_line);
    } else if (!def_.not_ready_line.empty()) {
      const char* key = def_.ready_ids == Ids::pid ? "pid" : "sid";
      const json id = hook.is_object() ? hook.value(key, json()) : json();
      debug(def_.not_ready_line + (id.is_string() ? id.get<std::string>() : text_form(id)));
    } else {
      debug("rewarded not ready");
    }
    return answer_unshown(true, "not ready"), false;
  }
  // Only a network that keeps the flag clears it.
  for (const TranslationRow& r : def_.rows)
    if (r.set_preloaded) {
      rewarded_video_preloaded = false;
      break;
    }
  plugin_.call(o.plugin_fn, o.args ? o.args(hook) : json::array());
  return true;
}

bool NetworkAdapter::is_rewarded_video_ready(const json& hook) {
  bool ready = false;
  if (def_.readiness == Readiness::flag) {
    ready = rewarded_video_preloaded.value_or(false);
  } else if (plugin_ && has_ids(def_.ready_ids, hook)) {
    const json r = plugin_.call(def_.ready_fn,
                                def_.ready_args ? def_.ready_args(hook) : json::array());
    ready = r.is_boolean() && r.get<bool>();
  }
  debug(std::string("is_rewarded_video_ready: ") + (ready ? "true" : "false"));
  return ready;
}

void NetworkAdapter::on_system_event(const json& event) {
  debug(text_of(event, "type"));
}

void NetworkAdapter::on_ads_request(const json& native) {
  runtime::utils::print_r(native, def_.dump_title);
  if (def_.filter &&
      (text_of(native, "name") != def_.event_name || text_of(native, "provider") != def_.provider))
    return;
  translate(native);
}

void NetworkAdapter::translate(const json& native) {
  // A record without a usable type or status says nothing the table knows.
  if (!native.is_object() || !native.contains("type") || !native["type"].is_string() ||
      !native.contains("status") || !native["status"].is_string())
    return;
  const std::string& type = text_of(native, "type");
  const std::string& status = text_of(native, "status");
  std::string name = type == "interstitial"    ? "interstitial_event"
                    : type == "rewardedVideo" ? "video_event"
                    : type == "banner"        ? "banner_event"
                                              : "";
  if (auto it = def_.extra_types.find(type); it != def_.extra_types.end()) name = it->second;
  bool known = false;
  for (const TranslationRow& row : def_.rows) known = known || row.type == type;
  if (name.empty() || !known) return debug("event type not handled: " + type);
  for (const TranslationRow& row : def_.rows) {
    if (row.type != type || row.status != status) continue;
    if (!row.log.empty()) log(row.log);
    if (row.set_preloaded) rewarded_video_preloaded = *row.set_preloaded;
    if (row.action.empty()) return;
    json ev = {{"name", name}, {"provider", def_.provider}, {"action", row.action},
               {"_event", native}};
    if (row.success) ev["success"] = *row.success;
    if (row.pass_info && native.contains("info") && !native["info"].is_null())
      ev["info"] = info_text(native["info"]);
    dispatch(std::move(ev));
    return;
  }
}

AdapterPtr NetworkAdapter::contract() {
  auto a = std::make_shared<Adapter>();
  auto self = shared_from_this();
  a->init = [self](const json& p) { self->init(p); };
  auto bind = [&](std::function<void(const json&)>& slot, const std::string& op) {
    if (def_.ops.count(op)) slot = [self, op](const json& h) { self->run(op, h); };
  };
  bind(a->load_interstitial, "load_interstitial");
  bind(a->show_interstitial, "show_interstitial");
  bind(a->load_video, "load_video");
  bind(a->show_video, "show_video");
  bind(a->load_rewarded_video, "load_rewarded_video");
  bind(a->show_rewarded_video, "show_rewarded_video");
  bind(a->load_banner, "load_banner");
  bind(a->hide_banner, "hide_banner");
  bind(a->destroy_banner, "destroy_banner");
  if (def_.ops.count("show_rewarded_video"))
    a->is_rewarded_video_ready = [self](const json& h) {
      if (self->def().ready_names_itself) self->debug("is_rewarded_video_ready");
      return self->is_rewarded_video_ready(h);
    };
  if (def_.system_event) a->onSystemEvent = [self](const json& e) { self->on_system_event(e); };
  return a;
}

std::shared_ptr<engine::Group> NetworkAdapter::test(double x, double y, const json& params) {
  for (const std::string& set : def_.panel_dump)
    runtime::utils::print_r(param_set(params, set.c_str()), set + ":");
  auto panel = engine::display::new_group(nullptr);
  panel->set_position(x, y);
  std::weak_ptr<NetworkAdapter> self = weak_from_this();
  double top = def_.panel_first_row;
  for (const PanelRow& row : def_.panel) {
    if (row.shown && !row.shown(*this, params)) continue;
    if (!row.label.empty()) {
      engine::ButtonDef b;
      b.width = row.width;
      b.height = kPanelButtonHeight;
      b.corner_radius = 2;
      b.fill_default = {0.88, 0.88, 0.88, 1};
      b.fill_over = {0.2, 0.6, 0.85, 1};
      b.label_default = {0, 0, 0, 1};
      b.label_over = {1, 1, 1, 1};
      b.font_size = kPanelFontSize;
      b.label = row.label;
      b.x = kPanelCentreX;
      b.y = top;
      b.id = row.label;
      auto run = row.run;
      auto button = std::make_shared<engine::Handle<engine::PushButton>>();
      if (row.toggle) {
        auto on = std::make_shared<bool>(false);
        b.on_release = [self, on, button, off_label = row.label, on_label = row.on_label,
                        toggle = row.toggle](const engine::TouchEvent&) {
          auto a = self.lock();
          if (!a) return;
          *on = !*on;
          if (auto btn = button->get()) btn->set_label(*on ? on_label : off_label);
          toggle(*a, *on);
        };
      } else if (row.press) {
        b.on_release = [self, button, params, press = row.press](const engine::TouchEvent&) {
          auto a = self.lock();
          if (!a) return;
          const std::string label = press(*a, params);
          if (auto btn = button->get(); btn && !label.empty()) btn->set_label(label);
        };
      } else {
        b.on_release = [self, run, params](const engine::TouchEvent&) {
          if (auto a = self.lock(); a && run) run(*a, params);
        };
      }
      *button = engine::new_button(panel.get(), std::move(b));
    }
    top += kPanelStep * row.rows;
  }
  return panel;
}

NetworkAdapterPtr network_adapter(const std::string& provider) {
  auto& n = engine::engine().service<Networks>().by_provider;
  auto it = n.find(provider);
  return it == n.end() ? nullptr : it->second.lock();
}

void add_network_adapter(AdapterRegistry& registry, const std::string& provider,
                         std::function<NetworkAdapterPtr()> make) {
  registry.add("lib_ads_" + provider, [make, provider]() -> AdapterPtr {
    auto a = make();
    if (!a) return nullptr;
    engine::engine().service<Networks>().by_provider[provider] = a;
    return a->contract();
  });
}

void add_network(AdapterRegistry& registry, std::function<NetworkDef()> make_def,
                 std::function<NetworkAdapterPtr(NetworkDef)> make_adapter) {
  const std::string provider = make_def().provider;
  registry.add("lib_ads_" + provider, [make_def, make_adapter, provider]() -> AdapterPtr {
    NetworkAdapterPtr a = make_adapter ? make_adapter(make_def())
                                       : std::make_shared<NetworkAdapter>(make_def());
    engine::engine().service<Networks>().by_provider[provider] = a;
    return a->contract();
  });
}

std::string y_align(const json& hook) {
  return hook.is_object() && hook.value("yAlign", json()) == "bottom" ? "bottom" : "top";
}

json param_set(const json& params, const char* set) {
  if (!params.is_object()) return json::object();
  auto it = params.find(set);
  return it != params.end() && it->is_object() ? *it : json::object();
}

PanelRun panel_op(const char* op, const char* set) {
  return [op, set](NetworkAdapter& a, const json& params) { a.run(op, param_set(params, set)); };
}

PanelRun panel_init(const char* set) {
  return [set](NetworkAdapter& a, const json& params) { a.init(param_set(params, set)); };
}

PanelRun panel_video_ready(const char* set) {
  return [set](NetworkAdapter& a, const json& params) {
    const bool ready = a.is_rewarded_video_ready(param_set(params, set));
    a.debug(std::string("video ready: ") + (ready ? "true" : "false"));
  };
}

PanelRun panel_plugin_line(const char* text, const char* fn) {
  return [text, fn](NetworkAdapter& a, const json&) {
    const json r = a.plugin() ? a.plugin().call(fn) : json(false);
    a.debug(text + std::string(r == json(true) ? "true" : "false"));
  };
}

NetworkOp placement_op(std::string log, std::string plugin_fn, std::string ready_fn) {
  auto placement = [](const json& hook) { return arg_of(hook, "sid"); };
  NetworkOp op{Ids::sid, std::move(log), std::move(plugin_fn), placement};
  op.log_first = true;
  if (!ready_fn.empty()) {
    op.ready_fn = std::move(ready_fn);
    op.ready_args = placement;
  }
  return op;
}

json pid_sid_args(const json& hook) { return args_of(hook, {"pid", "sid"}); }

json pid_sid_banner_args(const json& hook) {
  json args = pid_sid_args(hook);
  args.push_back(y_align(hook));
  json size = args_of(hook, {"size"})[0];
  args.push_back(size.is_null() || size == json(false) ? json("small") : size);
  return args;
}

NetworkDef pid_sid_network(std::string provider, std::string tag, std::string event_name,
                           std::string android_module) {
  NetworkDef d;
  d.provider = std::move(provider);
  d.tag = std::move(tag);
  d.event_name = std::move(event_name);
  d.android_module = std::move(android_module);  // no iOS plugin
  d.empty_id_is_set = true;
  d.init_ids = Ids::pid;
  d.init_mark_needs_ids = true;
  d.init_args = [](const json& p) { return arg_of(p, "pid"); };
  d.ops["load_interstitial"] = {Ids::pid_sid, "interstitial_load", "load_interstitial", pid_sid_args};
  d.ops["show_interstitial"] = {Ids::none, "interstitial_show", "show_interstitial", nullptr};
  d.ops["load_banner"] = {Ids::pid_sid, "banner_load", "load_banner", pid_sid_banner_args};
  d.ops["show_banner"] = {Ids::none, "", "show_banner", nullptr};
  d.ops["hide_banner"] = {Ids::none, "", "hide_banner", nullptr};
  d.panel_dump = {"banner_params", "interstitial_params"};
  d.panel = {
      {"Init", panel_init("interstitial_params")},
      {"Show banner", panel_op("load_banner", "banner_params")},
      {"Hide banner", panel_op("hide_banner", "banner_params")},
      {"Load interstitial", panel_op("load_interstitial", "interstitial_params")},
      {"Show interstitial", panel_op("show_interstitial", "interstitial_params")},
  };
  return d;
}

}  // namespace lib_ads
