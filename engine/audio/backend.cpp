#include "engine/audio/backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <mutex>

#include "engine/audio/audio.h"
#include "engine/core/log.h"

namespace engine::audio {
namespace {

// Reports of SDL_mixer come on its audio thread (or inside a halt); they wait here for the main
// thread.
std::mutex g_reports_mutex;
std::vector<int> g_reports;

void SDLCALL on_channel_finished(int channel) {
  std::lock_guard<std::mutex> lock(g_reports_mutex);
  g_reports.push_back(channel);
}

int mixer_volume(double v) {
  return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME));
}

class MixerOutput : public Output {
 public:
  MixerOutput() {
    std::lock_guard<std::mutex> lock(g_reports_mutex);
    g_reports.clear();
  }
  ~MixerOutput() override {
    Mix_HaltChannel(-1);
    std::lock_guard<std::mutex> lock(g_reports_mutex);
    g_reports.clear();
  }
  void play(int ch, const std::shared_ptr<Chunk>& c, int loops, double fade_in_ms,
            double) override {
    int rc = fade_in_ms > 0
                 ? Mix_FadeInChannel(ch, c->chunk, loops, static_cast<int>(fade_in_ms))
                 : Mix_PlayChannel(ch, c->chunk, loops);
    // A play that could not start still ends with one report, like every other.
    if (rc < 0) on_channel_finished(ch);
  }
  void halt(int ch, double) override { Mix_HaltChannel(ch); }
  void fade_out(int ch, double ms, double) override {
    if (ms <= 0 || Mix_FadeOutChannel(ch, static_cast<int>(ms)) == 0) Mix_HaltChannel(ch);
  }
  void pause(int ch, double) override { Mix_Pause(ch); }
  void resume(int ch, double) override { Mix_Resume(ch); }
  void set_volume(int ch, double v) override { Mix_Volume(ch, mixer_volume(v)); }
  void take_reports(double, std::vector<int>& out) override {
    std::lock_guard<std::mutex> lock(g_reports_mutex);
    out.insert(out.end(), g_reports.begin(), g_reports.end());
    g_reports.clear();
  }
};

// Plays nothing; a play lasts its decoded length (times its passes) on the engine's clock.
class VirtualOutput : public Output {
 public:
  void play(int ch, const std::shared_ptr<Chunk>& c, int loops, double, double now) override {
    Slot& s = slots_[ch];
    if (s.active) halt(ch, now);
    s = Slot{};
    s.active = true;
    s.start = now;
    s.length = c ? c->length_ms : 0;
    s.loops = loops;
  }
  void halt(int ch, double) override {
    if (!slots_[ch].active) return;
    slots_[ch].active = false;
    pending_.push_back(ch);
  }
  void fade_out(int ch, double ms, double now) override {
    Slot& s = slots_[ch];
    if (!s.active) return;
    if (ms <= 0) return halt(ch, now);
    double until = elapsed(s, now) + ms;
    s.fade_end = s.fade_end < 0 ? until : std::min(s.fade_end, until);
  }
  void pause(int ch, double now) override {
    Slot& s = slots_[ch];
    if (s.active && s.paused_since < 0) s.paused_since = now;
  }
  void resume(int ch, double now) override {
    Slot& s = slots_[ch];
    if (s.active && s.paused_since >= 0) {
      s.paused_total += now - s.paused_since;
      s.paused_since = -1;
    }
  }
  void set_volume(int, double) override {}
  void take_reports(double now, std::vector<int>& out) override {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
    for (int ch = 0; ch < kChannels; ++ch) {
      Slot& s = slots_[ch];
      if (!s.active || s.paused_since >= 0) continue;
      double e = elapsed(s, now);
      bool natural = s.loops >= 0 && e >= s.length * (s.loops + 1);
      bool faded = s.fade_end >= 0 && e >= s.fade_end;
      if (natural || faded) {
        s.active = false;
        out.push_back(ch);
      }
    }
  }

 private:
  struct Slot {
    bool active = false;
    double start = 0, length = 0, paused_total = 0;
    double paused_since = -1;  // while paused
    double fade_end = -1;      // elapsed play time at which a fade-out ends
    int loops = 0;
  };
  Slot slots_[kChannels];
  std::vector<int> pending_;
  static double elapsed(const Slot& s, double now) {
    double paused = s.paused_total + (s.paused_since >= 0 ? now - s.paused_since : 0);
    return now - s.start - paused;
  }
};

}  // namespace

Chunk::~Chunk() {
  if (chunk) Mix_FreeChunk(chunk);
}

bool open_mixer(bool for_decoding_only) {
  static int state = 0;  // 0 not tried, 1 open, -1 failed
  if (state != 0) return state > 0;
  // Decoding needs an open mixer but no sound card: the dummy driver serves.
  if (for_decoding_only && !SDL_WasInit(SDL_INIT_AUDIO)) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log_line(std::string("audio: cannot start: ") + SDL_GetError());
    state = -1;
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log_line(std::string("audio: cannot open the device: ") + Mix_GetError());
    state = -1;
    return false;
  }
  Mix_AllocateChannels(kChannels);
  Mix_ChannelFinished(on_channel_finished);
  state = 1;
  return true;
}

std::shared_ptr<Chunk> decode(const std::string& path, bool for_decoding_only) {
  if (!open_mixer(for_decoding_only)) return nullptr;
  Mix_Chunk* c = Mix_LoadWAV(path.c_str());
  if (!c) return nullptr;
  auto out = std::make_shared<Chunk>();
  out->chunk = c;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  double bytes_per_frame = (SDL_AUDIO_BITSIZE(format) / 8.0) * channels;
  if (freq > 0 && bytes_per_frame > 0)
    out->length_ms = static_cast<double>(c->alen) / bytes_per_frame / freq * 1000.0;
  return out;
}

std::unique_ptr<Output> make_mixer_output() {
  if (!open_mixer(false)) return nullptr;
  return std::make_unique<MixerOutput>();
}

std::unique_ptr<Output> make_virtual_output() { return std::make_unique<VirtualOutput>(); }

}  // namespace engine::audio
