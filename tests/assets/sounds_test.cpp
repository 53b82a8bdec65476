// The sounds of the built resource folder: every sound the game names decodes through the mixer
// under the peak ceiling and to the length its headers give, the loops are long enough and run on without a seam, the effects are
// levelled alike with the music well below them; and the generator that makes them remakes only
// what changed and stops with a clear line when a tool is missing.
#include "runtime/sounds.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/backend.h"
#include "engine/files/files.h"
#include "resource_folder.h"
#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;

using assets_test::overrides;
using assets_test::resources;

// Every sound file the game plays: the catalogue, the button click and the music.
std::vector<std::string> game_sounds() {
  // A set merges catalogue entries that share one file, so each file is checked once, and it
  // returns them in sorted order. The two names given here are checked even if the catalogue does
  // not list them.
  std::set<std::string> files = {"sfx/snd_generic.ogg", "sfx/bg_music.ogg"};
  for (const auto& [_, def] : runtime::sounds::build_catalogue(".ogg")) files.insert(def.filename);
  return {files.begin(), files.end()};
}

// A sound as the mixer plays it: interleaved samples in -1..1.
struct Decoded {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;
  // Samples are interleaved, so one frame takes one sample per channel: 88200 stereo samples are
  // 44100 frames, one second at a rate of 44100. Channels and rate start at zero, so they must be
  // filled in before frames() or seconds() is called; decode() does that.
  size_t frames() const { return samples.size() / channels; }
  double seconds() const { return static_cast<double>(frames()) / rate; }
};

// Returns nothing when the file does not decode or when the mixer's sample format is neither of
// the two handled here. Rate, format and channel count come from Mix_QuerySpec, which describes
// the opened mixer, so the buffer is read in the mixer's output format.
std::optional<Decoded> decode(const std::string& rel) {
  auto chunk = engine::audio::decode((resources() / rel).string(), true);
  if (!chunk || !chunk->chunk) return std::nullopt;
  Decoded d;
  Uint16 format = 0;
  Mix_QuerySpec(&d.rate, &format, &d.channels);
  const Uint8* bytes = chunk->chunk->abuf;
  const size_t len = chunk->chunk->alen;
  if (format == AUDIO_S16SYS) {
    const auto* s = reinterpret_cast<const int16_t*>(bytes);
    // Two bytes make one sample. Dividing by 32768 maps the lowest value, -32768, to exactly -1
    // and 16384 to 0.5, the same range the float branch holds.
    for (size_t i = 0; i < len / 2; ++i) d.samples.push_back(s[i] / 32768.0f);
  } else if (format == AUDIO_F32SYS) {
    const auto* s = reinterpret_cast<const float*>(bytes);
    d.samples.assign(s, s + len / 4);
  } else {
    return std::nullopt;
  }
  return d;
}

// Amplitude to decibels: 1.0 gives 0 dB and 0.5 about -6 dB. The floor of 1e-9 keeps the logarithm
// finite, so silence reads as -180 dB.
double db(double v) { return 20 * std::log10(std::max(v, 1e-9)); }

double peak_db(const Decoded& d) {
  float peak = 0;
  for (float s : d.samples) peak = std::max(peak, std::abs(s));
  return db(peak);
}

// The loudest 50 ms (RMS over the channels, in steps of 10 ms).
double loudness_db(const Decoded& d) {
  // Both lengths are in frames: at a rate of 44100 the window is 2205 and the step 441.
  const size_t win = d.rate / 20, hop = d.rate / 100, n = d.frames();
  // Running sums: energy[i] holds the summed power of the first i frames, averaged over the
  // channels. The power of a window is then one subtraction, energy[i + w] - energy[i], however
  // long the window is.
  std::vector<double> energy(n + 1, 0);
  for (size_t f = 0; f < n; ++f) {
    double e = 0;
    for (int c = 0; c < d.channels; ++c)
      e += d.samples[f * d.channels + c] * d.samples[f * d.channels + c];
    energy[f + 1] = energy[f] + e / d.channels;
  }
  // A sound shorter than 50 ms is measured as a single window over its whole length; with the full
  // window the loop below would never run and the sound would count as silent.
  const size_t w = std::min(win, n);
  double loudest = 0;
  for (size_t i = 0; i + w <= n; i += hop) loudest = std::max(loudest, energy[i + w] - energy[i]);
  // The values are already squared, hence 10 and not 20 before the logarithm. The lower bounds
  // avoid dividing by zero for an empty sound and give silence a finite -200 dB.
  return 10 * std::log10(std::max(loudest / std::max<size_t>(w, 1), 1e-20));
}

