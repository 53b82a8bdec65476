/*
 * Runs HTTP requests and file downloads on curl's multi interface without blocking, driven by a
 * hook in the engine's Completions phase. Starting one returns a handle at once, even when it is
 * refused; the error then reaches the listener from a later poll, like other answers. Curl's
 * callbacks gather headers and body in a record that owns the handle, header list and temporary
 * file. When a transfer ends, its record leaves the table, the answer is completed, the resources
 * are freed, and the listener is called last.
 */
#include "engine/net/net.h"

#include <curl/curl.h>
#include <strings.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::net {

bool HeaderLess::operator()(const std::string& a, const std::string& b) const {
  // Ignores case, so "Content-Type" and "content-type" are the same key.
  return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

namespace {

namespace fs = std::filesystem;

struct Transfer {
  uint64_t id = 0;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  Response response;
  Listener listener;
  std::string early_error;  // refused before starting: delivered on the next poll
  FILE* out = nullptr;      // downloads: the temporary file
  size_t max_bytes = 0;     // body bytes accepted
  size_t received = 0;      // body bytes so far (decoded)
  bool too_large = false;
  fs::path temp_path;
  fs::path final_path;
  char errbuf[CURL_ERROR_SIZE] = {0};

  // Cleans up after whichever way the transfer ended. A non-empty temp_path means the file was not
  // moved into place, so it is deleted; finish clears the path after a good rename. The handle
  // must already be out of the multi handle, which the callers see to.
  ~Transfer() {
    if (out) std::fclose(out);
    if (!temp_path.empty()) {
      std::error_code ec;
      fs::remove(temp_path, ec);
    }
    if (header_list) curl_slist_free_all(header_list);
    if (easy) curl_easy_cleanup(easy);
  }
};

size_t on_body(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t len = size * n;
  // Counted after decoding, so a small compressed answer cannot grow past the limit in memory.
  if (len > t->max_bytes - t->received) {
    t->too_large = true;
    return 0;  // stops the transfer
  }
  t->received += len;
  // A short write returns less than len, which curl takes as an error and ends the transfer.
  if (t->out) return std::fwrite(data, 1, len, t->out);
  t->response.body.append(data, len);
  return len;
}

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
    --e;
  return std::string(s.substr(b, e - b));
}

size_t on_header(char* data, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * n);
  // A new status line starts a new answer (after a redirect or a 100 Continue).
  if (line.starts_with("HTTP/")) {
    t->response.headers.clear();
    return size * n;
  }
  auto colon = line.find(':');
  // The blank line that ends the headers has no colon and is skipped. A header sent twice keeps
  // its last value.
  if (colon != std::string_view::npos) {
    t->response.headers[trim(line.substr(0, colon))] = trim(line.substr(colon + 1));
  }
  return size * n;
}

bool allowed_scheme(const std::string& url) {
  auto colon = url.find("://");
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme == "http" || scheme == "https";
}

class Network {
 public:
  Network() {
    static std::once_flag once;
    // curl's global set-up belongs to the process, while a Network belongs to an engine, so it is
    // run once however many engines are made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
  }
  // The order matters: handles leave the multi handle first, then the transfers free them, and the
  // multi handle goes last.
  ~Network() {
    for (auto& [id, t] : transfers_)
      if (t->easy) curl_multi_remove_handle(multi_, t->easy);
    transfers_.clear();
    curl_multi_cleanup(multi_);
  }

  RequestId start(const std::string& url, Listener listener, const RequestParams& params,
                  std::optional<fs::path> target, std::string early_error) {
    ensure_hook();
    auto t = std::make_unique<Transfer>();
    t->id = ++next_id_;  // counts across engines, so an old handle never names a new request
    t->listener = std::move(listener);
    t->response.url = url;
    // A limit of 0 selects the default, which differs for a file and for an answer held in memory.
    t->max_bytes = params.max_bytes ? params.max_bytes
                   : target         ? kMaxDownloadBytes
                                    : kMaxAnswerBytes;
    // Each step runs only while there is no error, so the first one found is reported and a bad
    // address creates no file.
    if (early_error.empty() && !allowed_scheme(url)) early_error = "unsupported URL: " + url;
    if (early_error.empty() && target) early_error = open_target(*t, *target);
    if (early_error.empty()) early_error = make_easy(*t, url, params);
    if (!early_error.empty()) {
      t->early_error = std::move(early_error);
      // Freed here because it was not added to the multi handle; a null easy tells cancel, poll
      // and the destructor to leave it alone.
      if (t->easy) {
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
      }
    } else {
      curl_multi_add_handle(multi_, t->easy);
    }
    uint64_t id = t->id;
    transfers_.emplace(id, std::move(t));
    return RequestId{id};
  }

