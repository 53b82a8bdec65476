/*
 * Keeps a factory table and the loaded plugins per engine, and routes calls from handles to plugin
 * functions. A require looks among the loaded plugins first and runs a factory only when the name
 * is not there. Each handle shares ownership of its plugin, so changes to the table reach later
 * requires and leave existing handles as they are.
 */
#include "engine/plugins/plugins.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::plugins {
namespace {

// The plugins of one engine: the table it may load from, the ones loaded, and the journal.
struct Registry {
  std::map<std::string, Factory, std::less<>> table;
  std::map<std::string, std::shared_ptr<PluginImpl>, std::less<>> loaded;
  std::vector<JournalEntry> journal;
  bool keep_journal = false;
  void note(JournalEntry&& e) {
    if (keep_journal) journal.push_back(std::move(e));
  }
  Registry() {
    // The rows are copied, so registering or unregistering changes this engine's table and not the
    // shared built-in list.
    for (const auto& row : builtin_plugins()) table[row.name] = row.make;
  }
};

Registry& registry() { return engine().service<Registry>(); }

}  // namespace

bool Plugin::has(const std::string& fn) const {
  return impl_ && impl_->functions.count(fn) != 0;
}

std::vector<std::string> Plugin::functions() const {
  std::vector<std::string> out;
  if (impl_)
    for (const auto& [k, v] : impl_->functions) out.push_back(k);
  return out;
}

json Plugin::call(const std::string& fn, const json& args, const Callback& listener) const {
  JournalEntry entry{name_, fn, args, static_cast<bool>(listener), false};
  const Function* f = nullptr;
  if (impl_) {
    auto it = impl_->functions.find(fn);
    if (it != impl_->functions.end()) f = &it->second;
  }
  if (!f) {
    // Skipped calls are journaled too, marked so that a reader can tell them from calls that ran.
    entry.skipped = true;
    registry().note(std::move(entry));
    log_line(impl_ ? "plugin " + name_ + " has no function " + fn + ": call skipped"
                   : "plugin " + name_ + " not available: call " + fn + " skipped");
    return nullptr;
  }
  // Noted before the function runs, so a call that throws is still recorded and calls it makes
  // itself come after it.
  registry().note(std::move(entry));
  // Hold the plugin for the length of the call: a function may unregister its own plugin.
  auto keep = impl_;
  // The copy keeps the function alive even if it replaces its own entry in the map while running.
  Function fcopy = *f;
  json result;
  guarded("plugin " + name_ + "." + fn, [&] { result = fcopy(args, listener); });
  return result;
}

Plugin require(std::string_view name) {
  Plugin p;
  p.name_ = std::string(name);
  Registry& r = registry();
  if (auto it = r.loaded.find(name); it != r.loaded.end()) {
    p.impl_ = it->second;
    return p;
  }
  auto it = r.table.find(name);
  if (it == r.table.end() || !it->second) {
    log_line("plugin " + p.name_ + " not found");
    return p;
  }
  std::shared_ptr<PluginImpl> impl;
  guarded("plugin " + p.name_ + " load", [&] { impl = it->second(); });
  // A factory that throws or gives null leaves nothing in loaded, so the next require tries it
  // again.
  if (!impl) return p;
  if (impl->name.empty()) impl->name = p.name_;
  r.loaded[p.name_] = impl;
  p.impl_ = impl;
  return p;
}

void register_plugin(const std::string& name, Factory make) {
  Registry& r = registry();
  r.table[name] = std::move(make);
  // Dropping the loaded instance makes the next require run the new factory.
  r.loaded.erase(name);
}

void unregister_plugin(const std::string& name) {
  Registry& r = registry();
  r.table.erase(name);
  r.loaded.erase(name);
}

void keep_journal(bool on) {
  Registry& r = registry();
  r.keep_journal = on;
  if (!on) r.journal.clear();
}

const std::vector<JournalEntry>& journal() { return registry().journal; }

void clear_journal() { registry().journal.clear(); }

std::vector<JournalEntry> calls_of(const std::string& plugin, const std::string& function) {
  std::vector<JournalEntry> out;
  for (const auto& e : registry().journal)
    if (e.plugin == plugin && (function.empty() || e.function == function)) out.push_back(e);
  return out;
}

json arg(const json& args, size_t i) {
  // For [5, 7], index 1 gives 7 and index 2 null; a bare 5 answers index 0 only.
  if (args.is_array()) return i < args.size() ? args[i] : json(nullptr);
  return i == 0 ? args : json(nullptr);
}

}  // namespace engine::plugins