// The step from the last sample back to the first, against the largest step inside the sound,
// on the channel where that ratio is worst.
double seam_ratio(const Decoded& d) {
  double worst = 0;
  for (int c = 0; c < d.channels; ++c) {
    auto at = [&](size_t f) { return d.samples[f * d.channels + c]; };
    // The tiny starting value keeps the division below defined when a channel never changes.
    double inside = 1e-6;
    for (size_t f = 1; f < d.frames(); ++f)
      inside = std::max(inside, double(std::abs(at(f) - at(f - 1))));
    worst = std::max(worst, std::abs(at(0) - at(d.frames() - 1)) / inside);
  }
  return worst;
}

// With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
bool is_voice(const std::string& rel) { return rel.rfind("sfx/animation/", 0) == 0; }

// A fatal failure in SetUp keeps the test body from running, so a folder without sounds gives one
// clear message and not a long list of missing files.
class BuiltSounds : public ::testing::Test {
 protected:
  testenv::Fresh env;
  void SetUp() override {
    ASSERT_TRUE(fs::is_directory(resources() / "sfx"))
        << "no sounds at " << resources() << ": build the assets target";
  }
};

// Names are gathered into four lists and compared with empty ones at the end, so a single run
// reports every bad file and its measured value. A missing or undecodable file goes into its own
// list and skips the later checks, which need the samples.
TEST_F(BuiltSounds, EverySoundTheGameNamesDecodesUnderThePeakCeiling) {
  const auto mine = overrides();
  const double ceiling = -3.0 + 0.005;  // a little room for the decoder's rounding
  std::vector<std::string> missing, undecodable, too_loud, wrong_length;
  for (const auto& rel : game_sounds()) {
    if (!fs::is_regular_file(resources() / rel)) {
      missing.push_back(rel);
      continue;
    }
    auto d = decode(rel);
    if (!d || d->frames() == 0) {
      undecodable.push_back(rel);
      continue;
    }
    // An override is excused from the peak ceiling only; it must still exist, decode and match the
    // length in its headers.
    if (!mine.count(rel) && peak_db(*d) > ceiling)
      too_loud.push_back(rel + " (" + std::to_string(peak_db(*d)) + " dB)");
    // The virtual mixer times plays by the length in the headers: it is the decoded one.
    auto header = engine::audio::probe_length_ms((resources() / rel).string());
    // Both sides are in milliseconds, and a difference of up to 1 ms passes, which leaves room for
    // rounding: a header of 123 against 123.4 decoded is accepted.
    if (!header || std::abs(*header - d->seconds() * 1000) > 1)
      wrong_length.push_back(rel + " (" + (header ? std::to_string(*header) : "none") + " ms, " +
                             std::to_string(d->seconds() * 1000) + " decoded)");
  }
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_EQ(undecodable, std::vector<std::string>{});
  EXPECT_EQ(too_loud, std::vector<std::string>{});
  EXPECT_EQ(wrong_length, std::vector<std::string>{});
}

// The names the thief chase and the milking scene play, each through the catalogue to a built file.
TEST_F(BuiltSounds, ThiefAndMilkingSoundsResolveToFiles) {
  const auto catalogue = runtime::sounds::build_catalogue(".ogg");
  std::vector<std::string> names = {"car_idle", "car_acc",     "car_drive",      "car_slowd",
                                    "car_brake", "car_jump",   "power_pick",     "car_superpower",
                                    "milking_amb"};
  // The numbered variants run from 01: car_hit_01 to car_hit_05, milking_01 to milking_06 and
  // cow_01 to cow_04.
  for (int i = 1; i <= 5; ++i) names.push_back("car_hit_0" + std::to_string(i));
  for (int i = 1; i <= 6; ++i) names.push_back("milking_0" + std::to_string(i));
  for (int i = 1; i <= 4; ++i) names.push_back("cow_0" + std::to_string(i));
  for (const auto& name : names) {
    auto it = catalogue.find(name);
    // A missing name is recorded without ending the test, and the continue keeps the end iterator
    // from being dereferenced below.
    if (it == catalogue.end()) {
      ADD_FAILURE() << name << " is not in the catalogue";
      continue;
    }
    EXPECT_TRUE(fs::is_regular_file(resources() / it->second.filename)) << name << ": " << it->second.filename;
  }
}

