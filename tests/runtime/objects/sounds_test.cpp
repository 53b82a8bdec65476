/*
 * Checks the sound catalogue, the module that plays from it, and the positioning that makes room
 * for a banner. Sounds run on a virtual mixer, so a play ends when the clock passes the length
 * given to ObjectsEnv. Many expected numbers follow from the channel layout: 1 and 2 are reserved,
 * music takes 3 when the module loads, plain sounds fill the free channels from 4 up, and voice
 * lines share 32. The module reads the session's switches as it loads, so tests of those switches
 * set the session first and load afterwards.
 */
#include <gtest/gtest.h>

#include <set>

#include "objects_env.h"
#include "runtime/lib_object_position.h"
#include "runtime/sounds.h"
#include "runtime/utils.h"

namespace snd = runtime::sounds;
using json = nlohmann::json;

TEST(SoundCatalogue, HoldsEveryNamedSoundWithItsFileAndVolume) {
  auto def = snd::build_catalogue(".ogg");
  EXPECT_EQ(def.size(), 261u);  // "camera" of the screenshot sharing is the 261st
  size_t voices = 0;
  // rfind with position 0 is a starts-with test; its result adds 0 or 1 to the count.
  for (auto& [k, d] : def) voices += d.filename.rfind("sfx/animation/", 0) == 0;
  EXPECT_EQ(voices, 67u);
  struct Case {
    const char* key;
    const char* file;
    double volume;
  } cases[] = {{"car_drive", "sfx/car_drive_01.ogg", 0.3},
               {"car_tire_01", "sfx/car_crash_tire.ogg", 1},
               {"car_brake", "sfx/car_brake.ogg", 1},
               {"stars_loop", "sfx/stars_loop.ogg", 0.2},
               {"crash_07", "sfx/crash_07.ogg", 0.4},
               {"ninja_cut_06", "sfx/ninja_cut_06.ogg", 0.5},
               {"brick_bounce_wood", "sfx/brick_bounce_wood.ogg", 0.6},
               {"b_wait_04", "sfx/animation/b_wait_04.ogg", 1},
               {"g_aha_01", "sfx/animation/g_aha_01.ogg", 1}};
  for (const auto& c : cases) {
    // The presence check has to stop the test here, because def[c.key] below would insert an empty
    // entry for a missing key.
    ASSERT_TRUE(def.count(c.key)) << c.key;
    EXPECT_EQ(def[c.key].filename, c.file);
    EXPECT_DOUBLE_EQ(def[c.key].volume, c.volume) << c.key;
  }
  size_t below_one = 0;
  for (auto& [k, d] : def) below_one += d.volume < 1;
  EXPECT_EQ(below_one, 35u);
  auto groups = snd::build_voice_groups();
  EXPECT_EQ(groups.size(), 36u);
  // Each name in a group must be a catalogue key, or choosing it would ask for a sound that cannot
  // be found.
  for (auto& [g, members] : groups)
    for (auto& m : members) EXPECT_TRUE(def.count(m)) << g << " names " << m;
}

TEST(Sounds, VolumeAndLoopRules) {
  ObjectsEnv env;
  auto& s = env.sounds();
  struct Case {
    const char* name;
    std::optional<double> volume;
    int loops;
    double want_volume;
    const char* file;
  } cases[] = {{"button_sound", std::nullopt, 0, 1, "sfx/snd_generic.ogg"},
               {"amb_street_loop", 0.0, -1, 0, "sfx/amb_street_loop.ogg"},
               {"stars_loop", std::nullopt, 2, 0.2, "sfx/stars_loop.ogg"},
               {"car_drive", std::nullopt, 0, 0.3, "sfx/car_drive_01.ogg"}};
  for (const auto& c : cases) {
    auto ch = s.play_sound(c.name, c.volume, c.loops);
    ASSERT_TRUE(ch && *ch > 2) << c.name;
    EXPECT_DOUBLE_EQ(env.audio->volume(*ch), c.want_volume) << c.name;
    EXPECT_EQ(env.audio->file_on(*ch), c.file);
    EXPECT_EQ(env.audio->loops_on(*ch), c.loops);
  }
  // An unknown name gives nullopt, unless the caller passed a channel: then that number, here 9,
  // is handed back although nothing was played.
  EXPECT_EQ(s.play_sound("no_such_sound"), std::nullopt);
  EXPECT_EQ(s.play_sound("no_such_sound", {}, 0, 9), 9) << "the caller's channel comes back";
  s.sound_flag = false;
  EXPECT_EQ(s.play_sound("horn_01"), std::nullopt);
  EXPECT_EQ(s.buttonSound(), std::nullopt);
}

