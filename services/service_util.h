#pragma once
// Plumbing shared by the web services (remote configuration, privacy notice, cross-promotion,
// more games): query strings, lenient readers of server values, safe file names for downloaded
// pictures, a one-at-a-time picture download chain and the check of links handed to the system.
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/timers.h"
#include "engine/files/files.h"
#include "engine/net/net.h"

namespace services {

using json = nlohmann::json;

// "?k1=v1&k2=v2…" in the order given, every value percent-encoded (keys are the caller's own).
std::string query(std::initializer_list<std::pair<std::string_view, std::string>> pairs);

// A server flag: true exactly when the value's text form is "1" (the number 1 or 1.0, the text
// "1"); true, "true", "01", "1.0", 0, null and everything else are false.
bool flag_of(const json& v);

// A server number: a finite JSON number, or a text that is a finite decimal number once blanks
// around it are trimmed ("12", " 7 ", "-1.5"); anything else (hex, "1e999", words) is none.
std::optional<double> number_of(const json& v);

// The entries of a server list: an array as it is, or an object whose keys are whole numbers,
// ordered by their value ("10" after "9"); the object's other keys are kept apart in `named`.
// Anything else gives no entries.
struct NumberedList {
  std::vector<json> items;
  json named = json::object();
};
NumberedList numbered_list(const json& v);

// The file name a downloaded picture is stored under: the URL's last path segment (query and
// fragment cut off), accepted only when it matches [A-Za-z0-9][A-Za-z0-9._-]{0,99} and ends in
// .png, .jpg or .jpeg; none otherwise, so a server can never name one of the app's own files.
std::optional<std::string> image_name(std::string_view url);

// True when the file starts with a PNG or JPEG signature.
bool is_image_file(const std::filesystem::path& p);

// True when url starts with one of the schemes (compared without case) followed by ":" and
// holds no blanks or control characters. schemes: e.g. {"https", "http"}.
bool link_allowed(std::string_view url, std::initializer_list<std::string_view> schemes);

// One picture to fetch: its URL and the file (relative to the documents folder) it goes to.
struct ImageJob {
  std::string url;
  std::string file;
};

// Downloads pictures one after the other. At each step it asks `wanted` afresh for the pictures
// still missing and fetches the first whose file it has not tried in this chain, optionally
// `gap_ms` after the previous one ended. A download counts only when it brought a 2xx answer, the
// file was written and it holds a picture; otherwise the file is removed and the chain ends. The
// chain also ends when nothing untried is wanted; `done(true)` tells the chain fetched all it
// was asked for, `done(false)` that a download failed. Only one chain runs at a time: a trigger
// while one runs starts nothing.
class ImageChain {
 public:
  using WantedFn = std::function<std::vector<ImageJob>()>;
  using DoneFn = std::function<void(bool complete)>;
  ImageChain(WantedFn wanted, double gap_ms = 0, DoneFn done = {});
  ~ImageChain();
  ImageChain(const ImageChain&) = delete;
  ImageChain& operator=(const ImageChain&) = delete;

  // Starts a chain; false (and nothing started) when one is running.
  bool trigger();
  bool running() const;
  // Stops the running chain: no more downloads, no `done`.
  void cancel();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace services
