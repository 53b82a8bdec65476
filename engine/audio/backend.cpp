#include "engine/audio/backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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

// A play whose sound is still being decoded waits here (on its channel) and starts when the
// samples are there; until then it counts as playing, is paused and resumed like any other, and
// a halt or a fade-out ends it at once (there is nothing to hear yet).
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
    drop_waiting(ch);
    if (!c) return on_channel_finished(ch);
    c->decode();
    if (!c->ready()) {
      waiting_[ch] = {c, loops, fade_in_ms, false};
      return;
    }
    start(ch, *c, loops, fade_in_ms);
  }
  void halt(int ch, double) override {
    if (drop_waiting(ch)) return;
    Mix_HaltChannel(ch);
  }
  void fade_out(int ch, double ms, double) override {
    if (drop_waiting(ch)) return;
    if (ms <= 0 || Mix_FadeOutChannel(ch, static_cast<int>(ms)) == 0) Mix_HaltChannel(ch);
  }
  void pause(int ch, double) override {
    if (waiting_[ch].chunk) waiting_[ch].paused = true;
    else Mix_Pause(ch);
  }
  void resume(int ch, double) override {
    if (waiting_[ch].chunk) waiting_[ch].paused = false;
    else Mix_Resume(ch);
  }
  void set_volume(int ch, double v) override { Mix_Volume(ch, mixer_volume(v)); }
  void take_reports(double, std::vector<int>& out) override {
    for (int ch = 0; ch < kChannels; ++ch) {
      Waiting& w = waiting_[ch];
      if (!w.chunk || !w.chunk->ready()) continue;
      Waiting go = std::move(w);
      w = {};
      start(ch, *go.chunk, go.loops, go.fade_in_ms);
      if (go.paused) Mix_Pause(ch);
    }
    std::lock_guard<std::mutex> lock(g_reports_mutex);
    out.insert(out.end(), g_reports.begin(), g_reports.end());
    g_reports.clear();
  }

 private:
  struct Waiting {
    std::shared_ptr<Chunk> chunk;
    int loops = 0;
    double fade_in_ms = 0;
    bool paused = false;
  };
  Waiting waiting_[kChannels];

  static void start(int ch, Chunk& c, int loops, double fade_in_ms) {
    int rc = !c.chunk ? -1
             : fade_in_ms > 0
                 ? Mix_FadeInChannel(ch, c.chunk, loops, static_cast<int>(fade_in_ms))
                 : Mix_PlayChannel(ch, c.chunk, loops);
    // A play that could not start still ends with one report, like every other.
    if (rc < 0) on_channel_finished(ch);
  }
  // Ends the play waiting on the channel, if any, with its report.
  bool drop_waiting(int ch) {
    if (!waiting_[ch].chunk) return false;
    waiting_[ch] = {};
    on_channel_finished(ch);
    return true;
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
  if (decoding.valid()) chunk = decoding.get();
  if (chunk) Mix_FreeChunk(chunk);
}

