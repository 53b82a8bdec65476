#pragma once
// The house-ad loader: asks the house server for a creative, keeps its layout template and
// images in the cache folder "xpcache/" of the documents folder, shows it as a full-screen view
// over a black backdrop and reports every step as a "MivokaAdsEvent" status event. "loaded",
// "displayed" and "clicked" also go to the server as statistics.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/events.h"
#include "engine/net/net.h"
#include "lib_ads/xp_creative_view.h"

namespace engine {
class DisplayObject;
}

namespace lib_ads {

using json = nlohmann::json;

struct XpModuleValues;

// Builds the full-screen view of a creative; nullptr when the template gives no view.
using XpViewBuilder =
    std::function<std::shared_ptr<engine::DisplayObject>(const XpCreativeParams&)>;
// Replaces the builder the loaders of the running engine use (new_xp_creative_view unless set).
void set_view_builder(XpViewBuilder builder);

// The cache rules for one asset URL of a creative.
struct XpAsset {
  std::string filename;  // the cache file name, image suffix inserted
  std::string url;       // the URL to fetch (no scheme), image suffix inserted
};
// The cache file name and fetch URL of an asset URL; nothing when the value is not a usable
// URL ("host/path" of printable ASCII without blanks) or gives no plain file name.
std::optional<XpAsset> xp_asset(const json& value, const std::string& suffix);
// True when the file starts with the PNG signature: only such a file counts as a cached image.
bool xp_is_png_file(const std::filesystem::path& p);

// The documents-relative cache folder.
inline constexpr const char* kXpCacheDir = "xpcache";
// The most assets one creative may bring.
inline constexpr size_t kXpMaxAssets = 32;
// The largest image side accepted.
inline constexpr unsigned kXpMaxImageSide = 2048;

class XpInterstitial : public std::enable_shared_from_this<XpInterstitial> {
 public:
  struct QueuedImage {
    std::string filename;
    std::string url;
  };

  // Use new_xp_interstitial, which also runs init.
  XpInterstitial(std::string app_id, const XpModuleValues& module);
  ~XpInterstitial();
  XpInterstitial(const XpInterstitial&) = delete;
  XpInterstitial& operator=(const XpInterstitial&) = delete;

  // Builds the request URL, clears the ready flag and starts the debug listener.
  void init();
  // Starts a load (a running one is cancelled); the outcome comes as "loaded" or "noads".
  // False when the loader has no app id.
  bool load_creative(const json& hook);
  // Shows the ready creative: "displayed" or "display_error", later "clicked" and "closed".
  void show_creative();
  bool is_ready() const { return _is_ready; }
  // Dispatches the status event (the fixed fields win over extra ones), then the statistics.
  void notify(const std::string& status, json extra = json::object());
  // The statistics request for "loaded", "displayed" and "clicked".
  void notify_ad_server(const std::string& status);
  // Stops the running request or download; its answer never arrives.
  void cancel_request();
  // Closes the open view as its own close would, with the event's `clicked`.
  void debug_close_creative(const json& event);
  // Debug builds: listens to "debug_close_creative" (on) or stops listening.
  void start(bool on);
  // Cancels the running request and stops listening.
  void destroy();

  std::string app_id;
  std::string request_url;
  bool _is_ready = false;
  engine::net::RequestId download_request{};
  std::vector<QueuedImage> download_queue;
  json creative_data;  // the last creative's assets, until it is displayed
  json request_id;     // of the last creative answer
  json sku;            // the last creative's advertised package
  std::shared_ptr<engine::DisplayObject> view;
  std::shared_ptr<engine::DisplayObject> bg_overlay;

 private:
  void on_creative_answer(const engine::net::Response& r, const std::string& url);
  void template_step();
  void on_template_answer(const engine::net::Response& r, const std::string& url,
                          const std::string& name);
  void image_step();
  void next_image();
  void on_image_answer(const engine::net::Response& r, const std::string& url,
                       const std::string& filename);
  void on_view_closed(uint64_t shown, bool clicked);
  // Destroys an open view and its backdrop without its close notification.
  void close_view();

  std::string install_id_;
  std::string suffix_;
  std::string scheme_;
  std::shared_ptr<engine::EventListener> debug_listener_;
  uint64_t shown_ = 0;  // counts the views shown; a close of an older view is ignored
};

// A loader for the app id, initialised.
std::shared_ptr<XpInterstitial> new_xp_interstitial(std::string app_id,
                                                    const XpModuleValues& module);

}  // namespace lib_ads
