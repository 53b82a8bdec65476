#pragma once
// Native alerts: a title, a message and buttons; the answer comes later as an event, on the
// main thread. Who shows them is a presenter: the desktop window draws them as a modal dialog,
// tests answer them through answer_alert.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::device {

using json = nlohmann::json;

struct AlertId {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const AlertId&) const = default;
};

struct Alert {
  AlertId id;
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
};

// The answer event: {"name": "completion", "action": "clicked", "index": i} with i counted
// from 1 in the order of the buttons, or {"name": "completion", "action": "cancelled"}.
using AlertListener = std::function<void(const json& event)>;

// Shows alerts; the desktop app implements it to draw the dialog, then answers by calling
// answer_alert or cancel_alert.
class AlertPresenter {
 public:
  virtual ~AlertPresenter() = default;
  virtual void present(const Alert& alert) = 0;
  // The alert is gone (answered or cancelled): take it off the screen.
  virtual void dismiss(AlertId id) { (void)id; }
};

// Installs the presenter of the running engine (nullptr: alerts wait for answer_alert).
void set_alert_presenter(std::shared_ptr<AlertPresenter> presenter);

// Shows an alert; the listener hears its answer on a later frame (never inside this call).
AlertId show_alert(const std::string& title, const std::string& message,
                   const std::vector<std::string>& buttons, AlertListener listener);
// Answers an open alert with its button index (from 1). False when the alert is not open or
// the index names no button.
bool answer_alert(AlertId id, int index);
// Closes an open alert without a choice (the back key, or the app): the answer is "cancelled".
bool cancel_alert(AlertId id);
// The alerts shown and not answered yet, oldest first.
std::vector<Alert> open_alerts();

}  // namespace engine::device
