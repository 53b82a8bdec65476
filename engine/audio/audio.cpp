/*
 * Keeps the books for the numbered channels on top of an Output that makes or simulates the sound.
 * A started play goes to the back of its channel's queue and stays there until the output reports
 * an end on that channel; sync() then takes the oldest play off and posts its callback. Calls that
 * ask what a channel carries run sync() first, so they don't act on a play that is already over.
 * Channels count from 1 here and from 0 in the output, hence the ch - 1 in every output call. The
 * free functions at the end forward to the one Audio object that engine() hands out.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "engine/audio/backend.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::audio {
namespace {

struct Play {
  PlayId id;
  EndFn on_complete;
  SoundId sound;
  // Cleared by an immediate stop, which frees the channel before the end report has come.
  bool active = true;   // false once stopped, faded out or ended
  bool stopped = false;  // ended by a stop or a fade-out
};

// A linear volume change in progress. Volumes are the channel's own, before the master volume;
// start and ms are in milliseconds.
struct Ramp {
  uint64_t play = 0;  // the play it belongs to; 0: none
  double from = 0, to = 0, start = 0, ms = 0;
};

struct Channel {
  // Plays started here whose end report has not come yet, oldest first; the newest may be the
  // one that plays now.
  std::deque<Play> plays;
  bool paused = false;
  double volume = 1;
  Ramp ramp;
  // The pointer goes into the queue, so don't keep it across a sync() or a new play.
  Play* current() {
    return !plays.empty() && plays.back().active ? &plays.back() : nullptr;
  }
};

struct Sound {
  std::shared_ptr<Chunk> chunk;
  std::string name;
};

// Play ids count across engines, so a handle of an old engine never names a new play.
uint64_t g_next_play = 0;
// Incremented before use, so the first id is 1 and 0 stays free to mean no sound.
uint64_t g_next_sound = 0;

class Audio {
 public:
  Audio() {
    kind_ = engine().manual_clock() ? Backend::Virtual : Backend::Mixer;
    make_output();
    auto& e = engine();
    // Ends are matched as soon as possible; ramps step with the tweens.
    e.add_phase_hook(Phase::Completions, [this](const FrameInfo&) { sync(); });
    e.add_phase_hook(Phase::Tweens, [this](const FrameInfo& f) { step_ramps(f.time_ms); });
  }
  ~Audio() {
    // Plays still queued are dropped without their callbacks. The output goes before the sounds,
    // because it may still be playing samples that the chunks own.
    for (int ch = 1; ch <= kChannels; ++ch) channels_[ch].plays.clear();
    output_.reset();
    sounds_.clear();
  }

  Backend kind() const { return kind_; }

  void use(Backend b) {
    // The old output must hand over its end reports before it is replaced; otherwise the stopped
    // plays would stay queued and take the reports of later ones.
    stop_all_now();
    sync();
    kind_ = b;
    make_output();
    sync();
  }

  SoundId load(std::string_view rel, files::Base base) {
    auto path = files::path_in(base, rel);
    std::shared_ptr<Chunk> chunk;
    if (path && files::exists(*path)) chunk = load_chunk(path->string(), kind_ == Backend::Virtual);
    if (!chunk) {
      // Each missing name is logged once, however often it is asked for.
      if (missing_.insert(std::string(rel)).second)
        log_line("audio: sound not found: " + std::string(rel));
      return {};
    }
    SoundId id{++g_next_sound};
    sounds_[id.id] = {std::move(chunk), std::string(rel)};
    return id;
  }

  void release(SoundId s) {
    auto it = sounds_.find(s.id);
    if (it == sounds_.end()) return;
    // Halting comes before the erase, since the mixer plays from the chunk's memory without
    // holding a reference to it.
    for (int ch = 1; ch <= kChannels; ++ch)
      if (Play* p = channels_[ch].current(); p && p->sound == s) stop_channel(ch, 0);
    sync();
    sounds_.erase(it);
  }

  double length(SoundId s) {
    auto it = sounds_.find(s.id);
    return it == sounds_.end() ? 0 : it->second.chunk->length_ms;
  }

  void reserve(int n) { reserved_ = std::clamp(n, 0, kChannels); }
  int reserved() const { return reserved_; }

  int find_free(int min_channel) {
    sync();
    // With 4 channels reserved and min_channel 2 the search starts at 5; with all 32 reserved it
    // finds nothing.
    for (int ch = std::max({1, min_channel, reserved_ + 1}); ch <= kChannels; ++ch)
      if (!channels_[ch].current()) return ch;
    return 0;
  }

  PlayId play(SoundId s, const PlayParams& p) {
    sync();
    auto it = sounds_.find(s.id);
    if (it == sounds_.end()) {
      // Nothing to hear, but whoever waits for the end still hears of it once.
      if (p.on_complete) {
        EndFn fn = p.on_complete;
        engine().post([fn] { guarded("audio end", [&] { fn(EndEvent{}); }); });
      }
      return {};
    }
    int ch = p.channel;
    if (ch == 0) ch = find_free(1);
    // Also catches the 0 of a failed search. In this case on_complete is not posted.
    if (ch < 1 || ch > kChannels) return {};
    Channel& c = channels_[ch];
    // The replaced play stays in the queue ahead of the new one, so its end report still finds it.
    if (c.current()) stop_channel(ch, 0);
    if (p.volume >= 0) c.volume = std::clamp(p.volume, 0.0, 1.0);
    c.ramp = {};
    c.paused = false;
    PlayId id{++g_next_play, ch};
    c.plays.push_back({id, p.on_complete, s});
    output_->set_volume(ch - 1, c.volume * master_);
    output_->play(ch - 1, it->second.chunk, p.loops < -1 ? -1 : p.loops, p.fade_in_ms, now());
    return id;
  }

  // Gives the play only while it is the current one on its channel; a handle whose channel has
  // moved on to another play gives null.
  Play* find(PlayId p) {
    sync();
    if (!valid(p.channel)) return nullptr;
    Play* cur = channels_[p.channel].current();
    return cur && cur->id == p ? cur : nullptr;
  }

  bool playing(int ch) {
    sync();
    return valid(ch) && channels_[ch].current() && !channels_[ch].paused;
  }
  bool paused(int ch) {
    sync();
    return valid(ch) && channels_[ch].current() && channels_[ch].paused;
  }
  PlayId current(int ch) {
    sync();
    Play* p = valid(ch) ? channels_[ch].current() : nullptr;
    return p ? p->id : PlayId{};
  }

  // Doesn't sync by itself: callers do so first, so that a play that has already run out is
  // reported as completed and not as stopped. A fade of 0 or less stops at once.
  bool stop_channel(int ch, double fade_ms) {
    if (!valid(ch)) return false;
    Channel& c = channels_[ch];
    Play* p = c.current();
    if (!p) return false;
    if (fade_ms > 0) {
      output_->fade_out(ch - 1, fade_ms, now());
      p->stopped = true;  // it ends when the fade does; it still counts as playing until then
      return true;
    }
    p->active = false;
    p->stopped = true;
    c.paused = false;
    c.ramp = {};
    output_->halt(ch - 1, now());
    return true;
  }

  void stop_all_now() {
    for (int ch = 1; ch <= kChannels; ++ch) stop_channel(ch, 0);
  }

  bool set_paused(int ch, bool pause) {
    sync();
    if (!valid(ch) || !channels_[ch].current() || channels_[ch].paused == pause) return false;
    channels_[ch].paused = pause;
    if (pause)
      output_->pause(ch - 1, now());
    else
      output_->resume(ch - 1, now());
    return true;
  }

  // Works on an idle channel too, and cancels a running ramp, which would overwrite the value at
  // its next step.
  bool set_volume(int ch, double v) {
    if (!valid(ch)) return false;
    Channel& c = channels_[ch];
    c.ramp = {};
    c.volume = std::clamp(v, 0.0, 1.0);
    output_->set_volume(ch - 1, c.volume * master_);
    return true;
  }
  double volume(int ch) const { return valid(ch) ? channels_[ch].volume : 0; }

  bool fade_to(int ch, double v, double ms) {
    sync();
    if (!valid(ch)) return false;
    Channel& c = channels_[ch];
    Play* p = c.current();
    // A ramp needs a play to belong to and a length above 0, which step_ramps divides by.
    if (!p || ms <= 0) return set_volume(ch, v);
    // Starts from the volume reached so far, so a new ramp in the middle of an old one doesn't
    // jump.
    c.ramp = {p->id.id, c.volume, std::clamp(v, 0.0, 1.0), now(), ms};
    return true;
  }

  void set_master(double v) {
    master_ = std::clamp(v, 0.0, 1.0);
    for (int ch = 1; ch <= kChannels; ++ch)
      output_->set_volume(ch - 1, channels_[ch].volume * master_);
  }
  double master() const { return master_; }

  // Matches the backend's end reports to the plays, oldest first, and posts their callbacks.
  void sync() {
    if (!output_) return;
    reports_.clear();
    output_->take_reports(now(), reports_);
    for (int raw : reports_) {
      int ch = raw + 1;
      if (!valid(ch) || channels_[ch].plays.empty()) continue;
      Channel& c = channels_[ch];
      // If A on channel 3 is replaced by B before a sync, the queue is A, B. The halt's report,
      // raw 2, takes A off the front with completed false, and B stays current.
      Play p = std::move(c.plays.front());
      c.plays.pop_front();
      if (c.plays.empty()) c.paused = false;
      // A ramp that already belongs to a newer play on the channel goes on.
      if (c.ramp.play == p.id.id) c.ramp = {};
      if (p.on_complete) {
        EndEvent e{p.id, ch, !p.stopped};
        EndFn fn = std::move(p.on_complete);
        // Posted instead of called here, because a callback that plays or stops sounds would run
        // sync() again and clear reports_ under this loop.
        engine().post([fn = std::move(fn), e] { guarded("audio end", [&] { fn(e); }); });
      }
    }
  }

 private:
  Backend kind_ = Backend::Virtual;
  std::unique_ptr<Output> output_;
  // Index 0 is unused, so channel numbers index directly.
  Channel channels_[kChannels + 1];
  std::map<uint64_t, Sound> sounds_;
  std::set<std::string> missing_;
  std::vector<int> reports_;
  int reserved_ = 0;
  double master_ = 1;

  static bool valid(int ch) { return ch >= 1 && ch <= kChannels; }
  // Inside a frame the frame's time counts instead of the running clock.
  double now() const {
    auto& e = engine();
    return e.in_frame() ? e.frame_time_ms() : e.now_ms();
  }

  void make_output() {
    // The old output goes first: a mixer output's destructor halts all mixer channels and clears
    // the shared reports, which would hit its successor.
    output_.reset();
    if (kind_ == Backend::Mixer) {
      output_ = make_mixer_output();
      if (!output_) {
        log_line("audio: no sound device; sounds run silently");
        // Makes backend() tell what really runs, and lets later loads read just the headers.
        kind_ = Backend::Virtual;
      }
    }
    if (!output_) output_ = make_virtual_output();
    for (int ch = 1; ch <= kChannels; ++ch)
      output_->set_volume(ch - 1, channels_[ch].volume * master_);
  }

  void step_ramps(double t) {
    for (int ch = 1; ch <= kChannels; ++ch) {
      Channel& c = channels_[ch];
      if (!c.ramp.play) continue;
      // From 1 to 0.2 over 400 ms, 100 ms in: k is 0.25 and the volume 0.8. A paused channel's
      // ramp keeps moving.
      double k = std::clamp((t - c.ramp.start) / c.ramp.ms, 0.0, 1.0);
      c.volume = c.ramp.from + (c.ramp.to - c.ramp.from) * k;
      output_->set_volume(ch - 1, c.volume * master_);
      if (k >= 1) c.ramp = {};
    }
  }
};

Audio& audio() { return engine().service<Audio>(); }

}  // namespace

void use_backend(Backend b) { audio().use(b); }
Backend backend() { return audio().kind(); }

SoundId load_sound(std::string_view rel, files::Base base) { return audio().load(rel, base); }
void release_sound(SoundId s) { audio().release(s); }
double sound_length_ms(SoundId s) { return audio().length(s); }

void reserve_channels(int n) { audio().reserve(n); }
int reserved_channels() { return audio().reserved(); }
int find_free_channel(int min_channel) { return audio().find_free(min_channel); }

PlayId play(SoundId s, const PlayParams& params) { return audio().play(s, params); }

bool is_playing(int channel) { return audio().playing(channel); }
bool is_paused(int channel) { return audio().paused(channel); }
bool is_active(PlayId p) { return audio().find(p) != nullptr; }
PlayId current_play(int channel) { return audio().current(channel); }

bool stop(int channel) {
  audio().sync();
  return audio().stop_channel(channel, 0);
}
// find() syncs and checks the handle, so an ended play gives false and its channel's next play is
// left alone.
bool stop(PlayId p) { return audio().find(p) && audio().stop_channel(p.channel, 0); }
void stop_all() {
  audio().sync();
  audio().stop_all_now();
}
bool pause(int channel) { return audio().set_paused(channel, true); }
bool resume(int channel) { return audio().set_paused(channel, false); }
void pause_all() {
  for (int ch = 1; ch <= kChannels; ++ch) audio().set_paused(ch, true);
}
// Resumes every paused channel, including those paused one by one before a pause_all().
void resume_all() {
  for (int ch = 1; ch <= kChannels; ++ch) audio().set_paused(ch, false);
}
bool fade_out(int channel, double ms) {
  audio().sync();
  return audio().stop_channel(channel, ms);
}
bool fade_out(PlayId p, double ms) { return audio().find(p) && audio().stop_channel(p.channel, ms); }

bool set_volume(int channel, double v) { return audio().set_volume(channel, v); }
// The handle only decides whether to act; the volume set is the channel's and outlasts the play.
bool set_volume(PlayId p, double v) { return audio().find(p) && audio().set_volume(p.channel, v); }
double volume(int channel) { return audio().volume(channel); }
bool fade_to(int channel, double v, double ms) { return audio().fade_to(channel, v, ms); }
bool fade_to(PlayId p, double v, double ms) {
  return audio().find(p) && audio().fade_to(p.channel, v, ms);
}
void set_master_volume(double v) { audio().set_master(v); }
double master_volume() { return audio().master(); }

void set_pitch(int channel, double pitch) {
  if (pitch != 1.0)
    log_line("audio: pitch " + std::to_string(pitch) + " on channel " + std::to_string(channel) +
             " not supported; plays at normal pitch");
}

void set_mix_mode(const std::string& mode) {
  log_line("audio: mix mode " + mode + " has no effect on this platform");
}

}  // namespace engine::audio
