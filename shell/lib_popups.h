#pragma once
// The app's one popup layer (`popups_interface`): at most one popup over a darkened screen,
// above every scene. It decides what the back key does while a popup is up, blocks touches while
// a popup opens or a popup button's action is pending, and runs every popup button through one
// touch handler and one action switch keyed by the button's name. The building blocks (frame,
// base popup, shadow text, separator) and the three popup kinds live in the same module.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/display/display.h"
#include "engine/widgets/button.h"
#include "runtime/lib_object.h"

namespace shell::lib_popups {

using json = nlohmann::json;
using Callback = std::function<void(const json& event)>;

class PopupButton;
class Popup;
class PopupsInterface;

// A touch as the popup buttons' handler sees it: made-up releases (the back key, the darkness)
// carry no position.
struct ButtonEvent {
  engine::TouchPhase phase = engine::TouchPhase::Ended;
  std::weak_ptr<PopupButton> target;
  double x = 0, y = 0;
  bool has_position = false;
  int64_t id = -1;
};
// The event record handed to a button's callback: {"name": button name, "phase": ...}.
json event_record(const ButtonEvent& e);

// A push button of the widget set with the fields the layer's handlers read.
class PopupButton : public engine::PushButton {
 public:
  std::string button_name;  // selects the action in _button_handler
  Callback callback;
  std::function<void()> close_callback;
  bool callback_bounce = false;
  bool no_bounce = false;
  std::weak_ptr<engine::DisplayObject> bounce_target;
  bool inverted = false;
  bool no_button_sound = false;
  std::string sound_id;
  bool no_touch_effect = false;
  bool dont_close = false;
  bool isFocus = false;
  double offset_x = 0, offset_y = 0;
};

struct PopupButtonDef {
  std::string image;       // file of both looks
  std::string over_image;  // pressed look ("": the same)
  double width = 46, height = 45;
  std::string name;
  double x = 0, y = 0;
};
// A popup button whose touches go to button_handler.
std::shared_ptr<PopupButton> new_popup_button(engine::Group* parent, const PopupButtonDef& def);

// ---- the layer --------------------------------------------------------------------------------

// Options of the three popup kinds (each builder reads the fields of its kind).
struct KindOptions {
  Callback callback;         // rate dialog: {index}; finished: called with {} when destroyed
  Callback quit_callback;    // quit popup's OK
  Callback resume_callback;  // quit popup's X, close button, darkness, back key
};

struct InitOptions {
  engine::Group* group = nullptr;  // nullptr: the stage's root
  std::optional<double> x, y;      // default: the content centre
};

class PopupsInterface : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  bool is_enabled = true;
  bool back_button_blocked = false;

  // Opens a popup of a kind; an empty kind (or an unknown one) closes the open popup.
  void show_popup(const std::string& kind, const KindOptions& opts = {});
  void close_popup();
  void show_darkness(bool show, std::optional<double> time = std::nullopt, bool can_close = true);
  bool touch_darkness(const engine::TouchEvent& e);
  void enable(bool flag);
  void on_destroy() override;
  // The open popup, or nullptr.
  std::shared_ptr<Popup> popup() const;
};

// Makes the layer on the group (once); a second call returns the first layer.
std::shared_ptr<PopupsInterface> init(const InitOptions& opts = {});
void destroy();
// The layer, or nullptr before init.
std::shared_ptr<PopupsInterface> layer();
// Opens a popup of a kind ("rate_dialog", "minigame_finished", "minigame_quit"); an empty kind
// closes the open one.
void show_popup(const std::string& kind, const KindOptions& opts = {});
void close_popup();
bool is_enabled();
// True when the layer took the back key.
bool on_back_button_pressed();
// The touch handler of every popup button.
void button_handler(const ButtonEvent& event);
// The action switch, run after a valid release.
void _button_handler(const ButtonEvent& event);

// ---- small display utilities ------------------------------------------------------------------