TEST_F(BuiltSounds, LoopsAreLongEnoughAndRunOnWithoutASeam) {
  // The shortest and longest accepted length of each loop, in seconds, both inclusive.
  struct Loop {
    const char* file;
    double min_s, max_s;
  };
  const Loop loops[] = {
      {"sfx/bg_music.ogg", 30, 60},        {"sfx/amb_store.ogg", 12, 20},
      {"sfx/amb_street_loop.ogg", 10, 15}, {"sfx/cash_scan_on.ogg", 0.9, 1.5},
      {"sfx/milking_amb.ogg", 4, 30},      {"sfx/stars_loop.ogg", 1, 10},
      {"sfx/car_idle_03.ogg", 1, 10},      {"sfx/car_drive_01.ogg", 1, 10},
      {"sfx/car_superpower.ogg", 1, 10},   {"sfx/candy_conveyor_loop.ogg", 1, 10},
  };
  const auto mine = overrides();
  for (const auto& l : loops) {
    if (mine.count(l.file)) continue;
    SCOPED_TRACE(l.file);
    auto d = decode(l.file);
    ASSERT_TRUE(d);
    EXPECT_GE(d->seconds(), l.min_s);
    EXPECT_LE(d->seconds(), l.max_s);
    // The jump from the end back to the start may be at most a quarter larger than the largest
    // step within the loop: with an inner step of 0.08, a seam of 0.1 still passes.
    EXPECT_LE(seam_ratio(*d), 1.25);
  }
  auto music = decode("sfx/bg_music.ogg");
  ASSERT_TRUE(music);
  EXPECT_EQ(music->channels, 2);
}

TEST_F(BuiltSounds, EffectsAreLevelledAlikeAndTheMusicSitsWellBelowThem) {
  const auto mine = overrides();
  // Loudness comes first in the pair so that sorting orders the effects by level and the median
  // can be read by index.
  std::vector<std::pair<double, std::string>> effects;
  for (const auto& rel : game_sounds()) {
    // Voices and overrides are left out so that they do not shift the median; the music is
    // measured against that median further down.
    if (mine.count(rel) || is_voice(rel) || rel == "sfx/bg_music.ogg") continue;
    if (auto d = decode(rel)) effects.emplace_back(loudness_db(*d), rel);
  }
  ASSERT_GT(effects.size(), 100u);
  std::sort(effects.begin(), effects.end());
  const double median = effects[effects.size() / 2].first;
  std::vector<std::string> apart;
  for (const auto& [loud, rel] : effects)
    if (std::abs(loud - median) > 8) apart.push_back(rel + " (" + std::to_string(loud) + " dB)");
  EXPECT_EQ(apart, std::vector<std::string>{}) << "median " << median << " dB";
  if (!mine.count("sfx/bg_music.ogg")) {
    auto music = decode("sfx/bg_music.ogg");
    ASSERT_TRUE(music);
    // Positive when the music is quieter: a median of -12 dB and music at -20 dB give 8, inside
    // the accepted 5 to 11.
    const double below = median - loudness_db(*music);
    EXPECT_GE(below, 5);
    EXPECT_LE(below, 11);
  }
}

// ---- the generator ------------------------------------------------------------------------

fs::path source_dir() { return MIVOKA_SOURCE_DIR; }

// The status is what pclose returns, a wait status and not the plain exit code, so the tests
// compare it only with zero. It is -1 when the command could not be started.
struct Ran {
  int status = 0;
  std::string output;
};

Ran shell(const std::string& cmd) {
  Ran r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, "cannot start"};
  // A line longer than the buffer arrives in several pieces, which the loop joins again.
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
  r.status = pclose(p);
  return r;
}

// Runs the generator over a source folder; path, when given, is the PATH it sees.
Ran generate(const fs::path& src, const fs::path& out, const std::string& path = "") {
  // Static, so the interpreter is looked up once, with the PATH of the test process itself and not
  // the one a case passes in.
  static const std::string python = [] {
    // The interpreter itself, not a launcher that needs a PATH to run.
    std::string p = shell("python3 -c 'import sys; print(sys.executable)'").output;
    return p.substr(0, p.find('\n'));
  }();
  // The env prefix changes PATH for this one command. Standard error is joined to standard output
  // at the end, because popen captures only the latter and the tests read the error lines.
  std::string cmd = (path.empty() ? "" : "env PATH='" + path + "' ") + "'" + python + "' '" +
                    (source_dir() / "tools/assets/gen_sounds.py").string() + "' --src '" +
                    src.string() + "' --out '" + out.string() + "' --jobs 2 2>&1";
  return shell(cmd);
}