TEST(Sounds, VoiceLinesShareChannel32) {
  // 5000 ms keeps the first line playing when the second one starts, so the cut can be seen.
  ObjectsEnv env(5000);
  auto& s = env.sounds();
  EXPECT_EQ(s.play_event_sound("g_no"), 32);
  // Both lines report channel 32, so the channel number cannot tell them apart; the play's id can.
  auto first = env.audio->current(32);
  EXPECT_EQ(s.play_event_sound("b_no"), 32);
  EXPECT_NE(env.audio->current(32).id, first.id) << "the second line cut the first";
  // The true asks for a free channel in place of the shared one, so this line does not cut the one
  // on 32.
  auto free = s.play_event_sound("b_no", true);
  ASSERT_TRUE(free);
  EXPECT_NE(*free, 32);
  EXPECT_EQ(s.play_event_sound(std::nullopt), std::nullopt);
  EXPECT_EQ(s.play_event_sound("nobody"), std::nullopt);
  s.sound_flag = false;
  // The shared channel's number comes back even though nothing starts, so a returned 32 does not
  // prove that a line is playing.
  EXPECT_EQ(s.play_event_sound("g_no"), 32);
  EXPECT_FALSE(env.audio->current(32)) << "sound off still stops the voice channel";
}

TEST(Sounds, FreeChannelsAndStop) {
  ObjectsEnv env(5000);
  auto& s = env.sounds();
  int music = s.channels["bgMusic"];
  EXPECT_EQ(music, 3);
  EXPECT_EQ(env.audio->fade_in_on(music), 3000);
  EXPECT_EQ(env.audio->loops_on(music), -1);
  // These 28 plays take channels 4 to 31. The next one gets 32, and after that the result is 0,
  // which means no channel was free; nullopt is kept for sounds that are off or unknown.
  for (int c = 4; c <= 31; ++c) s.play_sound("horn_01");
  EXPECT_EQ(s.play_sound("horn_01"), 32) << "the voice channel is not held out";
  EXPECT_EQ(s.play_sound("horn_01"), 0) << "none free";
  EXPECT_EQ(s.buttonSound(), 0);
  s.play_event_sound("g_no");
  // With true the music is spared while the other channels are stopped; the plain stop() below
  // takes the music as well.
  s.stop(1, true);
  for (int c = 1; c <= 32; ++c) EXPECT_EQ(bool(env.audio->current(c)), c == music) << c;
  s.stop();
  EXPECT_FALSE(env.audio->current(music));
}

TEST(Sounds, FadeToRampsTheVolumeOfThePlayOnly) {
  ObjectsEnv env(1000);
  auto& s = env.sounds();
  const int ch = *s.play_sound("horn_01");
  const auto first = snd::audio().current(ch);
  // Starting from 0 makes the ramp easy to check: 0.8 over 500 ms stands at 0.4 after 250 ms, and
  // it holds at 0.8 once the time is up.
  env.audio->set_volume(ch, 0);
  snd::fade_play_to(first, 0.8, 500);
  env.advance(250);
  EXPECT_NEAR(env.audio->volume(ch), 0.4, 1e-9);
  env.advance(300);
  EXPECT_NEAR(env.audio->volume(ch), 0.8, 1e-9);
  // A set volume stops a ramp where it is.
  env.audio->fade_to(ch, 0, 1000);
  env.advance(500);
  env.audio->set_volume(ch, 0.6);
  env.advance(300);
  EXPECT_DOUBLE_EQ(env.audio->volume(ch), 0.6);
  // Once another play holds the channel, the first play's fades do nothing.
  env.advance(500);
  EXPECT_FALSE(snd::play_is_current(first));
  // Passing ch forces the new play onto the same channel, so the fades below name a play that no
  // longer holds it.
  ASSERT_EQ(s.play_sound("horn_01", 1.0, 0, ch), ch);
  snd::fade_play_to(first, 0, 100);
  snd::fade_play(first, 100);
  // 150 ms is longer than either 100 ms fade. Had one of them acted on the channel, the volume
  // would no longer be 1.
  env.advance(150);
  EXPECT_DOUBLE_EQ(env.audio->volume(ch), 1);
  EXPECT_TRUE(env.audio->current(ch));
  // Without a play on the channel the volume is set at once.
  env.audio->stop(ch);
  env.audio->fade_to(ch, 0.3, 1000);
  EXPECT_DOUBLE_EQ(env.audio->volume(ch), 0.3);
}