// A transparent touch blocker over the whole screen for ms (3000 when not given).
void block_touch(bool flag, std::optional<double> ms = std::nullopt);
bool is_within_bounds(const engine::DisplayObject& object, const ButtonEvent& event);
// The press bounce: 80, 70, 60 ms through 0.9, 1.1, 1 (1.1, 0.9, 1 when inverted).
void bounce(const std::shared_ptr<engine::DisplayObject>& object, std::function<void()> callback,
            bool inverted = false);
void set_max_width(engine::DisplayObject* object, double max_width,
                   std::optional<double> max_height = std::nullopt);
void set_grayscale(engine::DisplayObject* object, bool flag);
std::string comma_value(const json& value);

// ---- building blocks --------------------------------------------------------------------------

struct FrameOptions {
  engine::Group* group = nullptr;
  bool hide_close_button = false;
  std::function<void()> close_callback;
};

class PopupFrame : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  double min_outer_width = 110, min_outer_height = 110;
  void set_size(std::optional<double> width = {}, std::optional<double> height = {},
                bool outer = false);
  void enable(bool flag);
  std::shared_ptr<PopupButton> close_button() const;
};
std::shared_ptr<PopupFrame> new_popup_frame(const FrameOptions& opts);

struct PopupOptions {
  std::optional<double> width, height;
  double padding_top = 10, padding_bottom = 20, padding_left = 20, padding_right = 20;
  bool skip_x_align = false;
  double x = 0;
  std::optional<double> y;  // default: 25 while a banner shows, else 0
  std::function<void()> close_callback;
  bool hide_close_button = false;
};

class Popup : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  PopupOptions opts;
  std::string popup_kind;
  std::string open_sound_id;
  std::function<void()> load_content, post_create, on_show, on_destroy_self;
  void create();
  void align_content();
  void enable(bool flag);
  void on_destroy() override;
  std::shared_ptr<PopupFrame> frame() const;
  std::shared_ptr<engine::Group> content() const { return layer("content"); }
};
// A base popup, not yet built: the kind sets its hooks, then calls create() and post_create.
std::shared_ptr<Popup> new_popup(const PopupOptions& opts);
template <class T>
std::shared_ptr<T> new_popup_of(const PopupOptions& opts) {
  auto p = runtime::new_object_of<T>({}, nullptr);
  p->opts = opts;
  return p;
}

struct ShadowTextOptions {
  std::string text;
  std::string font = "OpenSans-Bold";
  double fontSize = 12;
  engine::TextAlign align = engine::TextAlign::Center;
  double offset_x = 1, offset_y = 1;
  engine::Color t_color{1, 1, 1, 1};
  engine::Color s_color{0, 0, 0, 0.5};
  double x = 0, y = 0;
  engine::Group* parent = nullptr;
};

// Two texts (shadow below, text above) that behave as one text.
class ShadowText : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  std::string text;
  void setText(const std::string& t);
  void setFillColor(const engine::Color& c);
  void setShadowColor(const engine::Color& c);
  void setShadowOffset(double x = 1, double y = 1);
  void setAnchor(std::optional<double> x, std::optional<double> y);
  void setAnchorX(std::optional<double> x) { setAnchor(x, std::nullopt); }
  void setAnchorY(std::optional<double> y) { setAnchor(std::nullopt, y); }
  std::shared_ptr<engine::Text> text_object() const;
  std::shared_ptr<engine::Text> shadow_object() const;
};
std::shared_ptr<ShadowText> new_shadow_text(const ShadowTextOptions& opts);

// A three-piece line of a width plus 5 units of end cap on each side.
class Separator : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  double min_outer_width = 10;
  // Stands in for the display object's own set_width on purpose: a separator's width is that of
  // its three pieces.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
  void set_width(std::optional<double> width, bool outer = false);
#pragma GCC diagnostic pop
};
struct SeparatorOptions {
  double width = 0;
  bool outer_size = false;
  double x = 0, y = 0;
  engine::Group* group = nullptr;
};
std::shared_ptr<Separator> new_separator(const SeparatorOptions& opts);

