#pragma once
// What the channel layer asks of a sound output. Channels here count from 0. Every play ends with
// exactly one report of its channel (natural end, fade-out end, halt, or a new play on the same
// channel), which the channel layer matches to its plays in order.
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine::audio {

// A decoded sound, shared between the channel layer and the backend.
struct Chunk {
  Mix_Chunk* chunk = nullptr;  // nullptr when decoding is not possible (no mixer)
  double length_ms = 0;
  ~Chunk();
};

class Output {
 public:
  virtual ~Output() = default;
  virtual void play(int ch, const std::shared_ptr<Chunk>& c, int loops, double fade_in_ms,
                    double now_ms) = 0;
  virtual void halt(int ch, double now_ms) = 0;
  virtual void fade_out(int ch, double ms, double now_ms) = 0;
  virtual void pause(int ch, double now_ms) = 0;
  virtual void resume(int ch, double now_ms) = 0;
  // Effective volume 0 to 1 (channel volume times master volume).
  virtual void set_volume(int ch, double v) = 0;
  // Moves the channels whose plays ended by now_ms into out.
  virtual void take_reports(double now_ms, std::vector<int>& out) = 0;
};

// Opens the mixer once per process (32 channels); false when no audio device can be opened.
bool open_mixer(bool for_decoding_only);
// Decodes a file into a chunk; nullptr when it is missing or undecodable.
std::shared_ptr<Chunk> decode(const std::string& path, bool for_decoding_only);

std::unique_ptr<Output> make_mixer_output();
std::unique_ptr<Output> make_virtual_output();

}  // namespace engine::audio