TEST(Sounds, MusicFollowsItsSwitch) {
  ObjectsEnv env(5000, false, /*load_sounds=*/false);
  // Set before snd::load(), because the music's state at start depends on the switch as it is at
  // loading.
  env.session()["music"] = false;
  auto& s = snd::load();
  int ch = s.channels["bgMusic"];
  EXPECT_TRUE(env.audio->is_paused(ch)) << "music off at start: a paused channel";
  EXPECT_TRUE(s.toggleMusic(true));
  EXPECT_TRUE(env.audio->is_playing(ch));
  EXPECT_EQ(env.session()["music"], true);
  // The toggle also writes the session to disk, so the choice is read back from the file and not
  // just from memory.
  auto saved = runtime::utils::loadTable("session.dat");
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["music"], true);
  EXPECT_FALSE(s.toggleMusic(false));
  EXPECT_TRUE(env.audio->is_paused(ch)) << "paused, never stopped";

  // No free channel for new music: nothing is recorded for the switches to act on.
  s.toggleMusic(true);  // the old music fades out on its channel
  // Channels above 2 that are empty are filled by number; those already carrying a play are passed
  // over. After this bgMusic has nowhere to go.
  for (int c = 1; c <= 32; ++c)
    if (!env.audio->current(c) && c > 2) s.play_sound("horn_01", {}, 0, c);
  EXPECT_EQ(s.bgMusic("bg_music"), 0);
  EXPECT_EQ(s.get_sound_channel("bgMusic"), std::nullopt);
}

// Only a literal false switches sound or music off. 0, null, a string, an empty array and a
// missing key all read as on.
TEST(Sounds, SwitchesThatAreNotBooleansReadAsOn) {
  struct Case {
    json session;
    bool sound, music;
  } cases[] = {{{{"sound", "yes"}, {"music", 0}}, true, true},
               {{{"sound", json::array()}, {"music", false}}, true, false},
               {{{"sound", false}, {"music", nullptr}}, false, true},
               {json::object(), true, true}};
  for (const auto& c : cases) {
    // A new environment for each row, with loading held back until the row's session is in place.
    ObjectsEnv env(100, false, /*load_sounds=*/false);
    env.session() = c.session;
    auto& s = snd::load();
    EXPECT_EQ(s.sound_flag, c.sound) << c.session;
    EXPECT_EQ(s.music_flag, c.music) << c.session;
  }
}

TEST(Sounds, MissingFilesPlayNothing) {
  ObjectsEnv env;
  env.audio->length_of = [](const std::string&) { return std::nullopt; };
  // ObjectsEnv has already loaded the module while files had a length. Dropping it makes load()
  // build a new one under the mixer's new answer, so the music fails to start too.
  runtime::globals().sounds.reset();
  auto& s = snd::load();
  EXPECT_EQ(s.play_sound("horn_01"), std::nullopt);
  EXPECT_EQ(s.get_sound_channel("bgMusic"), std::nullopt);
}

// ---- banner-aware positioning --------------------------------------------------------------

namespace pos = runtime::lib_object_position;

TEST(BannerPositioning, OffsetFollowsBannerEvents) {
  ObjectsEnv env;
  pos::load();
  pos::state().pixel_factor = 0.5;
  pos::listen_to_banner_changes(true);
  // Listening twice must still leave one listener, so that a single false at the end removes it.
  pos::listen_to_banner_changes(true);
  EXPECT_EQ(engine::engine().events().count("banner_event"), 1u);
  struct Case {
    runtime::json event;
    double offset;
  } cases[] = {
      {{{"action", "show"}, {"success", true}, {"_event", {{"pixel_height", 100}}}}, 50},
      {{{"action", "show"}, {"success", true}, {"_event", {{"pixel_height", 150}}}}, 75},
      {{{"action", "show"}, {"success", false}, {"_event", {{"pixel_height", 150}}}}, 50},
      {{{"action", "show"}, {"success", true}, {"_event", {{"pixel_height", 150}}}}, 75},
      {{{"action", "hide"}, {"success", true}}, 50},
  };
  for (auto& c : cases) {
    c.event["name"] = "banner_event";
    engine::engine().events().dispatch(c.event);
    EXPECT_EQ(pos::state().banner_drag_offset, c.offset) << c.event.dump();
    // The offset is kept in two places, and both must change with the event.
    EXPECT_EQ(runtime::utils::state().banner_drag_offset, c.offset);
  }
  pos::listen_to_banner_changes(false);
  EXPECT_EQ(engine::engine().events().count("banner_event"), 0u);
}

TEST(BannerPositioning, ObjectsUnderTheBannerMoveDown) {
  ObjectsEnv env;
  pos::load();
  bool shown = true;
  pos::state().is_banner_shown = [&] { return shown; };
  struct Case {
    bool ads, banner;
    double top, offset_y, moved;
  } cases[] = {{true, true, 20, 0, 30}, {true, true, 20, 10, 20}, {true, true, 60, 0, 0},
               {false, true, 20, 0, 0}, {true, false, 20, 0, 0}};
  for (const auto& c : cases) {
    env.settings()["showAds"] = c.ads;
    shown = c.banner;
    // The rectangle is 20 high and placed by its centre, so y = top + 10 puts its upper edge at
    // c.top.
    auto r = engine::display::new_rect(nullptr, 100, c.top + 10, 40, 20);
    pos::check_object_position(*r, c.offset_y);
    EXPECT_NEAR(r->y() - (c.top + 10), c.moved, 1e-9) << c.top << " " << c.offset_y;
  }
}
