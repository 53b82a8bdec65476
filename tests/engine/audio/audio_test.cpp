/*
 * Plays short WAV files through the audio layer and checks channels, handles, fades and end
 * events. Most tests use the virtual backend, where a sound's time moves with the engine's manual
 * clock; two switch to SDL_mixer, whose own thread plays in real time. The fixture writes and
 * loads the sounds, a test starts plays with callbacks that collect their end events, then moves
 * time and looks at what arrived. End events come from the main loop, so a test has to advance or
 * pump after a stop before it can count them.
 */
#include "engine/audio/audio.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/files/files.h"
#include "support/http_fixture.h"
#include "support/test_env.h"
#include "support/wav.h"

namespace {

namespace audio = engine::audio;
using engine::files::Base;

using testenv::write_wav;

// Frames fall on a 60 Hz grid, so the tests check some 50 ms before and after an expected moment,
// not at the exact millisecond.
void advance(double ms) { engine::engine().advance(ms); }

// Collects the end events of a play. The callback from fn() captures this object's address, so the
// object must stay in place and alive until the last event has been delivered.
struct Ends {
  std::vector<audio::EndEvent> events;
  audio::EndFn fn() {
    return [this](const audio::EndEvent& e) { events.push_back(e); };
  }
};

class AudioTest : public ::testing::Test {
 protected:
  // Constructed before SetUp runs, which needs its documents folder for the WAV files.
  testenv::Fresh env;
  audio::SoundId half, loop;
  void SetUp() override {
    // The number is the length in milliseconds: one sound of 500 ms and one of 100 ms.
    write_wav(env.docs / "half.wav", 500);
    write_wav(env.docs / "loop.wav", 100);
    half = audio::load_sound("half.wav", Base::Documents);
    loop = audio::load_sound("loop.wav", Base::Documents);
    ASSERT_TRUE(half && loop);
    // The timing checks depend on this backend, as a real device would not follow advance(). A
    // fatal failure here also keeps the test body from running.
    ASSERT_EQ(audio::backend(), audio::Backend::Virtual);
  }
};

TEST_F(AudioTest, SoundEndsAfterItsDecodedLengthTimesItsPasses) {
  EXPECT_NEAR(audio::sound_length_ms(half), 500, 1);
  Ends once, thrice;
  auto a = audio::play(half, {.channel = 3, .on_complete = once.fn()});
  // loops counts the repeats after the first pass: 2 gives three passes, 1500 ms. The advances
  // below reach 1450 ms, still playing, and then 1550 ms, ended.
  auto b = audio::play(half, {.channel = 4, .loops = 2, .on_complete = thrice.fn()});
  ASSERT_TRUE(a && b);
  advance(450);
  EXPECT_TRUE(audio::is_playing(3));
  advance(100);
  EXPECT_FALSE(audio::is_playing(3));
  EXPECT_FALSE(audio::is_active(a));
  ASSERT_EQ(once.events.size(), 1u);
  EXPECT_TRUE(once.events[0].completed);
  EXPECT_EQ(once.events[0].play, a);
  EXPECT_EQ(once.events[0].channel, 3);
  advance(900);
  EXPECT_TRUE(audio::is_playing(4));
  advance(100);
  EXPECT_EQ(thrice.events.size(), 1u);
  EXPECT_FALSE(audio::stop(a)) << "an ended play acts on nothing";
  // More time passes to show that neither the natural end nor the refused stop brings a second
  // event.
  advance(100);
  EXPECT_EQ(once.events.size(), 1u);
}

TEST_F(AudioTest, ReservedChannelsAndFreeSearch) {
  // Channels count from 1, so reserving two makes the search for a free one begin at 3.
  audio::reserve_channels(2);
  EXPECT_EQ(audio::find_free_channel(), 3);
  // Plays without a named channel take the next free one. The endless loops keep them all busy, so
  // the search then answers 0, meaning none.
  for (int ch = 3; ch <= audio::kChannels; ++ch)
    ASSERT_TRUE(audio::play(loop, {.loops = -1})) << ch;
  EXPECT_EQ(audio::current_play(32).channel, 32);
  EXPECT_EQ(audio::find_free_channel(), 0);
  EXPECT_FALSE(audio::play(loop)) << "no free channel: nothing plays";
  EXPECT_TRUE(audio::play(loop, {.channel = 1})) << "a reserved channel plays when named";

  // Stopping a paused play must free its channel too.
  audio::pause(7);
  audio::stop(7);
  EXPECT_EQ(audio::find_free_channel(), 7);
  audio::play(loop, {.channel = 7, .loops = -1});
  EXPECT_TRUE(audio::pause(7));
  EXPECT_TRUE(audio::is_paused(7));
  EXPECT_FALSE(audio::is_playing(7));
  EXPECT_EQ(audio::find_free_channel(), 0) << "a paused channel is busy";

  // Channel 0 never means every channel.
  EXPECT_FALSE(audio::stop(0));
  EXPECT_FALSE(audio::pause(0));
  EXPECT_FALSE(audio::set_volume(0, 0.1));
  EXPECT_FALSE(audio::fade_out(0, 100));
  EXPECT_FALSE(audio::stop(33));
  // The single pass on channel 1 is long over by now, but a search from 3 upwards still meets only
  // looping or paused plays.
  advance(1000);
  EXPECT_EQ(audio::find_free_channel(3), 0);
  audio::stop_all();
  EXPECT_EQ(audio::find_free_channel(), 3);
}

TEST_F(AudioTest, StaleHandleAfterReuseActsOnNothing) {
  Ends first, second;
  auto a = audio::play(loop, {.channel = 5, .loops = -1, .on_complete = first.fn()});
  EXPECT_TRUE(audio::stop(a));
  EXPECT_TRUE(first.events.empty()) << "end callbacks come on the main loop, not inside stop";
  // Takes the channel of the stopped play before that play's end event is delivered. The handles
  // share the channel number yet differ, which lets calls through the old one be refused.
  auto b = audio::play(half, {.channel = 5, .loops = -1, .on_complete = second.fn()});
  EXPECT_EQ(a.channel, b.channel);
  EXPECT_NE(a, b);
  EXPECT_FALSE(audio::stop(a));
  EXPECT_FALSE(audio::fade_out(a, 100));
  EXPECT_FALSE(audio::set_volume(a, 0.1));
  EXPECT_FALSE(audio::fade_to(a, 0.1, 100));
  // Still at full volume, so neither set_volume nor fade_to through the old handle touched the new
  // play.
  EXPECT_DOUBLE_EQ(audio::volume(5), 1.0);
  advance(50);
  EXPECT_TRUE(audio::is_active(b));
  ASSERT_EQ(first.events.size(), 1u);
  EXPECT_FALSE(first.events[0].completed);
  EXPECT_TRUE(second.events.empty());

  // A new play on a busy channel ends the old one first, once.
  Ends third;
  auto c = audio::play(loop, {.channel = 5, .on_complete = third.fn()});
  // The new play lasts 100 ms: active at 50 ms, and ended of its own accord at 150 ms.
  advance(50);
  EXPECT_EQ(second.events.size(), 1u);
  EXPECT_FALSE(second.events[0].completed);
  EXPECT_FALSE(audio::is_active(b));
  EXPECT_TRUE(audio::is_active(c));
  advance(100);
  ASSERT_EQ(third.events.size(), 1u);
  EXPECT_TRUE(third.events[0].completed);
}

TEST_F(AudioTest, FadeOutEndsThePlayAndFadeToRampsTheVolume) {
  Ends ends;
  auto a = audio::play(loop, {.channel = 3, .loops = -1, .on_complete = ends.fn()});
  EXPECT_TRUE(audio::fade_out(a, 300));
  advance(250);
  EXPECT_TRUE(audio::is_playing(3)) << "plays until the fade is over";
  advance(100);
  EXPECT_FALSE(audio::is_active(a));
  ASSERT_EQ(ends.events.size(), 1u);
  // A play ended by a fade counts as cut short, just like a stopped one.
  EXPECT_FALSE(ends.events[0].completed);

  auto b = audio::play(loop, {.channel = 4, .loops = -1, .volume = 1.0});
  EXPECT_TRUE(audio::fade_to(b, 0.2, 1000));
  advance(500);
  // Halfway from 1.0 to 0.2 is 1.0 - 0.8 * 0.5 = 0.6. One frame moves the ramp by about 0.013,
  // which the tolerance covers.
  EXPECT_NEAR(audio::volume(4), 0.6, 0.02);
  advance(600);
  EXPECT_DOUBLE_EQ(audio::volume(4), 0.2);
  audio::fade_to(4, 1.0, 1000);
  advance(250);
  // The ramp has reached about 0.4 here. Left running, it would be near 0.8 after the next 500 ms
  // instead of 0.5.
  audio::set_volume(4, 0.5);
  advance(500);
  EXPECT_DOUBLE_EQ(audio::volume(4), 0.5) << "set_volume stops the ramp";
  // Values above 1 are clamped.
  audio::set_master_volume(2);
  EXPECT_DOUBLE_EQ(audio::master_volume(), 1.0);
}

TEST_F(AudioTest, PausedTimeDoesNotCountAndFadeInStillEndsOnTime) {
  Ends ends;
  // The fade is longer than the sound and must not stretch it. Played time is 200 ms before the
  // pause and 250 ms after it, 450 in all; the last 100 ms pass the end at 500.
  audio::play(half, {.channel = 3, .fade_in_ms = 1000, .on_complete = ends.fn()});
  advance(200);
  audio::pause_all();
  advance(5000);
  EXPECT_TRUE(ends.events.empty());
  audio::resume_all();
  EXPECT_TRUE(audio::is_playing(3));
  advance(250);
  EXPECT_TRUE(ends.events.empty());
  advance(100);
  EXPECT_EQ(ends.events.size(), 1u);
}

TEST_F(AudioTest, MissingSoundPlaysNothingButStillEndsOnce) {
  EXPECT_FALSE(audio::load_sound("sfx/none.ogg"));
  EXPECT_FALSE(audio::load_sound("sfx/none.ogg"));
  int lines = 0;
  for (auto& l : env.log) lines += l.find("sfx/none.ogg") != std::string::npos;
  EXPECT_EQ(lines, 1) << "reported once";
  EXPECT_FALSE(audio::load_sound("../outside.ogg"));
  Ends ends;
  // An empty id has nothing to play, but the callback still comes, so code that waits for the end
  // can go on.
  auto p = audio::play(audio::SoundId{}, {.on_complete = ends.fn()});
  EXPECT_FALSE(p);
  EXPECT_EQ(p.channel, 0);
  advance(50);
  ASSERT_EQ(ends.events.size(), 1u);
  EXPECT_FALSE(ends.events[0].completed);
}

TEST_F(AudioTest, ReleasingASoundStopsItsPlays) {
  Ends ends;
  audio::play(half, {.channel = 9, .loops = -1, .on_complete = ends.fn()});
  audio::release_sound(half);
  // The channel is silent at once, while the end event waits for the next frame.
  EXPECT_FALSE(audio::is_playing(9));
  EXPECT_FALSE(audio::play(half));
  advance(20);
  EXPECT_EQ(ends.events.size(), 1u);
}

TEST_F(AudioTest, PitchAndMixModeAreAcceptedWithDebugLines) {
  audio::set_pitch(3, 1.0);
  EXPECT_FALSE(env.logged("pitch"));
  audio::set_pitch(3, 1.5);
  EXPECT_TRUE(env.logged("not supported"));
  audio::set_mix_mode("ambient");
  EXPECT_TRUE(env.logged("mix mode ambient"));
}

// The mixer backend on SDL's dummy driver (no sound card needed).
void use_mixer() {
  // The last argument, 0, keeps a driver already set in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The device may fail to open, so callers check backend() afterwards and skip.
  audio::use_backend(audio::Backend::Mixer);
}

// A real audio thread reports the end.
TEST_F(AudioTest, MixerBackendReportsEndsOnTheMainThread) {
  use_mixer();
  if (audio::backend() != audio::Backend::Mixer) GTEST_SKIP() << "no audio device";
  // Loaded again, because the fixture's ids were made under the virtual backend.
  auto s = audio::load_sound("loop.wav", Base::Documents);
  Ends short_end, stopped;
  auto a = audio::play(s, {.channel = 3, .on_complete = short_end.fn()});
  auto b = audio::play(s, {.channel = 4, .loops = -1, .on_complete = stopped.fn()});
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(audio::stop(b));
  // Waits in real time, up to 3000 ms, as the manual clock does not drive the mixer's thread.
  ASSERT_TRUE(testenv::pump_until([&] { return !short_end.events.empty(); }, 3000));
  EXPECT_TRUE(short_end.events[0].completed);
  ASSERT_EQ(stopped.events.size(), 1u);
  EXPECT_FALSE(stopped.events[0].completed);
  // The condition is never true, so this pumps for the full 100 ms, giving a duplicate event time
  // to show up.
  testenv::pump_until([] { return false; }, 100);
  EXPECT_EQ(short_end.events.size(), 1u);
}

// A long sound decodes in the background on the mixer: its play waits for the samples and starts
// then, keeping a pause made meanwhile; stopping it while it waits ends it once. One that turns
// out undecodable still ends each play once.
TEST_F(AudioTest, MixerBackendStartsALongSoundWhenItIsDecoded) {
  use_mixer();
  if (audio::backend() != audio::Backend::Mixer) GTEST_SKIP() << "no audio device";
  write_wav(env.docs / "long.wav", 6000);
  auto s = audio::load_sound("long.wav", Base::Documents);
  ASSERT_TRUE(s);
  EXPECT_NEAR(audio::sound_length_ms(s), 6000, 1) << "known before the samples are";
  Ends music, brief;
  audio::play(s, {.channel = 3, .loops = -1, .fade_in_ms = 500, .on_complete = music.fn()});
  EXPECT_TRUE(audio::pause(3));
  EXPECT_TRUE(audio::is_paused(3));
  // SDL_mixer counts channels from 0, so channel 3 is its 2. Mix_Playing also reports a paused
  // channel as playing, so this detects the start despite the pause.
  ASSERT_TRUE(testenv::pump_until([] { return Mix_Playing(2) != 0; }, 3000));
  EXPECT_EQ(Mix_Paused(2), 1) << "the pause made while it waited holds";
  EXPECT_TRUE(audio::resume(3));
  EXPECT_EQ(Mix_Paused(2), 0);
  EXPECT_TRUE(audio::stop(3));

  auto again = audio::load_sound("long.wav", Base::Documents);
  auto b = audio::play(again, {.channel = 4, .on_complete = brief.fn()});
  ASSERT_TRUE(b);
  // Stopped straight after the play call, with no pumping in between.
  EXPECT_TRUE(audio::stop(b));
  testenv::pump_until([] { return false; }, 100);
  ASSERT_EQ(music.events.size(), 1u);
  EXPECT_FALSE(music.events[0].completed);
  ASSERT_EQ(brief.events.size(), 1u);
  EXPECT_FALSE(brief.events[0].completed);

  // Headers that promise six seconds of a coding the mixer cannot decode.
  auto bytes = *engine::files::read_file(env.docs / "long.wav");
  // In the standard WAV layout byte 20 is the low byte of the format tag. The sizes stay as they
  // were, so the header still gives a length.
  bytes[20] = 0x55;
  engine::files::write_file(env.docs / "odd.wav", bytes);
  Ends odd;
  auto o = audio::load_sound("odd.wav", Base::Documents);
  // The load may fail at once or succeed and fail later in decoding. Both ways must lead to
  // exactly one end event.
  if (o) audio::play(o, {.channel = 5, .on_complete = odd.fn()});
  else audio::play(o, {.on_complete = odd.fn()});
  ASSERT_TRUE(testenv::pump_until([&] { return !odd.events.empty(); }, 3000));
  testenv::pump_until([] { return false; }, 100);
  EXPECT_EQ(odd.events.size(), 1u);
  EXPECT_FALSE(audio::is_active(audio::current_play(5)));
}

}  // namespace
