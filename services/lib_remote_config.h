#pragma once
// The remote configuration: once per run the game asks the maker's configuration service for a
// few switches (rate dialog, more-games button, cross-promotion icon, one number), writes them
// into the configuration table and announces the result with the event "remote_config_event".
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/display/display.h"
#include "engine/net/net.h"

namespace services::lib_remote_config {

using json = nlohmann::json;

inline constexpr const char* kEventName = "remote_config_event";
inline constexpr const char* kPath = "/c/mivoka_rc.php";

// One client: a plain record, not a scene object. A running request keeps its client alive, so
// a caller may drop it right after get_config().
class Client : public std::enable_shared_from_this<Client> {
 public:
  std::string app_id;
  std::string mode = "remote";  // "remote", or "local" (debug builds only)
  engine::net::RequestId download_request{};

  // The request URL, or none when the mode has no base URL.
  std::optional<std::string> get_url() const;
  // "local" only in a debug build and when asked for; every other case "remote".
  void set_mode(const std::string& m);
  // Cancels a pending request of this client and sends a new one.
  void get_config();
  // The request's completion handler.
  void on_config_request(const engine::net::Response& r);
  // Applies a decoded reply to the configuration table and sends the "refresh" event.
  void parse_config(const json& reply);
  // Builds and dispatches the event: name and status first, then each field not already there.
  void notify(const std::string& status, const json& fields = json::object());
  void cancel_request();
  void destroy();
  // The debug panel: "Get config" and a mode switch for a client of its own.
  std::shared_ptr<engine::Group> test(engine::Group* parent, double x = 0, double y = 0);
};

// A new client with the app's short id and the mode "remote".
std::shared_ptr<Client> new_config();

}  // namespace services::lib_remote_config
