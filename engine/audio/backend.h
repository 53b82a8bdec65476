#pragma once
// What the channel layer asks of a sound output. Channels here count from 0. Every play ends with
// exactly one report of its channel (natural end, fade-out end, halt, or a new play on the same
// channel), which the channel layer matches to its plays in order.
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine::audio {

// Sounds at least this long decode on a worker thread for the mixer, so that loading music or a
// long ambience does not stall the frame that asks for it.
inline constexpr double kBackgroundDecodeMs = 4000;

// A sound, shared between the channel layer and the backend. The virtual backend needs only its
// length, read from the file's headers; the mixer needs the decoded samples.
struct Chunk {
  std::string path;
  Mix_Chunk* chunk = nullptr;  // the samples; nullptr until decoded (or when decoding failed)
  double length_ms = 0;
  bool failed = false;         // decoding was tried and did not give samples
  std::shared_future<Mix_Chunk*> decoding;  // valid while a worker decodes it
  // Starts decoding when nothing has been tried yet: on a worker thread for a long sound, here
  // for a short one. Needs an open mixer.
  void decode();
  // True once decoding is over (samples in chunk, or failed); takes a finished worker's result.
  bool ready();
  Chunk() = default;
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;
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
// Decodes a whole file here and now; nullptr when it is missing or undecodable.
std::shared_ptr<Chunk> decode(const std::string& path, bool for_decoding_only);
// The length of one pass in ms, read from a WAV or Ogg Vorbis file's headers without decoding;
// nothing for another kind of file or headers that do not add up.
std::optional<double> probe_length_ms(const std::string& path);
// Loads a file for a backend: for the virtual one its length (decoding it only when the headers
// do not tell), for the mixer its samples (a long sound in the background). nullptr when it is
// missing or undecodable; a long sound that turns out undecodable ends each play at once.
std::shared_ptr<Chunk> load_chunk(const std::string& path, bool for_virtual);

std::unique_ptr<Output> make_mixer_output();
std::unique_ptr<Output> make_virtual_output();

}  // namespace engine::audio
