#pragma once
// An ObjectsEnv whose mixer also records every sound it starts, by file, in order.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/objects/objects_env.h"

class RecordingAudio : public runtime::sounds::VirtualAudio {
 public:
  std::vector<std::string> started;
  std::shared_ptr<void> load(const std::string& file) override {
    auto s = VirtualAudio::load(file);
    if (s) files_[s.get()] = file;
    return s;
  }
  runtime::sounds::Play play(int channel, const std::shared_ptr<void>& sound, int loops,
                             double fade_in_ms, std::function<void()> on_end) override {
    started.push_back(files_[sound.get()]);
    return VirtualAudio::play(channel, sound, loops, fade_in_ms, std::move(on_end));
  }
  // How often a sound whose file holds name was started.
  int count(const std::string& name) const {
    int n = 0;
    for (const auto& f : started)
      if (f.find(name) != std::string::npos) ++n;
    return n;
  }
  // True while a sound whose file holds name is on some channel.
  bool playing(const std::string& name) const {
    for (int c = 1; c <= runtime::sounds::kChannels; ++c)
      if (file_on(c).find(name) != std::string::npos) return true;
    return false;
  }

 private:
  std::map<const void*, std::string> files_;
};

struct PropsEnv : ObjectsEnv {
  std::shared_ptr<RecordingAudio> rec = std::make_shared<RecordingAudio>();
  explicit PropsEnv(double sound_ms = 2000) : ObjectsEnv(sound_ms, false, false) {
    rec->length_of = [sound_ms](const std::string&) { return sound_ms; };
    runtime::sounds::set_audio(rec);
    audio = rec;
    runtime::sounds::load();
  }
};