// A small table: two effects (the jump's layer as given) and one voice line.
void write_table(const fs::path& src, const std::string& jump_layer) {
  fs::create_directories(src / "assets-src/sfx");
  // The stream is a temporary, so the file is closed when this statement ends and the generator
  // reads a complete table. The layer is pasted into a JSON string as it is, so it must hold no
  // quotes or backslashes.
  std::ofstream(src / "assets-src/sfx/sounds.json") << R"({
    "levels": {"peak_db": -3, "effects_db": -12, "music_below_db": 8},
    "effects": {
      "tick": {"len": 0.1, "layers": ["sine 1000 | fade h 0.005 0 0.05"]},
      "jump": {"len": 0.2, "layers": [")" << jump_layer
                                                    << R"("]}
    },
    "voices": {"speakers": {"g": {"voice": "en+f4", "speed": 135, "pitch": 80, "cents": 380}},
               "lines": {"g_yes": "yes!"}}
  })";
}

// Directory iteration has no fixed order, so the list is sorted before it is compared. A folder
// that does not exist gives an empty list.
std::vector<std::string> files_under(const fs::path& dir) {
  std::vector<std::string> out;
  if (fs::is_directory(dir))
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file()) out.push_back(fs::relative(e.path(), dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(SoundGenerator, MakesEverySoundOnceThenOnlyWhatItsRecipeChanged) {
  testenv::Fresh env;
  const fs::path src = env.docs / "src", out = env.docs / "out";
  write_table(src, "sine 300:600 | fade h 0.01 0 0.1");
  Ran first = generate(src, out);
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_EQ(files_under(out),
            (std::vector<std::string>{".gen_sounds.json", "sfx/animation/g_yes.ogg", "sfx/jump.ogg",
                                      "sfx/tick.ogg"}));
  const auto tick_time = fs::last_write_time(out / "sfx/tick.ogg");
  const auto jump_time = fs::last_write_time(out / "sfx/jump.ogg");

  Ran again = generate(src, out);
  ASSERT_EQ(again.status, 0) << again.output;
  // The three are tick, jump and the voice line g_yes; with nothing changed, none is made again.
  EXPECT_NE(again.output.find("0 of 3"), std::string::npos) << again.output;

  // Lets the clock move on, so that a remade jump.ogg gets a different modification time from the
  // first one.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  write_table(src, "sine 350:600 | fade h 0.01 0 0.1");
  fs::remove(out / "sfx/animation/g_yes.ogg");  // a file taken away is made again
  Ran changed = generate(src, out);
  ASSERT_EQ(changed.status, 0) << changed.output;
  // Jump is remade because its sweep now starts at 350, and g_yes because its file is gone. Tick
  // has neither reason, so its time must stay the same.
  EXPECT_NE(changed.output.find("2 of 3"), std::string::npos) << changed.output;
  EXPECT_EQ(fs::last_write_time(out / "sfx/tick.ogg"), tick_time);
  EXPECT_NE(fs::last_write_time(out / "sfx/jump.ogg"), jump_time);
  EXPECT_TRUE(fs::is_regular_file(out / "sfx/animation/g_yes.ogg"));
}

TEST(SoundGenerator, AMissingOrFailingToolStopsWithOneLineNamingItAndTheFile) {
  struct Case {
    const char* what;
    const char* jump_layer;
    // When set, PATH is a single empty folder, so no tool can be found by name; otherwise the
    // generator inherits the normal PATH.
    bool bare_path;
    const char* says;
  };
  const Case cases[] = {
      {"no sox on the PATH", "sine 300:600", true, "sox: sfx/jump.ogg: not found"},
      {"sox refuses the recipe", "sine 300:600 | wobble 3", false, "sox: sfx/jump.ogg: failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testenv::Fresh env;
    const fs::path src = env.docs / "src", out = env.docs / "out", bare = env.docs / "bin";
    write_table(src, c.jump_layer);
    fs::create_directories(bare);
    Ran r = generate(src, out, c.bare_path ? bare.string() : "");
    EXPECT_NE(r.status, 0);
    // One newline means one line of output, so a Python traceback would fail here.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("sfx/jump.ogg"), std::string::npos) << r.output;
    // The failed sound may leave neither a finished nor a partial file. Only jump is ruled out by
    // name, as tick may have been finished before the stop.
    for (const auto& f : files_under(out)) {
      EXPECT_EQ(f.find("jump"), std::string::npos) << f;
      EXPECT_EQ(f.find(".part"), std::string::npos) << f;
    }
  }
}

}  // namespace
