#pragma once
// Audio with 32 numbered channels (1 to 32). Two backends: SDL2_mixer for the desktop app, and a
// virtual one for tests that plays nothing but lets each sound run for its decoded length on the
// engine's clock. Every play is a handle with a generation; end callbacks come on the main
// thread, once per play.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/files/files.h"

namespace engine::audio {

inline constexpr int kChannels = 32;

// A loaded sound; empty when the file was missing or could not be decoded.
struct SoundId {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const SoundId&) const = default;
};

// One play of a sound on a channel. Once the play has ended, acting on it does nothing, also
// when its channel carries another sound by then.
struct PlayId {
  uint64_t id = 0;
  int channel = 0;  // 0: nothing plays (no free channel, or no sound)
  explicit operator bool() const { return id != 0; }
  bool operator==(const PlayId&) const = default;
};

struct EndEvent {
  PlayId play;
  int channel = 0;
  bool completed = false;  // true at the natural end; false after a stop or a fade-out
};
using EndFn = std::function<void(const EndEvent&)>;

struct PlayParams {
  int channel = 0;          // 1 to 32; 0 takes a free channel
  int loops = 0;            // repeats after the first play; -1 endless
  double fade_in_ms = 0;
  double volume = -1;       // sets the channel's volume first (0 to 1); below 0 keeps it
  EndFn on_complete = {};   // called once on the main thread when the play ends
};

enum class Backend { Mixer, Virtual };
// Chooses the backend of the running engine; the default is Virtual on the manual clock and
// Mixer on the real one. Stops whatever plays.
void use_backend(Backend b);
Backend backend();

// Loads a sound file (OGG, WAV) from a folder; a missing file loads as nothing (one debug line).
// On the virtual backend only the file's headers are read. On the mixer a sound of some seconds
// (music, ambiences) decodes in the background: a play of it starts when its samples are there.
SoundId load_sound(std::string_view rel, files::Base base = files::Base::Resource);
// Stops the plays of the sound and frees it.
void release_sound(SoundId s);
// The decoded length of one pass, in ms (0 for nothing).
double sound_length_ms(SoundId s);

// Holds channels 1 to n out of the free-channel search (and of plays on channel 0).
void reserve_channels(int n);
int reserved_channels();
// The lowest free channel from min_channel on, not reserved; 0 when none (a paused channel is
// busy).
int find_free_channel(int min_channel = 1);

// Plays a sound. An empty sound plays nothing: the answer is empty and on_complete still comes
// once (not completed), so that what waits for the end goes on. No free channel: empty answer.
PlayId play(SoundId s, const PlayParams& params = {});

bool is_playing(int channel);  // a play is on the channel and not paused
bool is_paused(int channel);
bool is_active(PlayId p);      // the play has not ended (it may be paused)
PlayId current_play(int channel);

// Channel operations act on what the channel carries now; 0 or out of range acts on nothing.
bool stop(int channel);
bool stop(PlayId p);
void stop_all();
bool pause(int channel);
bool resume(int channel);
void pause_all();
void resume_all();
// Fades the play out over ms, then it ends (not completed).
bool fade_out(int channel, double ms);
bool fade_out(PlayId p, double ms);

// Channel volume 0 to 1; it stays with the channel for later plays.
bool set_volume(int channel, double v);
bool set_volume(PlayId p, double v);
double volume(int channel);
// Moves the channel's volume to v over ms, stepped by the frame loop; a set_volume or the end
// of the play stops the ramp.
bool fade_to(int channel, double v, double ms);
bool fade_to(PlayId p, double v, double ms);
void set_master_volume(double v);
double master_volume();

// The backends have no pitch: 1 is accepted, other values play at normal pitch (debug line).
void set_pitch(int channel, double pitch);
// iOS's audio session mix mode: nothing to do here (debug line).
void set_mix_mode(const std::string& mode);

}  // namespace engine::audio