namespace {

// Decodes a whole file at the mixer's format; its length in ms through length_ms.
Mix_Chunk* decode_file(const std::string& path, double* length_ms) {
  Mix_Chunk* c = Mix_LoadWAV(path.c_str());
  if (!c || !length_ms) return c;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  double bytes_per_frame = (SDL_AUDIO_BITSIZE(format) / 8.0) * channels;
  if (freq > 0 && bytes_per_frame > 0)
    *length_ms = static_cast<double>(c->alen) / bytes_per_frame / freq * 1000.0;
  return c;
}

uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

std::vector<unsigned char> read_range(std::FILE* f, long from, size_t n) {
  std::vector<unsigned char> b(n);
  if (std::fseek(f, from, SEEK_SET) != 0) return {};
  b.resize(std::fread(b.data(), 1, n, f));
  return b;
}

// RIFF/WAVE: the "data" chunk's size over the "fmt " chunk's block size and rate.
std::optional<double> wav_length(std::FILE* f, long size) {
  uint32_t rate = 0, block = 0;
  long at = 12;
  while (at + 8 <= size) {
    auto h = read_range(f, at, 8);
    if (h.size() < 8) break;
    uint32_t n = le32(&h[4]);
    if (std::memcmp(h.data(), "fmt ", 4) == 0) {
      auto fmt = read_range(f, at + 8, 16);
      if (n < 16 || fmt.size() < 16) return std::nullopt;
      rate = le32(&fmt[4]);
      block = le16(&fmt[12]);
    } else if (std::memcmp(h.data(), "data", 4) == 0) {
      if (rate == 0 || block == 0) return std::nullopt;
      // A size past the end of the file (one written while streaming) counts what is there.
      uint64_t bytes = std::min<uint64_t>(n, static_cast<uint64_t>(size - at - 8));
      return static_cast<double>(bytes / block) / rate * 1000.0;
    }
    at += 8 + static_cast<long>(n) + (n & 1);
  }
  return std::nullopt;
}

// Ogg Vorbis: the rate from the identification header on the first page, the sample count from
// the granule position of the stream's last page.
std::optional<double> ogg_length(std::FILE* f, long size) {
  auto first = read_range(f, 0, 27 + 255 + 30);
  if (first.size() < 28 || first[4] != 0) return std::nullopt;
  size_t segs = first[26];
  size_t p = 27 + segs;
  if (first.size() < p + 16 || first[p] != 1 || std::memcmp(&first[p + 1], "vorbis", 6) != 0)
    return std::nullopt;
  uint32_t serial = le32(&first[14]);
  uint32_t rate = le32(&first[p + 12]);
  if (rate == 0) return std::nullopt;
  // The last page is within its largest possible size of the end.
  constexpr long kTail = 27 + 255 + 255 * 255;
  long from = std::max(0L, size - kTail);
  auto tail = read_range(f, from, static_cast<size_t>(size - from));
  for (size_t i = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; i-- > 0;) {
    if (std::memcmp(&tail[i], "OggS", 4) != 0 || tail[i + 4] != 0) continue;
    if (le32(&tail[i + 14]) != serial) continue;
    uint64_t granule = le32(&tail[i + 6]) | (static_cast<uint64_t>(le32(&tail[i + 10])) << 32);
    if (granule == ~uint64_t{0}) continue;  // no packet ends on this page
    return static_cast<double>(granule) / rate * 1000.0;
  }
  return std::nullopt;
}

}  // namespace

void Chunk::decode() {
  if (chunk || failed || decoding.valid()) return;
  if (length_ms >= kBackgroundDecodeMs) {
    decoding = std::async(std::launch::async, [p = path] {
                 Mix_Chunk* c = decode_file(p, nullptr);
                 // SDL keeps a per-thread error buffer that it frees only for its own threads.
                 SDL_TLSCleanup();
                 return c;
               }).share();
    return;
  }
  chunk = decode_file(path, &length_ms);
  failed = !chunk;
}

bool Chunk::ready() {
  if (decoding.valid()) {
    if (decoding.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    chunk = decoding.get();
    decoding = {};
    failed = !chunk;
  }
  return chunk || failed;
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
  auto out = std::make_shared<Chunk>();
  out->path = path;
  out->chunk = decode_file(path, &out->length_ms);
  if (!out->chunk) return nullptr;
  return out;
}

std::optional<double> probe_length_ms(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::optional<double> out;
  unsigned char magic[12] = {0};
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size >= 12 && std::fseek(f, 0, SEEK_SET) == 0 && std::fread(magic, 1, 12, f) == 12) {
    if (std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0)
      out = wav_length(f, size);
    else if (std::memcmp(magic, "OggS", 4) == 0)
      out = ogg_length(f, size);
  }
  std::fclose(f);
  return out;
}

std::shared_ptr<Chunk> load_chunk(const std::string& path, bool for_virtual) {
  auto out = std::make_shared<Chunk>();
  out->path = path;
  if (auto len = probe_length_ms(path)) out->length_ms = *len;
  // The virtual backend plays nothing: a length from the headers is all it needs.
  if (for_virtual && out->length_ms > 0) return out;
  if (!open_mixer(for_virtual)) return nullptr;
  out->decode();
  if (out->failed) return nullptr;
  return out;
}

std::unique_ptr<Output> make_mixer_output() {
  if (!open_mixer(false)) return nullptr;
  return std::make_unique<MixerOutput>();
}

std::unique_ptr<Output> make_virtual_output() { return std::make_unique<VirtualOutput>(); }

}  // namespace engine::audio
