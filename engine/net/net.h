#pragma once
// Asynchronous web requests over libcurl's multi interface, polled in the frame's completions
// step: GET with headers, downloads into the app's folders, time-outs and cancel.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/files/files.h"

namespace engine::net {

// Header names compare without regard to case ("content-type" finds "Content-Type").
struct HeaderLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using Headers = std::map<std::string, std::string, HeaderLess>;

// One answer, handed to the listener on the main thread.
struct Response {
  bool is_error = false;   // no HTTP answer: network failure, time-out, refused URL or file
  std::string error;       // why, when is_error
  int status = 0;          // the HTTP status (0 when is_error)
  Headers headers;         // the answer's headers (of the last answer after redirects)
  std::string body;        // the body (empty for downloads)
  std::string url;         // the URL asked for
  std::filesystem::path file;  // downloads: the final file, set only when it was written
};

using Listener = std::function<void(const Response&)>;

// The most body bytes an answer may bring (after any decoding of a compressed answer) unless the
// request says otherwise: documents and answers 1 MiB, downloads (images) 4 MiB.
inline constexpr size_t kMaxAnswerBytes = size_t{1} << 20;
inline constexpr size_t kMaxDownloadBytes = size_t{4} << 20;

struct RequestParams {
  Headers headers{};        // sent with the request
  double timeout_s = 30.0;  // the whole transfer; past it the answer is a network error
  // The most body bytes accepted; past it the transfer stops and the answer is a network error
  // ("answer too large"). 0 takes the default of the kind (kMaxAnswerBytes, kMaxDownloadBytes).
  size_t max_bytes = 0;
};

// A running request. Stale handles (finished, cancelled, of a former engine) act on nothing.
struct RequestId {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RequestId&) const = default;
};

// Starts a GET of url. The listener gets exactly one answer unless the request is cancelled.
// Only http and https URLs are fetched (also after redirects); others answer is_error.
RequestId request(const std::string& url, Listener listener, const RequestParams& params = {});

// Downloads url into the file rel of a folder (documents or temporary). The body is written
// under a temporary name beside the target and renamed over it only when the transfer completed
// with a 2xx status; any other outcome leaves no new file and the old one as it was.
RequestId download(const std::string& url, files::Base base, std::string_view rel,
                   Listener listener, const RequestParams& params = {});

// Stops a running request: its listener is never called. False when it was not running.
bool cancel(RequestId id);
// True while the request runs (its answer not yet delivered).
bool is_running(RequestId id);
// Number of requests running.
size_t running_count();

// Percent-encodes a query value: everything but A-Z a-z 0-9 - _ . ~ becomes %XX.
std::string url_encode(std::string_view value);

}  // namespace engine::net