  bool cancel(RequestId id) {
    auto it = transfers_.find(id.id);
    if (it == transfers_.end()) return false;
    // Must come before the erase, which cleans up the handle. The listener of a cancelled request
    // is not called.
    if (it->second->easy) curl_multi_remove_handle(multi_, it->second->easy);
    transfers_.erase(it);  // closes and removes any partial download
    return true;
  }

  bool running(RequestId id) const { return transfers_.count(id.id) != 0; }
  size_t count() const { return transfers_.size(); }

 private:
  CURLM* multi_ = nullptr;
  std::unordered_map<uint64_t, std::unique_ptr<Transfer>> transfers_;
  static inline uint64_t next_id_ = 0;
  bool hooked_ = false;

  void ensure_hook() {
    if (hooked_) return;
    hooked_ = true;
    // The hook captures this and is added on the first start, so an engine that makes no requests
    // does not poll.
    engine().add_phase_hook(Phase::Completions, [this](const FrameInfo&) { poll(); });
  }

  static std::string open_target(Transfer& t, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    t.final_path = target;
    // The id in the name keeps two downloads into the same target from writing over each other's
    // temporary file.
    t.temp_path = files::download_temporary_for(target, t.id);
    t.out = std::fopen(t.temp_path.c_str(), "wb");
    if (!t.out) {
      // No file was opened, so the destructor is given nothing to delete.
      t.temp_path.clear();
      return "cannot write " + target.string();
    }
    return {};
  }