// The module's own image button: one image per look or three slices, an icon, a label, and a
// toggle mode.
struct SliceDef {
  std::string file;
  double width = 0, height = 0;
};
struct ThreeSlices {
  SliceDef left, middle;
  std::optional<SliceDef> right;
};
struct OwnButtonOptions {
  std::string defaultFile, overFile;           // single images
  std::optional<ThreeSlices> default3, over3;  // three slices instead
  double width = 0, height = 0;
  std::optional<double> min_width;
  std::optional<std::string> label;
  double label_x_offset = 0, label_y_offset = 0;
  engine::TextAlign label_align = engine::TextAlign::Center;
  std::optional<double> label_anchor_x, label_anchor_y;  // the text's own anchor when given
  std::optional<double> label_max_width;
  std::optional<std::string> align_icon;  // "right" or another side
  double icon_spacing = 3;
  std::string font = "OpenSans-Bold";
  double fontSize = 12;
  engine::Color label_default{1, 1, 1, 1};
  std::optional<engine::Color> label_over;
  // An image path (sized icon_width or width by icon_height or height, at icon_x, icon_y), one
  // image definition, or a list of image definitions; the over icon defaults to the default one.
  json default_icon, over_icon;
  std::optional<double> icon_width, icon_height;
  double icon_x = 0, icon_y = 0;
  bool is_toggle = false, state = false;
  bool no_touch = false;
  double x = 0, y = 0;
  engine::Group* group = nullptr;
  json data;
  // Every field is set on the button: a display property by its name, anything else in `data`.
  json params;
  std::function<void(const engine::TouchEvent&)> onPress, onMove, onRelease, onEvent;
};

class OwnButton : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  OwnButtonOptions params;
  std::string create_mode = "image";
  std::string state = "default";
  bool is_toggle = false, is_enabled = true, toggle_state = false;
  std::string label;
  void set_label(const std::string& text);
  void align(std::optional<double> width = std::nullopt);
  void align_icon(const std::string& side, double spacing = 3);
  void set_state(const std::string& look);
  void setEnabled(bool flag) { is_enabled = flag; }
  bool touch(const engine::TouchEvent& e);
  void set_toggle_state(bool s);
  bool get_toggle_state() const { return toggle_state; }
};
std::shared_ptr<OwnButton> new_button(const OwnButtonOptions& opts);

// A push button of the widget set turned into a toggle: its over look is on, its default look
// off. The button starts off.
class ToggleButton {
 public:
  explicit ToggleButton(std::weak_ptr<engine::PushButton> button) : button_(std::move(button)) {}
  void set_toggle_state(bool on);
  bool get_toggle_state() const { return on_; }
  // The touch handling that replaces the push button's own.
  bool touch(const engine::TouchEvent& e);

 private:
  std::weak_ptr<engine::PushButton> button_;
  bool on_ = false, focused_ = false;
};
// Makes button a toggle; nullptr (and nothing changes) without a button.
std::shared_ptr<ToggleButton> create_toggle_button(const std::shared_ptr<engine::PushButton>& button);

// A centred floating notice with a shadow.
void show_osd_info(const json& text, bool raw = false, std::optional<double> size = std::nullopt);
// True when ads are on and the ad mediation has a rewarded video ready for the placement.
bool is_video_ready(const std::string& name);

// ---- popup kinds ------------------------------------------------------------------------------

// What the finished popup needs of a minigame's medals block (the medal store builds it): the
// block drawn in popup mode, its medals popping in (their number), and its enabling.
struct MedalsBlock {
  std::shared_ptr<engine::DisplayObject> view;
  std::function<int()> show_new_medals;
  std::function<void(bool)> enable;
};
using MedalsBlockBuilder =
    std::function<MedalsBlock(engine::Group* parent, const std::string& minigame_scene)>;
// Installs the medals-block builder (until one is installed the popup shows no medals).
void set_medals_block_builder(MedalsBlockBuilder builder);

std::shared_ptr<Popup> new_rate_dialog(const KindOptions& opts);
std::shared_ptr<Popup> new_minigame_finished_popup(const KindOptions& opts);
std::shared_ptr<Popup> new_minigame_quit_popup(const KindOptions& opts);

// The popup font.
inline constexpr const char* kFont = "FredokaOne-Regular";

}  // namespace shell::lib_popups
