#pragma once
// The parental gate: in front of every action that leaves the game or speaks to an adult. With
// the setting `parental_gate` on, a small dialog asks for the sum of two numbers entered on a
// keypad; only the right sum lets the action through. With it off every gate passes at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "engine/core/random.h"
#include "runtime/lib_object.h"

namespace shell::parental_gate {

using json = nlohmann::json;

struct Options {
  std::function<void()> success_callback;  // the right sum, or at once with the gate off
  std::function<void()> fail_callback;     // the adult cancelled
};

// The question: a + b = s, two-digit s whose units need no carry.
struct Sum {
  int s = 0, a = 0, b = 0;
};
Sum draw_sum(engine::Random& random);

class Dialog : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  Options options;
  Sum sum;
  bool enabled = false;
  std::vector<int> input;  // at most two digits

  void create();
  // The keypad keys' touch handler.
  bool touch(const engine::TouchEvent& e);
  // Cancel, Continue and close.
  bool button_touch(const engine::TouchEvent& e);
  // The key listener: the back key closes the dialog without a callback.
  bool key(const std::string& name, bool down);
  void on_destroy() override;

 private:
  engine::ListenerId key_listener_;
  void press_key(engine::DisplayObject& key, bool pressed);
  void show_input();
  void confirm();
  void click();
  void shake();
  void set_text_colors(const engine::Color& text, const engine::Color& input);
};

// The entry every caller uses: opens a dialog when none is open (a request while one is open is
// dropped: its callbacks never run).
void show_dialog(const Options& options = {});
// The dialog, or nullptr when the gate is off (success_callback has then run already).
std::shared_ptr<Dialog> new_dialog(const Options& options = {});
// The open dialog, or nullptr.
std::shared_ptr<Dialog> open_dialog();
// The setting `parental_gate` as read when the module was first used on this engine.
bool parental_gate_on();

}  // namespace shell::parental_gate
