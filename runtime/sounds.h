#pragma once
// The sound module held in the global `sounds`: the catalogue of named sounds with file and
// volume, the loaded-sound table, the channel table, voice lines, the button click and the
// background music, over 32 numbered audio channels.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/timers.h"

namespace runtime::sounds {

constexpr int kChannels = 32;
constexpr int kVoiceChannel = 32;
constexpr int kReservedChannels = 2;

// One play on a channel; a later play on the same channel has another id.
struct Play {
  int channel = 0;
  uint64_t id = 0;
  explicit operator bool() const { return channel > 0 && id != 0; }
};

// What the module asks of the audio platform: channels 1 to 32, loaded sounds, plays with an end
// callback that comes once, on the main thread, on a later frame (at the natural end, after a
// fade or after a stop).
class AudioPort {
 public:
  virtual ~AudioPort() = default;
  // A loaded sound, or nullptr when the file is missing or cannot be decoded.
  virtual std::shared_ptr<void> load(const std::string& file) = 0;
  // Holds channels 1..n out of the free-channel search.
  virtual void reserve_channels(int n) = 0;
  // The lowest free channel above the reserved ones (a paused channel is busy); 0 when none.
  virtual int find_free_channel() = 0;
  // Plays sound on channel with loops repeats (-1: endless) and a fade-in.
  virtual Play play(int channel, const std::shared_ptr<void>& sound, int loops, double fade_in_ms,
                    std::function<void()> on_end) = 0;
  // The play on a channel now (empty when the channel is free).
  virtual Play current(int channel) const = 0;
  virtual bool is_playing(int channel) const = 0;  // busy and not paused
  virtual bool is_paused(int channel) const = 0;
  virtual void pause(int channel) = 0;
  virtual void resume(int channel) = 0;
  virtual void stop(int channel) = 0;
  virtual void fade_out(int channel, double ms) = 0;
  virtual void set_volume(int channel, double v) = 0;
  virtual double volume(int channel) const = 0;
  // Moves the channel's volume to v over ms; a set_volume or the end of the play stops it.
  virtual void fade_to(int channel, double v, double ms) = 0;
  virtual void set_master_volume(double v) = 0;
  virtual double master_volume() const = 0;
  virtual void set_pitch(int channel, double pitch) = 0;
};

// The engine's audio channels behind the interface.
class EngineAudio : public AudioPort {
 public:
  std::shared_ptr<void> load(const std::string& file) override;
  void reserve_channels(int n) override;
  int find_free_channel() override;
  Play play(int channel, const std::shared_ptr<void>& sound, int loops, double fade_in_ms,
            std::function<void()> on_end) override;
  Play current(int channel) const override;
  bool is_playing(int channel) const override;
  bool is_paused(int channel) const override;
  void pause(int channel) override;
  void resume(int channel) override;
  void stop(int channel) override;
  void fade_out(int channel, double ms) override;
  void set_volume(int channel, double v) override;
  double volume(int channel) const override;
  void fade_to(int channel, double v, double ms) override;
  void set_master_volume(double v) override;
  double master_volume() const override;
  void set_pitch(int channel, double pitch) override;
};

// The audio of the running engine: the one installed, else the engine's channels.
AudioPort& audio();
void set_audio(std::shared_ptr<AudioPort> port);

// Play-handle helpers: each acts only while that same play is on its channel.
bool play_is_current(const Play& p);
void stop_play(const Play& p);
void fade_play(const Play& p, double ms);
void fade_play_to(const Play& p, double volume, double ms);
void pause_play(const Play& p);
void resume_play(const Play& p);

// A silent mixer on the engine's clock whose sounds last what length_of says: a play ends after
// its sound's length times its plays. Tests install it to play sounds that have no files.
class VirtualAudio : public AudioPort {
 public:
  // The length of a file's sound in ms, or nothing when it cannot be loaded. Default: files in
  // the resource folder last 1000 ms; missing ones load as nothing.
  std::function<std::optional<double>(const std::string& file)> length_of;
  VirtualAudio();
  ~VirtualAudio() override;
  std::shared_ptr<void> load(const std::string& file) override;
  void reserve_channels(int n) override { reserved_ = n; }
  int find_free_channel() override;
  Play play(int channel, const std::shared_ptr<void>& sound, int loops, double fade_in_ms,
            std::function<void()> on_end) override;
  Play current(int channel) const override;
  bool is_playing(int channel) const override;
  bool is_paused(int channel) const override;
  void pause(int channel) override;
  void resume(int channel) override;
  void stop(int channel) override;
  void fade_out(int channel, double ms) override;
  void set_volume(int channel, double v) override;
  // The channel's volume now (a ramp moves it on the engine's clock).
  double volume(int channel) const override;
  void fade_to(int channel, double v, double ms) override;
  void set_master_volume(double v) override { master_ = v; }
  double master_volume() const override { return master_; }
  void set_pitch(int, double) override {}
  // The file playing on a channel (empty when free), the loop count and fade-in it was given.
  std::string file_on(int channel) const;
  int loops_on(int channel) const;
  double fade_in_on(int channel) const;
  int reserved() const { return reserved_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int reserved_ = 0;
  double master_ = 1;
  void finish(int channel, uint64_t id);
};

struct SoundDef {
  std::string filename;
  double volume = 1;
};

// Options of a play: a fade-in and a callback for the end of the play.
struct PlayOptions {
  double fade_in_ms = 0;
  std::function<void()> on_complete;
};

class Module {
 public:
  // Loads the module: copies the session's switches, builds the catalogue, loads the click and
  // the music, reserves channels 1 and 2 and sets the master volume to 1.
  Module();
  ~Module();

  std::map<std::string, SoundDef> sounds_def;
  std::map<std::string, std::shared_ptr<void>> sounds;  // loaded sounds by name
  std::map<std::string, int> channels;                  // "bgMusic" -> the music channel
  std::map<std::string, std::vector<std::string>> voice_groups;
  bool sound_flag = true;
  bool music_flag = true;
  std::string extension;

  // The channel used; 0 when no channel was free; the channel argument unchanged while sound is
  // off or when the name names no sound.
  std::optional<int> play_sound(const std::string& name, std::optional<double> volume = {},
                                int loops = 0, std::optional<int> channel = {},
                                PlayOptions options = {});
  std::optional<int> buttonSound(double volume = 1);
  std::optional<int> play_event_sound(const std::optional<std::string>& group,
                                      bool free_channel = false);
  int bgMusic(const std::string& name = "bg_music", double volume = 1);
  bool toggleMusic(bool state);
  bool toggleSound(bool state);
  void stop(int first = 1, bool keep_music = false);
  std::optional<int> get_sound_channel(const std::string& name) const;
  void load_sound(const std::string& name);
  void destroy();

 private:
  bool destroyed_ = false;
  void build_catalogue();
  void debug_notice_played(const std::string& name, double volume);
  void debug_notice_missing(const std::string& name);
};

// The catalogue of a platform flavour (extension ".ogg" in every flavour).
std::map<std::string, SoundDef> build_catalogue(const std::string& extension);
std::map<std::string, std::vector<std::string>> build_voice_groups();

// The global `sounds` (nullptr until the start-up loads it).
Module* module();
// Loads the module into the global and starts the background music at 0.5.
Module& load();

}  // namespace runtime::sounds
