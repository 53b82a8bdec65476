#pragma once
// The one-time privacy notice: on the first showing of the title scene in a process, unless the
// player has seen it before, the privacy-notice service is asked for a text, shown in a thin
// strip at the top of the screen. Tapping it leads (through the parental gate and a question) to
// the privacy page; a close button or a timer removes it. Players outside the EU never see it.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/lib_object.h"

namespace services::lib_gdpr_notice {

using json = nlohmann::json;

inline constexpr const char* kSeenFile = "gdpr_notice.json";
inline constexpr const char* kPath = "/get_gdpr_config.php";

// The strip built from one answer.
class Strip : public runtime::GameObject {
 public:
  using runtime::GameObject::GameObject;
  std::string text;
  double close_time = 0;  // ms; 0: stays until closed
  double y_offset = 0;
  std::string privacy_url;
  bool notify = false;  // the service wants the open and close reports
  bool clicked = false;  // the close button was pressed

  // Strip height and the lines' centres (from the strip's centre) for n lines.
  static double height_for(size_t n);
  static std::vector<double> line_offsets(size_t n);

  void create();
  void close();
  void on_destroy() override;
};

// Starts the module once per process: asks the service unless the seen mark exists, and ends
// with the hide of the scene current now.
void init();
// Ends the module's work for this process: cancels the request, removes the strip.
void destroy();
// Sends the configuration request, cancelling a pending one first.
void get_remote_data();
// The shown strip, or nullptr.
std::shared_ptr<Strip> notice();
// The request URL (the reports add "&action=open" / "&action=close").
std::string request_url();
// Appends to list the pieces of text between the separators, empty pieces included, then the
// rest after the last one.
std::vector<std::string> my_split(const std::string& text, const std::string& separator,
                                  std::vector<std::string> list = {});
// The module's load: runs init() the first time in a process, later calls do nothing.
void load();

}  // namespace services::lib_gdpr_notice
