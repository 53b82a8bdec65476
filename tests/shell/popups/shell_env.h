#pragma once
// A fresh headless engine with the globals of one store flavour, a silent mixer that tells which
// files it played, the sound module loaded and the popup layer on the stage; and the screenshot
// of the screen into the tests' output folder.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/headless.h"
#include "engine/app/window.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/capture.h"
#include "engine/render/renderer.h"
#include "engine/render/stage_renderer.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "runtime/sounds.h"
#include "shell/lib_popups.h"
#include "support/screenshot.h"
#include "support/test_env.h"

// A silent mixer that keeps the file of every play.
class ListeningAudio : public runtime::sounds::VirtualAudio {
 public:
  std::vector<std::string> played;
  std::shared_ptr<void> load(const std::string& file) override {
    auto s = VirtualAudio::load(file);
    if (!s) s = std::make_shared<int>(0);
    files_[s.get()] = file;
    return s;
  }
  runtime::sounds::Play play(int channel, const std::shared_ptr<void>& sound, int loops,
                             double fade_in_ms, std::function<void()> on_end) override {
    played.push_back(files_[sound.get()]);
    return VirtualAudio::play(channel, sound, loops, fade_in_ms, std::move(on_end));
  }
  int count(const std::string& part) const {
    int n = 0;
    for (auto& f : played) n += f.find(part) != std::string::npos;
    return n;
  }

 private:
  std::map<void*, std::string> files_;
};

struct ShellEnv : testenv::Fresh {
  engine::app::Headless h;
  std::shared_ptr<ListeningAudio> audio;

  explicit ShellEnv(const std::string& flavour = "play", bool popups = true) {
    runtime::reset_globals();
    runtime::settings::Environment e;
    e.targetPlatform = flavour;
    runtime::globals().mivoka_settings = runtime::settings::build(e);
    runtime::globals().mivoka_settings["parental_gate"] = false;
    runtime::globals().session = {{"sound", true}, {"music", true}};
    audio = std::make_shared<ListeningAudio>();
    audio->length_of = [](const std::string&) { return 100.0; };
    runtime::sounds::set_audio(audio);
    runtime::sounds::load();
    if (popups) shell::lib_popups::init({engine::stage().layer("popups").get(), {}, {}});
  }
  ~ShellEnv() { runtime::reset_globals(); }
  runtime::json& settings() { return runtime::globals().mivoka_settings; }
  void advance(double ms) { h.advance(ms); }
  std::shared_ptr<engine::DisplayObject> find(const std::string& n) { return h.find(n); }
  // Taps the centre of a named object; false when there is none.
  bool tap(const std::string& n) {
    auto o = find(n);
    if (!o) return false;
    auto c = engine::app::Headless::centre_of(*o);
    h.tap(c.x, c.y);
    return true;
  }
  int clicks() const { return audio->count("snd_generic"); }
};

// Renders the screen into output_dir()/name; skipped quietly where no GL context can be made.
inline void screenshot(const std::string& name) {
  testenv::save_screenshot(name);
}
