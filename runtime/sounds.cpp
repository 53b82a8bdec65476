/*
 * Turns sound names into playing channels: a catalogue built in code maps each key to a file and a
 * volume, and voice groups map an event name to interchangeable recordings. Module looks names up
 * there, loads handles when needed and plays them through whichever AudioPort the running engine's
 * slot holds. One port forwards to the engine's channels, the other only imitates them with timers
 * and needs no sound output. A channel number is reused by later sounds, so a Play pairs it with
 * an id that tells one play from the next. The sound and music switches live in the session and
 * are saved on each change.
 */
#include "runtime/sounds.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/display/stage.h"
#include "engine/files/files.h"
#include "runtime/globals.h"
#include "runtime/osd.h"
#include "runtime/utils.h"

namespace runtime::sounds {

namespace {

// ---- the audio platform of the running engine -----------------------------------------------

struct AudioSlot {
  // Null until audio() is first called or set_audio() fills it.
  std::shared_ptr<AudioPort> port;
};

// "name_01" .. "name_NN" with two digits.
void add_range(std::vector<std::string>& out, const std::string& prefix, int from, int to) {
  // Both ends are included: "g_aha_", 1, 7 gives "g_aha_01" to "g_aha_07". When from is greater
  // than to, nothing is added.
  for (int i = from; i <= to; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", i);
    out.push_back(prefix + buf);
  }
}

// A key is also the file's base name unless base_names() maps it to another, so correcting an odd
// spelling here would change the path that is loaded as well as the name callers must use.
const std::vector<std::string>& sfx_keys() {
  static const std::vector<std::string> keys = {
      "success_1", "stars_start", "stars_loop", "amb_store", "amb_street_loop", "shop_bag_move",
      "shop_door_close", "shop_door_open", "shop_truck_start", "shop_cart", "shop_cart_1",
      "cash_button", "cash_coins_collect", "cash_conveyor_belt", "cash_money_collect",
      "cash_money_receive", "cash_scan_on", "cash_scan_read", "shop_bill_print", "cash_bill_cut",
      "cash_jump_01", "cash_jump_02", "cash_jump_03", "cash_jump_04", "cash_jump_05",
      "cash_jump_06", "cash_bill_receive", "cash_card_pay", "cash_card_throw", "libra_bag_pull",
      "libra_drop_on", "libra_print", "lybra_bag_full", "lybra_bag_hint", "lybra_button",
      "lybra_sticker", "lybra_fruit_flor", "lybra_fruit_come", "lybra_print_not",
      "toy_clamp_move_lr", "toy_clamp", "toy_clamp_move", "toy_right_fall", "toy_lid_open",
      "toy_win", "toy_squeze_01", "toy_squeze_02", "toy_squeze_03", "toy_squeze_04",
      "toy_squeze_05", "trash_batteries_1", "trash_batteries_2", "trash_batteries_3",
      "trash_batteries_floor", "trash_fruit_1", "trash_fruit_2", "trash_fruit_floor",
      "trash_glass_1", "trash_glass_2", "trash_glass_3", "trash_glass_floor", "trash_paper_1",
      "trash_paper_2", "trash_paper_3", "trash_paper_floor", "trash_plastic_1", "trash_plastic_2",
      "trash_plastic_floor", "trash_box_bounce", "trash_wrong_box", "trash_pick",
      "trash_glass_broken_floor", "car_tire_01", "car_tire_02", "car_tire_03", "horn_01",
      "horn_02", "horn_03", "horn_04", "crash_car_mg", "delivery_horn", "delivery_brake",
      "crash_01", "crash_02", "crash_03", "crash_04", "crash_05", "crash_06", "crash_07",
      "candy_conveyor_loop", "candy_conveyor", "candy_glass", "candy_machine_bounce",
      "candy_machine", "candy_glass_01", "candy_glass_02", "candy_glass_03", "candy_glass_04",
      "hidden_found_01", "hidden_found_02", "hidden_found_03", "hidden_found_04",
      "hidden_found_05", "hidden_found_06", "hidden_wrong", "order_note", "conveyor_belt",
      "touch_food", "wrong_food", "food_fall", "paper_bag_01", "paper_bag_02", "paper_bag_03",
      "paper_bag_04", "paper_bag_05", "fruit_popup", "fruit_wrong", "step_run", "step_run_01",
      "caught", "police_start", "thief_alarm", "get_medal", "medal_touch", "medal_board",
      "milking_01", "milking_02", "milking_03", "milking_04", "milking_05", "milking_06",
      "cow_01", "cow_02", "cow_03", "cow_04", "milking_amb", "ninja_whoosh_01", "ninja_whoosh_02",
      "ninja_whoosh_03", "ninja_whoosh_04", "ninja_whoosh_05", "ninja_whoosh_06", "ninja_cut_01",
      "ninja_cut_02", "ninja_cut_03", "ninja_cut_04", "ninja_cut_05", "ninja_cut_06",
      "hanoi_lift", "hanoi_fall_01", "hanoi_fall_02", "hanoi_fall_03", "hanoi_fall_04",
      "mahjong_card_glow", "mahjong_card_off", "mahjong_wrong_card", "mahjong_find_pair",
      "mahjong_card_particle", "car_idle", "car_acc", "car_drive", "car_slowd", "car_superpower",
      "power_pick", "car_jump", "car_crash_01", "car_crash_02", "car_crash_03", "car_hit_01",
      "car_hit_02", "car_hit_03", "car_hit_04", "car_hit_05", "fireplace", "ing_on_stove",
      "car_brake",
      "ing_wrong", "door_open", "door_close", "ing_fly", "on_desk", "bakery_pot_in",
      "menu_ingredients", "brick_ice_01", "brick_ice_02", "brick_ice_03", "brick_bounce_wood",
      "brick_wall_bounce", "brick_fish_fall", "ball_spawn", "cheese_fall", "cheese_half",
      "cheese_miss", "camera"};
  return keys;
}

// Every member listed in build_voice_groups() has to appear here. A member without a catalogue
// entry cannot be loaded by load_sound(), and picking it would end in the missing-sound notice.
std::vector<std::string> voice_keys() {
  std::vector<std::string> k;
  add_range(k, "g_aha_", 1, 7);
  k.insert(k.end(), {"g_bored_01", "g_bored_02"});
  add_range(k, "g_happy_", 1, 9);
  k.insert(k.end(), {"g_hello_01", "g_hello_02", "g_hello_03"});
  add_range(k, "g_sad_", 1, 5);
  k.insert(k.end(), {"g_uuu_01", "g_wait_01", "g_no_01", "g_no_02", "g_no_03", "g_ooo_03",
                     "g_ooo_04"});
  add_range(k, "b_aha_", 1, 9);
  k.insert(k.end(), {"b_bored_01", "b_bored_02", "b_bored_03"});
  add_range(k, "b_happy_", 1, 6);
  k.insert(k.end(), {"b_hello_01", "b_hello_02", "b_hello_03", "b_hm_01", "b_no_01", "b_no_02",
                     "b_no_03"});
  add_range(k, "b_ooo_", 1, 5);
  add_range(k, "b_wait_", 1, 4);
  return k;
}

// Only the keys whose file is named differently are listed; build_catalogue() uses the key itself
// for the rest.
const std::map<std::string, std::string>& base_names() {
  static const std::map<std::string, std::string> m = {
      {"stars_start", "stars_start_01"},   {"police_start", "police_start_01"},
      {"car_tire_01", "car_crash_tire"},   {"car_tire_02", "car_crash_tire_02"},
      {"car_tire_03", "car_crash_tire_03"}, {"car_idle", "car_idle_03"},
      {"car_acc", "car_acc_03"},           {"car_drive", "car_drive_01"},
      {"car_slowd", "car_slowd_01"}};
  return m;
}

// Only the sounds played below full volume are listed; build_catalogue() gives the others 1.0. A
// name here that is no catalogue key has no effect.
std::map<std::string, double> volumes() {
  std::map<std::string, double> v = {{"stars_loop", 0.2},   {"car_drive", 0.3},
                                     {"cash_scan_on", 0.5}, {"car_acc", 0.5},
                                     {"ing_fly", 0.5},      {"hanoi_lift", 0.6},
                                     {"brick_bounce_wood", 0.6}};
  // Uses add_range() so that the names get the same two-digit form as the keys: "horn_", 1, 4, 0.5
  // covers "horn_01" to "horn_04".
  auto set = [&v](const std::string& prefix, int from, int to, double vol) {
    std::vector<std::string> names;
    add_range(names, prefix, from, to);
    for (auto& n : names) v[n] = vol;
  };
  set("crash_", 1, 7, 0.4);
  set("ninja_whoosh_", 1, 6, 0.4);
  set("horn_", 1, 4, 0.5);
  set("ninja_cut_", 1, 6, 0.5);
  set("car_hit_", 1, 5, 0.5);
  return v;
}

void debug(const std::string& msg) { utils::debug_line("SOUNDS", msg); }

}  // namespace

// Joins folder, base name and extension for each key. With ".ogg", "car_acc" becomes
// "sfx/car_acc_03.ogg" at 0.5, while "car_tire_02" becomes "sfx/car_crash_tire_02.ogg" at 1.0.
std::map<std::string, SoundDef> build_catalogue(const std::string& ext) {
  std::map<std::string, SoundDef> def;
  auto vols = volumes();
  auto entry = [&](const std::string& key, const std::string& folder) {
    auto b = base_names().find(key);
    std::string base = b == base_names().end() ? key : b->second;
    auto v = vols.find(key);
    def[key] = {folder + base + ext, v == vols.end() ? 1.0 : v->second};
  };
  for (const auto& k : sfx_keys()) entry(k, "sfx/");
  for (const auto& k : voice_keys()) entry(k, "sfx/animation/");
  return def;
}

// Group names and sound keys are separate name spaces that overlap. "g_hello_01" asked for as a
// group may play any of the three greetings, while play_sound("g_hello_01") plays just that
// recording.
std::map<std::string, std::vector<std::string>> build_voice_groups() {
  std::map<std::string, std::vector<std::string>> g;
  // Gives every name in the row its own copy of the same member list.
  auto rows = [&g](std::initializer_list<const char*> names, std::vector<std::string> members) {
    for (const char* n : names) g[n] = members;
  };
  rows({"g_no"}, {"g_no_01", "g_no_02", "g_no_03"});
  rows({"g_yes_01"}, {"g_aha_06", "g_aha_03", "g_aha_04", "g_aha_05", "g_happy_02", "g_happy_06",
                      "g_happy_09"});
  rows({"g_yes_02"}, {"g_aha_06", "g_aha_04", "g_aha_05", "g_aha_02", "g_happy_02", "g_happy_06",
                      "g_happy_09"});
  rows({"g_yes_03"}, {"g_aha_04", "g_aha_07", "g_aha_06", "g_aha_05", "g_aha_02", "g_happy_02",
                      "g_happy_06", "g_happy_09"});
  rows({"g_yes_04"}, {"g_aha_06", "g_aha_03", "g_aha_04", "g_aha_07", "g_aha_02", "g_happy_02",
                      "g_happy_06", "g_happy_09"});
  rows({"g_hello_01", "g_hello_02"}, {"g_hello_01", "g_hello_02", "g_hello_03"});
  rows({"g_random_01", "g_random_02"}, {"g_uuu_01", "g_ooo_03", "g_ooo_04"});
  rows({"g_random_03"}, {"g_aha_02", "g_aha_07", "g_aha_05"});
  rows({"g_b_losing_01", "g_b_losing_02", "g_t_losing_01", "g_t_losing_02"},
       {"g_sad_01", "g_sad_02", "g_sad_03", "g_sad_04", "g_sad_05"});
  rows({"g_b_winning_01", "g_b_winning_02", "g_t_winning_01", "g_t_winning_02"},
       {"g_happy_01", "g_happy_03", "g_happy_04", "g_happy_07", "g_happy_08"});
  rows({"b_no"}, {"b_no_01", "b_no_02", "b_no_03"});
  rows({"b_yes_01"}, {"b_happy_05", "b_aha_05", "b_aha_06", "b_aha_08"});
  rows({"b_yes_02"}, {"b_happy_05", "b_aha_09", "b_aha_06", "b_aha_07"});
  rows({"b_yes_03"}, {"b_happy_05", "b_aha_08", "b_aha_09", "b_aha_07"});
  rows({"b_yes_04"}, {"b_happy_05", "b_aha_05", "b_aha_06", "b_aha_09"});
  rows({"b_hello_01", "b_hello_02"}, {"b_hello_01", "b_hello_02", "b_hello_03"});
  rows({"b_random_01"}, {"b_ooo_01", "b_ooo_02", "b_ooo_03", "b_ooo_05"});
  rows({"b_random_02"}, {"b_ooo_01", "b_ooo_02", "b_hm_01", "b_ooo_03", "b_ooo_04"});
  rows({"b_random_03"}, {"b_aha_02", "b_ooo_03", "b_ooo_05"});
  rows({"b_b_losing_01", "b_b_losing_02", "b_t_losing_01", "b_t_losing_02"},
       {"b_bored_01", "b_bored_02", "b_bored_03"});
  rows({"b_b_winning_01", "b_b_winning_02", "b_t_winning_01", "b_t_winning_02"},
       {"b_happy_01", "b_happy_02", "b_happy_03", "b_happy_04", "b_happy_05", "b_happy_06"});
  return g;
}

// ---- the audio port ------------------------------------------------------------------------

AudioPort& audio() {
  // The port is made on first use, so a port installed with set_audio() before any sound call
  // means no EngineAudio is ever created. The returned reference must not be kept across
  // set_audio(), which may release the port.
  auto& slot = engine::engine().service<AudioSlot>();
  if (!slot.port) slot.port = std::make_shared<EngineAudio>();
  return *slot.port;
}

void set_audio(std::shared_ptr<AudioPort> port) {
  // Passing null empties the slot, and the next audio() call makes a fresh EngineAudio. Plays on
  // the previous port are not carried over.
  engine::engine().service<AudioSlot>().port = std::move(port);
}

// Compares ids because channels are reused. If a caller holds play 12 on channel 5 and play 13 has
// since taken that channel, the old handle is no longer current.
bool play_is_current(const Play& p) {
  if (!p) return false;
  Play now = audio().current(p.channel);
  return now.id == p.id;
}
// Like the fade, pause and resume helpers below, this acts only while the handle's own play holds
// the channel, so a stale handle cannot disturb the sound that came after it.
void stop_play(const Play& p) {
  if (play_is_current(p)) audio().stop(p.channel);
}
void fade_play(const Play& p, double ms) {
  if (play_is_current(p)) audio().fade_out(p.channel, ms);
}
void fade_play_to(const Play& p, double volume, double ms) {
  if (play_is_current(p)) audio().fade_to(p.channel, volume, ms);
}
void pause_play(const Play& p) {
  if (play_is_current(p)) audio().pause(p.channel);
}
void resume_play(const Play& p) {
  if (play_is_current(p)) audio().resume(p.channel);
}

// ---- the engine's channels ----------------------------------------------------------------

namespace ea = engine::audio;

// The port hands sounds around as shared_ptr<void>, so the id is boxed here and play() casts it
// back. A handle may therefore be given only to the kind of port that loaded it.
std::shared_ptr<void> EngineAudio::load(const std::string& file) {
  ea::SoundId id = ea::load_sound(file);
  if (!id) return nullptr;
  return std::make_shared<ea::SoundId>(id);
}
void EngineAudio::reserve_channels(int n) { ea::reserve_channels(n); }
int EngineAudio::find_free_channel() { return ea::find_free_channel(); }
Play EngineAudio::play(int channel, const std::shared_ptr<void>& sound, int loops,
                       double fade_in_ms, std::function<void()> on_end) {
  // Channel 0, the "none free" answer of the virtual mixer's search, is refused here along with a
  // null sound; the caller gets an empty Play.
  if (!sound || channel < 1 || channel > kChannels) return {};
  ea::PlayParams p;
  p.channel = channel;
  p.loops = loops;
  p.fade_in_ms = fade_in_ms;
  // The end event is dropped, so the callback is not told why the sound ended.
  if (on_end) p.on_complete = [on_end](const ea::EndEvent&) { on_end(); };
  ea::PlayId id = ea::play(*static_cast<ea::SoundId*>(sound.get()), p);
  return {id.channel, id.id};
}
Play EngineAudio::current(int channel) const {
  ea::PlayId id = ea::current_play(channel);
  return {id.channel, id.id};
}
bool EngineAudio::is_playing(int channel) const { return ea::is_playing(channel); }
bool EngineAudio::is_paused(int channel) const { return ea::is_paused(channel); }
void EngineAudio::pause(int channel) { ea::pause(channel); }
void EngineAudio::resume(int channel) { ea::resume(channel); }
void EngineAudio::stop(int channel) { ea::stop(channel); }
void EngineAudio::fade_out(int channel, double ms) { ea::fade_out(channel, ms); }
void EngineAudio::set_volume(int channel, double v) { ea::set_volume(channel, v); }
double EngineAudio::volume(int channel) const { return ea::volume(channel); }
void EngineAudio::fade_to(int channel, double v, double ms) { ea::fade_to(channel, v, ms); }
void EngineAudio::set_master_volume(double v) { ea::set_master_volume(v); }
double EngineAudio::master_volume() const { return ea::master_volume(); }
void EngineAudio::set_pitch(int channel, double pitch) { ea::set_pitch(channel, pitch); }

// ---- the virtual mixer ---------------------------------------------------------------------

struct VirtualAudio::Impl {
  // No samples are kept; the length alone decides when a play ends.
  struct Sound {
    std::string file;
    double length_ms = 0;
  };
  // An id of 0 marks the channel as free. A paused play keeps its id and so still occupies the
  // channel.
  struct Channel {
    uint64_t id = 0;
    std::string file;
    int loops = 0;
    double fade_in = 0;
    bool paused = false;
    double volume = 1;
    // While a ramp is on, the channel's volume field already holds the target, and volume() works
    // out the level in between.
    struct Ramp {
      bool on = false;
      double from = 0, to = 0, start = 0, ms = 0;
    } ramp;
    engine::Timer end;
    std::function<void()> on_end;
  };
  // One extra element lets channel numbers from 1 to kChannels index the array directly; element 0
  // is never played on.
  std::array<Channel, kChannels + 1> ch;
  // Incremented before use, so the first play gets 1 and 0 stays free to mean "no play".
  uint64_t next_id = 0;
  // Ends come on a later frame, as the platform's do; the flag stops them once the mixer is gone.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

VirtualAudio::VirtualAudio() : impl_(std::make_unique<Impl>()) {
  // By default a resource file that exists counts as one second long, and a missing one has no
  // length, which makes load() fail.
  length_of = [](const std::string& file) -> std::optional<double> {
    auto p = engine::files::path_in(engine::files::Base::Resource, file);
    if (!p || !engine::files::exists(*p)) return std::nullopt;
    return 1000.0;
  };
}

// Pending end timers are not cancelled here. Their callbacks hold only a weak reference to this
// flag and check it before they touch the mixer.
VirtualAudio::~VirtualAudio() { *impl_->alive = false; }

std::shared_ptr<void> VirtualAudio::load(const std::string& file) {
  // With no length_of function set, every load fails as if the file were missing.
  auto len = length_of ? length_of(file) : std::nullopt;
  if (!len) return nullptr;
  return std::make_shared<Impl::Sound>(Impl::Sound{file, *len});
}

int VirtualAudio::find_free_channel() {
  // Reserved channels are never handed out: with 3 reserved the search starts at 4. They can still
  // be used by naming them in play().
  for (int c = reserved_ + 1; c <= kChannels; ++c)
    if (impl_->ch[c].id == 0) return c;
  return 0;
}

Play VirtualAudio::play(int channel, const std::shared_ptr<void>& sound, int loops,
                        double fade_in_ms, std::function<void()> on_end) {
  if (channel < 1 || channel > kChannels || !sound) return {};
  double vol = volume(channel);  // set for this play before it starts
  // Ending the old play resets the channel's volume to 1, which is why the volume was read first.
  // The old play's end callback is still posted.
  stop(channel);
  auto* s = static_cast<Impl::Sound*>(sound.get());
  auto& c = impl_->ch[channel];
  c.id = ++impl_->next_id;
  c.file = s->file;
  c.loops = loops;
  c.fade_in = fade_in_ms;
  c.paused = false;
  c.volume = vol;
  c.on_end = std::move(on_end);
  // loops counts the repeats after the first pass: a 1000 ms sound with loops 2 ends after 3000
  // ms. A negative count sets no timer, so the play lasts until it is stopped, faded out or
  // replaced.
  if (loops >= 0) {
    uint64_t id = c.id;
    std::weak_ptr<bool> alive = impl_->alive;
    c.end = engine::engine().timers().after(s->length_ms * (loops + 1), [this, alive, channel, id] {
      if (auto a = alive.lock(); a && *a) finish(channel, id);
    });
  }
  return {channel, c.id};
}

// The single way a play ends, whether by its timer, stop() or a fade-out. The id check makes a
// late call for an earlier play harmless to the one now on the channel.
void VirtualAudio::finish(int channel, uint64_t id) {
  auto& c = impl_->ch[channel];
  if (c.id != id) return;
  engine::engine().timers().cancel(c.end);
  // Taken out before the channel is reset, which would otherwise discard it. The callback is
  // posted rather than called, so when it runs the channel is already free and it may start a new
  // sound there.
  auto fn = std::move(c.on_end);
  c = Impl::Channel{};
  c.volume = 1;
  if (fn) engine::engine().post([fn] { engine::guarded("sound end", fn); });
}

Play VirtualAudio::current(int channel) const {
  if (channel < 1 || channel > kChannels || impl_->ch[channel].id == 0) return {};
  return {channel, impl_->ch[channel].id};
}
// A paused play is neither playing nor free: this returns false, yet find_free_channel() still
// skips the channel.
bool VirtualAudio::is_playing(int channel) const {
  return current(channel) && !impl_->ch[channel].paused;
}
bool VirtualAudio::is_paused(int channel) const {
  return current(channel) && impl_->ch[channel].paused;
}
void VirtualAudio::pause(int channel) {
  if (!current(channel)) return;
  impl_->ch[channel].paused = true;
  // Holding the end timer keeps the play's remaining time, so a sound paused halfway still has its
  // other half after resume().
  engine::engine().timers().pause(impl_->ch[channel].end);
}
void VirtualAudio::resume(int channel) {
  if (!current(channel)) return;
  impl_->ch[channel].paused = false;
  engine::engine().timers().resume(impl_->ch[channel].end);
}
// Runs the same ending as a natural finish, on_end included. On a free channel it does nothing, so
// a volume set there in advance survives.
void VirtualAudio::stop(int channel) {
  if (current(channel)) finish(channel, impl_->ch[channel].id);
}
void VirtualAudio::fade_out(int channel, double ms) {
  if (!current(channel)) return;
  auto& c = impl_->ch[channel];
  // The fade's own timer replaces the natural end, so the play finishes after ms even when it
  // loops forever. The volume itself is not lowered during the fade.
  engine::engine().timers().cancel(c.end);
  uint64_t id = c.id;
  std::weak_ptr<bool> alive = impl_->alive;
  c.end = engine::engine().timers().after(std::max(0.0, ms), [this, alive, channel, id] {
    if (auto a = alive.lock(); a && *a) finish(channel, id);
  });
  // The new timer starts out running, so on a paused channel it has to be held until resume().
  if (c.paused) engine::engine().timers().pause(c.end);
}
namespace {
// Start and progress of a ramp are both read through this function: the frame's time inside a
// frame, the current time outside one.
double mixer_now() {
  auto& e = engine::engine();
  return e.in_frame() ? e.frame_time_ms() : e.now_ms();
}
}  // namespace

// Also works on a free channel, which is how a volume is set ahead of play(). Any running ramp is
// dropped, and the value is held between 0 and 1.
void VirtualAudio::set_volume(int channel, double v) {
  if (channel < 1 || channel > kChannels) return;
  impl_->ch[channel].ramp = {};
  impl_->ch[channel].volume = std::clamp(v, 0.0, 1.0);
}
double VirtualAudio::volume(int channel) const {
  if (channel < 1 || channel > kChannels) return 0;
  const auto& c = impl_->ch[channel];
  if (!c.ramp.on) return c.volume;
  // Linear progress from 0 to 1. A ramp from 1 to 0.2 over 1000 ms gives 0.8 after 250 ms. The
  // ramp is never switched off when done; the clamp keeps it at its target. fade_to() guarantees
  // that ms is above 0, so the division is sound.
  const double p = std::clamp((mixer_now() - c.ramp.start) / c.ramp.ms, 0.0, 1.0);
  return c.ramp.from + (c.ramp.to - c.ramp.from) * p;
}
void VirtualAudio::fade_to(int channel, double v, double ms) {
  // With nothing playing or no time to fade over, the target volume applies at once.
  if (!current(channel) || ms <= 0) return set_volume(channel, v);
  // Must be read before the target overwrites the volume field. During a running ramp it yields
  // the level reached so far, so a new fade continues from there without a jump.
  const double from = volume(channel);
  auto& c = impl_->ch[channel];
  c.volume = std::clamp(v, 0.0, 1.0);
  c.ramp = {true, from, c.volume, mixer_now(), ms};
}
std::string VirtualAudio::file_on(int channel) const {
  return current(channel) ? impl_->ch[channel].file : std::string();
}
// 0 can mean a sound played once or a free channel; current() tells them apart.
int VirtualAudio::loops_on(int channel) const {
  return current(channel) ? impl_->ch[channel].loops : 0;
}
double VirtualAudio::fade_in_on(int channel) const {
  return current(channel) ? impl_->ch[channel].fade_in : 0;
}

// ---- the module ----------------------------------------------------------------------------

Module::Module() {
  // A switch that is not a boolean (a damaged session) keeps its value at creation: on.
  const json& s = globals().session;
  // A missing key also reads as on; only a stored false switches it off.
  auto flag = [&s](const char* key) {
    auto it = s.find(key);
    return it == s.end() || !it->is_boolean() || it->get<bool>();
  };
  sound_flag = flag("sound");
  music_flag = flag("music");
  // ".caf" cannot be decoded by the audio library on any flavour: every flavour plays ".ogg".
  extension = ".ogg";
  // Reads the extension, so it has to come after the assignment above.
  build_catalogue();
  // These two names have no catalogue entry, so load_sound() cannot fetch them later. If loading
  // fails here, button presses stay silent and bgMusic() returns 0 for that name.
  for (auto [name, base] : {std::pair{"button_sound", "snd_generic"}, {"bg_music", "bg_music"}}) {
    if (auto snd = audio().load(std::string("sfx/") + base + extension)) sounds[name] = snd;
  }
  audio().reserve_channels(kReservedChannels);
  audio().set_master_volume(1);
}

Module::~Module() = default;

void Module::build_catalogue() {
  // The qualifier picks the free function, since the bare name would find this method. The member
  // map called sounds does not get in the way, because lookup before :: ignores variables.
  sounds_def = sounds::build_catalogue(extension);
  voice_groups = build_voice_groups();
}

// Does nothing for a sound already loaded or a name outside the catalogue. A failed load is not
// remembered, so the next play tries the file again.
void Module::load_sound(const std::string& name) {
  if (destroyed_ || sounds.count(name)) return;
  auto it = sounds_def.find(name);
  if (it == sounds_def.end()) return;
  if (auto snd = audio().load(it->second.filename)) sounds[name] = snd;
}

// When sound is off, the module is destroyed or the sound is missing, the caller's channel comes
// back unchanged, possibly empty. 0 means no usable channel. A channel number in the result is
// therefore no proof that something is playing.
std::optional<int> Module::play_sound(const std::string& name, std::optional<double> volume,
                                      int loops, std::optional<int> channel, PlayOptions options) {
  if (!sound_flag || destroyed_) return channel;
  // Catalogue sounds are loaded at their first play and stay loaded until destroy().
  if (!sounds.count(name)) load_sound(name);
  auto snd = sounds.find(name);
  if (snd == sounds.end()) {
    debug_notice_missing(name);
    return channel;
  }
  auto def = sounds_def.find(name);
  // The caller's volume wins, then the catalogue's, then 1.0 for a sound without an entry, such as
  // "button_sound".
  double vol = volume ? *volume : def != sounds_def.end() ? def->second.volume : 1.0;
  int ch = channel ? *channel : audio().find_free_channel();
  if (ch <= 0) return 0;
  // Set before the start because play() takes no volume and the virtual mixer carries over the one
  // it finds on the channel.
  audio().set_volume(ch, vol);
  audio().play(ch, snd->second, loops, options.fade_in_ms, std::move(options.on_complete));
  if (setting_true("allow_pitch")) audio().set_pitch(ch, 1);
  // The notice indexes sounds_def by name, which would insert an empty entry for a name outside
  // the catalogue.
  if (def != sounds_def.end()) debug_notice_played(name, vol);
  return ch;
}

// Empty when sound is off or the module destroyed, 0 when no channel is free. Otherwise the
// channel is returned even if the button sound never loaded.
std::optional<int> Module::buttonSound(double volume) {
  if (!sound_flag || destroyed_) return std::nullopt;
  int ch = audio().find_free_channel();
  if (ch <= 0) return 0;
  auto snd = sounds.find("button_sound");
  audio().set_volume(ch, volume);
  if (snd != sounds.end()) audio().play(ch, snd->second, 0, 0, nullptr);
  return ch;
}

std::optional<int> Module::play_event_sound(const std::optional<std::string>& group,
                                            bool free_channel) {
  if (!group) return std::nullopt;
  auto g = voice_groups.find(*group);
  if (g == voice_groups.end() || g->second.empty()) return std::nullopt;
  std::optional<int> channel;
  // Voices normally share one channel, so a new one cuts off the last. This stop comes before
  // play_sound() checks the sound switch, so the earlier voice ends even when the new one stays
  // silent.
  if (!free_channel) {
    channel = kVoiceChannel;
    audio().stop(kVoiceChannel);
  }
  const auto& members = g->second;
  // The upper bound is the last index, 0 to 2 for three members; an empty group was turned away
  // above, as it would give -1.
  auto pick = engine::engine().random().range(0, static_cast<int64_t>(members.size()) - 1);
  const std::string& name = members[static_cast<size_t>(pick)];
  auto def = sounds_def.find(name);
  std::optional<double> vol;
  if (def != sounds_def.end()) vol = def->second.volume;
  return play_sound(name, vol, 0, channel);
}

// Crossfades to the named track: the old one fades out over 1000 ms while the new one fades in
// over 3000 ms on another free channel.
int Module::bgMusic(const std::string& name, double volume) {
  if (destroyed_) return 0;
  auto rec = channels.find("bgMusic");
  if (rec != channels.end() && rec->second > 0) {
    // A paused track is stopped outright. In the virtual mixer a fade on a paused channel waits
    // for resume(), so it would keep the channel occupied.
    if (audio().is_playing(rec->second)) audio().fade_out(rec->second, 1000);
    else audio().stop(rec->second);
  }
  // Forgotten before the early returns below, so that a failed start leaves no old channel for
  // toggleMusic() to act on.
  channels.erase("bgMusic");
  auto snd = sounds.find(name);
  if (snd == sounds.end()) {
    debug("no music loaded as " + name);
    return 0;
  }
  int ch = audio().find_free_channel();
  if (ch <= 0) {
    // No free channel: no music now, and no channel 0 recorded for the switches to act on.
    debug("no free channel for the music");
    return 0;
  }
  audio().set_volume(ch, volume);
  audio().play(ch, snd->second, -1, 3000, nullptr);
  channels["bgMusic"] = ch;
  // With music switched off the track is still started and then paused, so that toggleMusic(true)
  // only has to resume it.
  if (!music_flag) audio().pause(ch);
  return ch;
}

// Pauses or resumes the recorded track instead of restarting it. With no track recorded only the
// switch changes, and turning it on starts nothing.
bool Module::toggleMusic(bool state) {
  auto rec = channels.find("bgMusic");
  int ch = rec == channels.end() ? 0 : rec->second;
  if (state) {
    if (ch > 0) audio().resume(ch);
    music_flag = true;
  } else {
    if (ch > 0) audio().pause(ch);
    music_flag = false;
  }
  globals().session["music"] = music_flag;
  utils::saveSession();
  return music_flag;
}

// Affects sounds started from now on; those already playing run to their end.
bool Module::toggleSound(bool state) {
  sound_flag = state;
  globals().session["sound"] = sound_flag;
  utils::saveSession();
  return sound_flag;
}

void Module::stop(int first, bool keep_music) {
  auto rec = channels.find("bgMusic");
  int music = rec == channels.end() ? 0 : rec->second;
  // A first below 1 counts as 1. With no music recorded, music is 0 and matches no channel, so
  // keep_music then spares nothing.
  for (int c = std::max(1, first); c <= kChannels; ++c) {
    if (keep_music && c == music) continue;
    audio().stop(c);
  }
}

// In this module only bgMusic() records a channel, under the key "bgMusic"; other sounds are known
// just by the number play_sound() returned.
std::optional<int> Module::get_sound_channel(const std::string& name) const {
  if (destroyed_) return std::nullopt;
  auto it = channels.find(name);
  if (it == channels.end()) return std::nullopt;
  return it->second;
}

void Module::destroy() {
  if (destroyed_) return;
  // Set before the cleanup, and a second call returns early. From here on nothing can be loaded or
  // played through this module.
  destroyed_ = true;
  channels.clear();
  // Channels are stopped, music included, while the sound handles still exist; the handles are
  // released afterwards.
  for (int c = 1; c <= kChannels; ++c) audio().stop(c);
  sounds.clear();
}

void Module::debug_notice_played(const std::string& name, double volume) {
  if (!setting_true("debug") || !setting_true("debug_osd")) return;
  osd::Params p;
  p.text = name + " (" + utils::text_form(volume) + ") " + sounds_def[name].filename;
  p.x = 100;
  p.y = 160;
  p.size = 8;
  p.color = {0, 0, 1, 1};
  p.fadeout_delay = 3000;
  p.distance = 160;
  osd::show(p);
}

void Module::debug_notice_missing(const std::string& name) {
  if (!setting_true("debug") || !setting_true("debug_osd")) return;
  const auto& s = engine::screen();
  osd::Params p;
  p.text = "MISSING SOUND: " + name;
  p.x = s.centre_x;
  // 20 units above the bottom edge of the visible area: with origin 0 and height 320 the text sits
  // at 300.
  p.y = s.origin_y + s.actual_content_height - 20;
  p.size = 8;
  p.color = {1, 0, 0, 1};
  p.fadeout_delay = 6000;
  p.distance = s.actual_content_height;
  osd::show(p);
}

// Null until load() has created the module, so callers have to check.
Module* module() { return globals().sounds.get(); }

// The module is created once, but every call starts the background music anew, fading out a track
// that is already playing.
Module& load() {
  if (!globals().sounds) globals().sounds = std::make_shared<Module>();
  globals().sounds->bgMusic("bg_music", 0.5);
  return *globals().sounds;
}

}  // namespace runtime::sounds