  static std::string make_easy(Transfer& t, const std::string& url, const RequestParams& p) {
    t.easy = curl_easy_init();
    if (!t.easy) return "cannot start request";
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are limited as well, so a server cannot send the request on to another scheme such
    // as file.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    // Keeps curl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // A length announced past the limit ends the transfer before any of the body comes.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.max_bytes));
    // 2.5 seconds becomes 2500 ms; zero or less gives 30 seconds. The limit covers the whole
    // transfer, so a long download needs a larger value.
    long timeout_ms = p.timeout_s > 0 ? static_cast<long>(p.timeout_s * 1000.0) : 30000L;
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout_ms);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    // Curl keeps this raw pointer. The Transfer lives behind a unique_ptr, so its address holds
    // when the table grows or the record is moved out.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
    for (auto& [k, v] : p.headers) {
      // A header with a line break would smuggle another header into the request.
      if (k.find_first_of("\r\n:") != std::string::npos ||
          v.find_first_of("\r\n") != std::string::npos)
        return "bad request header: " + k;
      t.header_list = curl_slist_append(t.header_list, (k + ": " + v).c_str());
    }
    // Curl does not copy the list, so it is kept in the Transfer and freed with it.
    if (t.header_list) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.header_list);
    return {};
  }

  // Ends a transfer and fills its answer; the download's file is renamed only on success.
  static void finish(Transfer& t, CURLcode code) {
    Response& r = t.response;
    // Tested first because poll passes CURLE_OK for refused requests, which have no handle to ask.
    // A temporary file already opened is left to the destructor.
    if (!t.early_error.empty()) {
      r.is_error = true;
      r.error = t.early_error;
      r.headers.clear();
      return;
    }
    if (code != CURLE_OK) {
      r.is_error = true;
      // too_large comes first: when on_body stops a transfer, curl itself reports just a write
      // error.
      r.error = t.too_large || code == CURLE_FILESIZE_EXCEEDED ? std::string("answer too large")
                : code == CURLE_OPERATION_TIMEDOUT              ? std::string("timed out")
                : t.errbuf[0]                                   ? std::string(t.errbuf)
                                         : std::string(curl_easy_strerror(code));
      r.body.clear();
      r.status = 0;
    } else {
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      r.status = static_cast<int>(status);
    }
    if (t.out) {
      // Buffered bytes may fail to be written as late as here, so both results count. The file is
      // closed even when the flush failed.
      bool flushed = std::fflush(t.out) == 0;
      flushed = std::fclose(t.out) == 0 && flushed;
      // Keeps the destructor from closing the file a second time.
      t.out = nullptr;
      if (!r.is_error && !flushed) {
        r.is_error = true;
        r.error = "cannot write " + t.final_path.string();
      }
      // A 404 is not an error here: the listener gets the status with r.file unset, and the body
      // saved so far is deleted with the temporary file.
      if (!r.is_error && r.status >= 200 && r.status < 300) {
        std::error_code ec;
        fs::rename(t.temp_path, t.final_path, ec);
        if (ec) {
          r.is_error = true;
          r.error = "cannot write " + t.final_path.string();
        } else {
          // The temporary name is gone after the rename; clearing it marks the file as delivered.
          t.temp_path.clear();
          r.file = t.final_path;
        }
      }
    }
  }

  void poll() {
    if (transfers_.empty()) return;
    int still = 0;
    curl_multi_perform(multi_, &still);
    // Results are collected before any listener runs, since listeners may start or cancel
    // transfers and so change the table being walked.
    std::vector<std::pair<uint64_t, CURLcode>> done;
    for (auto& [id, t] : transfers_)
      if (!t->early_error.empty()) done.emplace_back(id, CURLE_OK);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      for (auto& [id, t] : transfers_)
        if (t->easy == m->easy_handle) {
          // The result is copied because the message does not outlive the removal of its handle.
          done.emplace_back(id, m->data.result);
          break;
        }
    }
    for (auto [id, code] : done) {
      // An earlier listener of this batch may have cancelled this one.
      auto it = transfers_.find(id);
      if (it == transfers_.end()) continue;
      std::unique_ptr<Transfer> t = std::move(it->second);
      // Out of the table before the listener runs, so inside it is_running gives false for this id
      // and cancel finds nothing.
      transfers_.erase(it);
      if (t->easy) curl_multi_remove_handle(multi_, t->easy);
      // Needs the easy handle still alive to read the status, so it comes before the reset below.
      finish(*t, code);
      Response r = std::move(t->response);
      Listener fn = std::move(t->listener);
      // Frees the handle and deletes a leftover temporary file before the listener, which may
      // start the same download again.
      t.reset();
      if (fn) guarded("network listener", [&] { fn(r); });
    }
  }
};

Network& network() { return engine().service<Network>(); }

}  // namespace

RequestId request(const std::string& url, Listener listener, const RequestParams& params) {
  return network().start(url, std::move(listener), params, std::nullopt, {});
}

RequestId download(const std::string& url, files::Base base, std::string_view rel,
                   Listener listener, const RequestParams& params) {
  std::optional<fs::path> target;
  std::string err;
  if (base == files::Base::Resource) {
    err = "downloads go to the documents or temporary folder";
  } else {
    target = files::path_in(base, rel);
    if (!target) err = "bad download file name: " + std::string(rel);
  }
  if (!target) target = fs::path();
  // With an error set, no target is passed on, so no file is opened and the message reaches the
  // listener on a later poll.
  return network().start(url, std::move(listener), params, err.empty() ? target : std::nullopt,
                         err);
}

bool cancel(RequestId id) {
  if (!id) return false;
  return network().cancel(id);
}

bool is_running(RequestId id) { return id && network().running(id); }

size_t running_count() { return network().count(); }

std::string url_encode(std::string_view value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size() * 3);
  // Read as unsigned: a negative char shifted right would index before the table. Bytes are
  // encoded one by one, so a space gives "%20" and "é" in UTF-8 gives "%C3%A9".
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace engine::net
