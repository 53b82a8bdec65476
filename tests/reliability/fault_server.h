#pragma once
// A loopback HTTP server that misbehaves on purpose: every request it gets is answered with one
// fault (or correctly, with Fault::None), built from the good answer the test gave for the path.
// It speaks raw sockets, so it can do what a well-behaved server library never does: hold a
// connection without a word, drip one byte a second, cut a body short, pour out 10 MB.
//
//   netfault::FaultServer server(netfault::Fault::CutBody, root / "foreign");
//   server.answer("/c/rc.php", {"application/json", R"({"success":1})"});
//   ... request server.url("/c/rc.php?x=1") ...
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace netfault {

enum class Fault {
  None,          // the good answer, 200 with its length
  Refused,       // nothing listens on the port
  Silent,        // the connection is accepted and the request read; no answer ever comes
  Drip,          // the good answer, status line included, one byte a second
  CutBody,       // the good answer's headers and length, then half the body and a close
  Huge,          // the good answer padded to 10 MB, no length announced, ended by a close
  HugeAnnounced, // the same with its length announced
  HugeGzip,      // the same gzip-compressed (some 70 KB on the wire), its length announced
  RedirectLoop,  // 302 to the very same URL, for ever
  RedirectFile,  // 302 to a file: URL of a file that holds a good (foreign) answer
  WrongType,     // 200 with a text/html sign-in page
  NotModified,   // 304 without a body (the client holds no copy to reuse)
};

std::string_view fault_name(Fault f);

// What the good server would answer at a path.
struct Answer {
  std::string content_type;
  std::string body;
};

inline constexpr size_t kHugeBytes = size_t{10} << 20;

class FaultServer {
 public:
  // Starts on 127.0.0.1 at a free port. foreign_dir holds the files RedirectFile points at.
  FaultServer(Fault fault, std::filesystem::path foreign_dir);
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  // The good answer at path (no query). Paths without one answer 404 whatever the fault.
  void answer(const std::string& path, Answer a);

  // "127.0.0.1:<port>" and "http://127.0.0.1:<port>" + path.
  std::string host() const;
  std::string url(const std::string& path) const;
  // Requests read so far at path (no query).
  int requests(const std::string& path) const;

  // Ends every connection and stops listening (also done by the destructor).
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace netfault
