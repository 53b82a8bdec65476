/*
 * Finds the natural size of image files, lays out sprite sheets and plays frame animations over
 * them. Image sizes come from a provider held as an engine service, so one must be set before an
 * Image without an explicit size is built. A playing Sprite registers with one shared clock, which
 * steps it on each EnterFrame. A step works out the frame from the time since a start moment
 * rather than by counting calls, so play and set_frame move that moment whenever the shown frame
 * must be kept.
 */
#include "engine/display/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/display/providers.h"

namespace engine {

namespace detail {
DisplayProviders& display_providers() { return engine().service<DisplayProviders>(); }
}  // namespace detail

void set_image_size_provider(std::shared_ptr<ImageSizeProvider> p) {
  detail::display_providers().images = std::move(p);
}

ImageSizeProvider* image_size_provider() { return detail::display_providers().images.get(); }

// Gives nothing when no provider is set, which Image then treats like an unknown file.
std::optional<Size> image_natural_size(const std::string& file) {
  auto* p = image_size_provider();
  return p ? p->natural_size(file) : std::nullopt;
}

Image::Image(std::string file, double w, double h)
    : DisplayObject(DisplayKind::Image), file_(std::move(file)) {
  auto natural = image_natural_size(file_);
  found_ = natural.has_value();
  // One positive dimension is enough to ignore the natural size: 50 by 0 gives a width of 50 and a
  // height of 0, not a proportional height.
  bool given = w > 0 || h > 0;
  width_ = given ? std::max(0.0, w) : (natural ? natural->w : 0);
  height_ = given ? std::max(0.0, h) : (natural ? natural->h : 0);
}

// ---- sheets ----

std::shared_ptr<ImageSheet> ImageSheet::grid(std::string file, double fw, double fh, int count,
                                             double sheet_w) {
  std::vector<SheetFrame> frames;
  // A sheet 100 wide with frames 32 wide holds 3 per row, so i = 4 lands in column 1, row 1. When
  // the width is less than one frame, all frames go in a single row.
  int per_row = sheet_w >= fw && fw > 0 ? static_cast<int>(std::floor(sheet_w / fw)) : count;
  per_row = std::max(1, per_row);
  for (int i = 0; i < count; ++i)
    frames.push_back({(i % per_row) * fw, (i / per_row) * fh, fw, fh});
  return ImageSheet::frames(std::move(file), std::move(frames), sheet_w, 0);
}

std::shared_ptr<ImageSheet> ImageSheet::frames(std::string file, std::vector<SheetFrame> frames,
                                               double sheet_w, double sheet_h) {
  auto s = std::make_shared<ImageSheet>();
  s->file_ = std::move(file);
  s->frames_ = std::move(frames);
  // The furthest right and bottom frame edges stand in for a sheet size that is not given; grid
  // relies on this for its height.
  double w = 0, h = 0;
  for (auto& f : s->frames_) {
    w = std::max(w, f.x + f.w);
    h = std::max(h, f.y + f.h);
  }
  s->sheet_w_ = sheet_w > 0 ? sheet_w : w;
  s->sheet_h_ = sheet_h > 0 ? sheet_h : h;
  return s;
}

// ---- sprites ----

namespace {
// Moves every playing sprite once a frame.
struct SpriteClock {
  std::vector<std::weak_ptr<DisplayObject>> playing;
  uint64_t hook = 0;
  SpriteClock() {
    hook = engine().add_phase_hook(Phase::EnterFrame, [this](const FrameInfo& f) {
      // Stepping runs listeners that may call play() and so append to playing; walking a copy
      // keeps the loop valid.
      auto list = playing;
      playing.clear();
      for (auto& w : list) {
        auto s = std::static_pointer_cast<Sprite>(w.lock());
        if (!s || s->is_removed() || !s->is_playing()) continue;
        s->step(f.time_ms);
        if (s->is_playing()) playing.push_back(w);
      }
    });
  }
  void add(const std::shared_ptr<DisplayObject>& s) {
    // A paused sprite stays listed until the next tick, so pausing and playing within one frame
    // would otherwise list it twice.
    for (auto& w : playing)
      if (w.lock() == s) return;
    playing.push_back(s);
  }
};
}  // namespace

Sprite::Sprite(std::shared_ptr<ImageSheet> sheet, std::vector<SpriteSequence> sequences)
    : DisplayObject(DisplayKind::Sprite), sheet_(std::move(sheet)), sequences_(std::move(sequences)) {
  if (!sheet_) sheet_ = ImageSheet::frames("", {});
  if (sequences_.empty()) {
    SpriteSequence all;
    all.name = "default";
    all.count = std::max(1, sheet_->count());
    sequences_.push_back(all);
  }
  apply_frame_size();
}

Sprite::~Sprite() = default;

int Sprite::num_frames() const {
  const auto& s = current();
  return s.frames.empty() ? std::max(1, s.count) : static_cast<int>(s.frames.size());
}

// Frame numbers count from 1: with start 5, frame 3 of the sequence is sheet frame 7.
int Sprite::sheet_frame() const {
  const auto& s = current();
  if (!s.frames.empty()) return s.frames[std::clamp(frame_, 1, num_frames()) - 1];
  return s.start + frame_ - 1;
}

const std::string& Sprite::sequence() const { return current().name; }

void Sprite::apply_frame_size() {
  int f = sheet_frame();
  // A frame outside the sheet keeps the previous size, but the revision still grows.
  if (f >= 1 && f <= sheet_->count()) {
    const auto& fr = sheet_->frame_list()[f - 1];
    width_ = fr.w;
    height_ = fr.h;
  }
  touch_revision();
}

namespace {
// The sequence time covers one pass through its frames: 800 ms over 8 frames is 100 ms each.
// Without a time, a frame lasts one engine frame.
double frame_ms(const SpriteSequence& s, int n) {
  return s.time > 0 ? s.time / n : Engine::kFrameMs;
}
}  // namespace

void Sprite::play() {
  if (playing_ || is_removed()) return;
  int n = num_frames();
  const auto& s = current();
  if (s.loop_count > 0 && loops_done_ >= s.loop_count) {
    loops_done_ = 0;
    frame_ = 1;
  }
  // Resume from the frame shown now.
  started_ms_ = engine().now_ms() - (frame_ - 1) * frame_ms(s, n);
  // The start moment accounts only for the current pass, so loops finished earlier are carried
  // here and added back in step.
  run_loops_ = loops_done_;
  playing_ = true;
  engine().service<SpriteClock>().add(self());
  if (on_sprite) on_sprite("began");
}

// Frame and loop count stay, so play() resumes from them; the clock drops the sprite at its next
// tick.
void Sprite::pause() { playing_ = false; }

bool Sprite::set_sequence(const std::string& name) {
  for (size_t i = 0; i < sequences_.size(); ++i)
    if (sequences_[i].name == name) {
      seq_ = i;
      frame_ = 1;
      loops_done_ = 0;
      playing_ = false;
      apply_frame_size();
      return true;
    }
  return false;
}

void Sprite::set_frame(int n) {
  frame_ = std::clamp(n, 1, num_frames());
  if (playing_) {
    started_ms_ = engine().now_ms() - (frame_ - 1) * frame_ms(current(), num_frames());
    run_loops_ = loops_done_;
  }
  apply_frame_size();
}

void Sprite::step(double now_ms) {
  if (!playing_) return;
  const auto& s = current();
  int n = num_frames();
  double fm = frame_ms(s, n);
  // The small addition keeps a quotient that rounding left just under a whole number from losing a
  // tick.
  auto ticks = static_cast<int64_t>(std::floor((now_ms - started_ms_) / fm + 1e-9));
  if (ticks < 0) ticks = 0;
  // A bounce does not repeat its end frames: 4 frames give a cycle of 6, shown as 1 2 3 4 3 2.
  // Position 4 maps to 6 - 4 + 1 = 3.
  int64_t cycle = s.bounce && n > 1 ? 2 * n - 2 : n;
  int64_t loops = run_loops_ + ticks / cycle;
  int next;
  bool ended = false;
  if (s.loop_count > 0 && loops >= s.loop_count) {
    ended = true;
    // A finished bounce rests on its first frame, a plain sequence on its last.
    next = s.bounce && n > 1 ? 1 : n;
    loops = s.loop_count;
  } else {
    int64_t pos = ticks % cycle;
    next = static_cast<int>(pos < n ? pos : cycle - pos) + 1;
  }
  bool looped = loops > loops_done_ && !ended;
  loops_done_ = static_cast<int>(loops);
  if (next != frame_) {
    frame_ = next;
    apply_frame_size();
    if (on_sprite && !ended && !looped) on_sprite("next");
  }
  if (looped && on_sprite) on_sprite("loop");
  if (ended) {
    // Cleared before the listener runs, because play() returns at once while it is set; an "ended"
    // listener can thus restart the sprite.
    playing_ = false;
    if (on_sprite) on_sprite("ended");
  }
}

}  // namespace engine
