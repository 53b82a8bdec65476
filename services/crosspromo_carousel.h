#pragma once
// The full-screen cross-promotion carousel opened from the hub's icon: one page per promoted app
// (its picture and a pulsing download button), arrows, page dots, an ad sticker and a close
// button. Pages are turned with the arrows or by dragging and flicking, and wrap around.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"
#include "runtime/lib_object.h"

namespace services::lib_crosspromo_icon {

using json = nlohmann::json;

inline constexpr const char* kSnapMiddle = "snap_middle";
inline constexpr double kFadeMs = 200;
inline constexpr double kArrowStepMs = 500;
inline constexpr double kPulseMs = 750;
inline constexpr double kFlickMs = 250;
inline constexpr double kFlickMinDx = 15;
inline constexpr double kFlickMaxAngle = 30;  // degrees from horizontal

class Carousel;

// One page.
class Creative : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  int id = 0;
  json entry;
  std::weak_ptr<Carousel> carousel;

  void create();
  // Starts (on) or stops the download button's pulse.
  void animate_download_button(bool on);
  bool touch(const engine::TouchEvent& e);

 private:
  std::optional<int64_t> touch_id_;
};

// The page dots.
class Dots : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  int count = 0;
  void create(int n, int start);
  void set_dot(int page);
};

class Carousel : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  std::optional<bool> enabled;
  bool arrows_disabled = false;
  double start_time = 0;
  json feed;  // the deep copy the carousel works on
  std::string sku;

  void create();
  int page_count() const { return page_count_; }
  std::shared_ptr<Creative> page(int i) const;
  // The page nearest the centre (within half a screen) and the side its gap shows on.
  std::optional<std::pair<int, std::string>> get_middle_creative() const;
  void fix_middles_neighbours(std::optional<int> index = std::nullopt,
                              const std::string& side = "", std::optional<double> x = std::nullopt);
  void new_dots(int start);
  bool touch(const engine::TouchEvent& e);
  bool arrow_touch(const engine::TouchEvent& e, const std::string& arrow_name);
  bool close_touch(const engine::TouchEvent& e);
  bool key(const engine::KeyEvent& k);
  // Moves the middle page one screen towards direction (+1: the previous page comes in).
  void arrow_step(int direction);
  // Fades out and destroys.
  void close();
  void on_destroy() override;
  bool is_enabled() const { return enabled.value_or(false); }

 private:
  int page_count_ = 0;
  engine::ListenerId key_listener_{};
  std::optional<int64_t> drag_id_, button_touch_id_;
  double last_x_ = 0;
  engine::Tween snap_;
  void snap_back();
  void slide_middle(int index, const std::string& side, double to, double ms,
                    std::function<void()> done);
};

// Opens the carousel on top of everything, at the page whose `app_sku` is sku (page 1 when
// none is).
std::shared_ptr<Carousel> new_crosspromo(const std::string& sku);
// The open carousel, or nullptr.
std::shared_ptr<Carousel> carousel();
// Destroys an open carousel.
void destroy();

}  // namespace services::lib_crosspromo_icon
