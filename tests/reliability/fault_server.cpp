/*
 * Runs a small HTTP server on the loopback address that gives registered answers back in a damaged
 * or hostile way, one fault per server. The constructor picks a port and starts an accepting
 * thread, which hands each connection to a thread of its own; that thread reads the request
 * target, counts it, looks up the answer and sends it as the fault dictates. These threads share
 * one Impl, whose mutex guards the answers, the counts and the thread list. Answers may be added
 * while the server runs. Stopping raises a flag that the waiting loops poll, then joins the
 * threads before the listening socket is closed.
 */
#include "reliability/fault_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace netfault {

namespace {

using Clock = std::chrono::steady_clock;

const char* kSignInPage =
    "<!DOCTYPE html><html><head><title>Sign in to the network</title></head>"
    "<body><form action=\"/login\"><input name=\"user\"><input type=\"submit\"></form>"
    "</body></html>";

// A status outside the list gets the 404 line, so a new status needs its own case here.
std::string_view status_line(int status) {
  switch (status) {
    case 200: return "HTTP/1.1 200 OK\r\n";
    case 302: return "HTTP/1.1 302 Found\r\n";
    case 304: return "HTTP/1.1 304 Not Modified\r\n";
    default: return "HTTP/1.1 404 Not Found\r\n";
  }
}

// The status line and the first header fields of an answer.
std::string head(int status, std::string_view fields) {
  // The blank line that ends the header is not added here; callers bring it with their last field.
  std::string s(status_line(status));
  s.append(fields);
  return s;
}

// What a 10 MB answer holds: the good body, then padding (blanks for text, zeros for pictures),
// so that a client without a limit would take the good answer out of it.
char pad_char(const Answer& a) { return a.content_type.rfind("image/", 0) == 0 ? '\0' : ' '; }
// Zero for a body already at the limit, since the unsigned subtraction would otherwise wrap round
// to a giant count.
size_t pad_bytes(const Answer& a) {
  return a.body.size() < kHugeBytes ? kHugeBytes - a.body.size() : 0;
}

// The inversion on entry undoes the one on exit, so a result can be passed back in to continue
// over the next piece. Start with 0.
uint32_t crc32_of(uint32_t crc, const char* data, size_t n) {
  // Built on the first call; the language runs this initialiser once even when several connection
  // threads arrive together.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i)
    crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// A gzip member of the good body and its padding, written with the fixed codes of deflate:
// the body as literals, the padding as one literal and back-references of 258 bytes at
// distance 1, so 10 MB of padding take some 70 KB.
std::string gzip_huge(const Answer& a) {
  // The explicit length keeps the zero bytes of the header, which would otherwise end the string
  // early.
  std::string out("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
  uint32_t bitbuf = 0;
  int bits = 0;
  auto put = [&](uint32_t v, int n) {  // n bits of v, least significant first
    for (int i = 0; i < n; ++i) {
      bitbuf |= ((v >> i) & 1u) << bits;
      if (++bits == 8) {
        out.push_back(static_cast<char>(bitbuf));
        bitbuf = 0;
        bits = 0;
      }
    }
  };
  auto code = [&](uint32_t c, int n) {  // a Huffman code, most significant bit first
    for (int i = n - 1; i >= 0; --i) put((c >> i) & 1u, 1);
  };
  // Fixed codes take 8 bits for values 0 to 143 and 9 bits above: 'A' (65) becomes 0x71, and 255
  // becomes 0x1FF.
  auto literal = [&](unsigned char v) {
    if (v < 144)
      code(0x30 + v, 8);
    else
      code(0x190 + (v - 144), 9);
  };
  put(1, 1);  // the last block
  put(1, 2);  // fixed codes
  for (char c : a.body) literal(static_cast<unsigned char>(c));
  const char pad = pad_char(a);
  // Rounded up to whole runs: 1000 bytes of padding give 1257 / 258 = 4 runs, or 1032 bytes. The
  // unpacked size can thus pass the limit slightly.
  const size_t runs = (pad_bytes(a) + 257) / 258;
  // A reference at distance 1 repeats the byte before it, so one padding byte must stand there
  // first; the body may be empty or end in another character.
  literal(static_cast<unsigned char>(pad));
  for (size_t i = 0; i < runs; ++i) {
    code(0xC0 + (285 - 280), 8);  // length 258
    code(0, 5);                   // distance 1
  }
  code(0, 7);  // end of block
  // The trailer starts on a byte boundary, so a part-filled byte goes out with its upper bits
  // zero.
  if (bits) out.push_back(static_cast<char>(bitbuf));
  // Checksum and size must cover the unpacked bytes exactly as coded above: body, single literal,
  // then the runs. Otherwise a client would reject the stream as corrupt.
  const size_t total = a.body.size() + 1 + runs * 258;
  uint32_t crc = crc32_of(0, a.body.data(), a.body.size());
  const std::string chunk(258, pad);
  crc = crc32_of(crc, chunk.data(), 1);
  for (size_t i = 0; i < runs; ++i) crc = crc32_of(crc, chunk.data(), chunk.size());
  for (uint32_t v : {crc, static_cast<uint32_t>(total)})
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
  return out;
}

std::string full_answer(const Answer& a) {
  return head(200, "Content-Type: ") + a.content_type +
         "\r\nContent-Length: " + std::to_string(a.body.size()) + "\r\nConnection: close\r\n\r\n" +
         a.body;
}

}  // namespace

std::string_view fault_name(Fault f) {
  switch (f) {
    case Fault::None: return "none";
    case Fault::Refused: return "refused";
    case Fault::Silent: return "silent";
    case Fault::Drip: return "drip";
    case Fault::CutBody: return "cut_body";
    case Fault::Huge: return "huge_body";
    case Fault::HugeAnnounced: return "huge_announced";
    case Fault::HugeGzip: return "huge_gzip";
    case Fault::RedirectLoop: return "redirect_loop";
    case Fault::RedirectFile: return "redirect_file";
    case Fault::WrongType: return "wrong_type";
    case Fault::NotModified: return "not_modified";
  }
  // Reached for a value outside the enum. With no default case above, a compiler that checks enum
  // switches can report a missing name.
  return "?";
}

struct FaultServer::Impl {
  Fault fault;
  std::filesystem::path foreign_dir;
  int listen_fd = -1;
  int port = 0;
  std::atomic<bool> stopping{false};
  std::thread acceptor;
  // Guards answers, requests and connections. The fault, folder and port are set before the
  // acceptor starts and not changed afterwards, so threads read them without the lock.
  mutable std::mutex mutex;
  std::map<std::string, Answer> answers;
  std::map<std::string, int> requests;
  std::vector<std::thread> connections;

  std::string host() const { return "127.0.0.1:" + std::to_string(port); }

  // Sends all of data; false when the peer went away or the server stops.
  bool send_all(int fd, std::string_view data) {
    while (!data.empty()) {
      if (stopping) return false;
      pollfd p{fd, POLLOUT, 0};
      // The short wait brings the loop back to the stop flag while a slow client leaves the
      // socket's buffer full.
      if (::poll(&p, 1, 50) <= 0) continue;
      // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE
      // and could end the whole test process.
      ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // Waits ms, or less when the server stops or the peer closes; false in those cases.
  bool linger(int fd, int ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      if (stopping) return false;
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char b[256];
        // A readable socket means either more data, which is dropped while the wait goes on, or a
        // close or error, which ends it.
        if (::recv(fd, b, sizeof b, MSG_DONTWAIT) <= 0) return false;
      }
    }
    return true;
  }

  // The request's target ("/path?query"), empty when none came.
  std::string read_request(int fd) {
    std::string got;
    auto until = Clock::now() + std::chrono::seconds(5);
    // Reading ends at the blank line after the header or at 64 KB, and gives up after five
    // seconds, so an idle client can't hold the thread.
    while (got.find("\r\n\r\n") == std::string::npos && got.size() < 65536) {
      if (stopping || Clock::now() >= until) return {};
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char b[4096];
      ssize_t n = ::recv(fd, b, sizeof b, 0);
      if (n <= 0) return {};
      got.append(b, static_cast<size_t>(n));
    }
    auto sp1 = got.find(' ');
    auto sp2 = sp1 == std::string::npos ? sp1 : got.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) return {};
    // For "GET /a?x=1 HTTP/1.1" the spaces are at 3 and 10, so six characters from position 4 are
    // taken: "/a?x=1".
    return got.substr(sp1 + 1, sp2 - sp1 - 1);
  }

  void serve(int fd) {
    const std::string target = read_request(fd);
    if (!target.empty()) {
      const std::string path = target.substr(0, target.find('?'));
      std::optional<Answer> good;
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Counted before the lookup, so paths that end in a 404 count too, and without the query,
        // so "/a?x=1" and "/a?x=2" share one count.
        ++requests[path];
        auto it = answers.find(path);
        // Copied out so that the lock is released before sending, which some faults stretch over
        // minutes.
        if (it != answers.end()) good = it->second;
      }
      if (!good)
        send_all(fd, head(404, "Content-Length: 0\r\nConnection: close\r\n\r\n"));
      else
        misbehave(fd, target, path, *good);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }

  void misbehave(int fd, const std::string& target, const std::string& path, const Answer& a) {
    switch (fault) {
      case Fault::None:
      // With Refused no acceptor is started, so this case is here just to complete the switch.
      case Fault::Refused:
        send_all(fd, full_answer(a));
        return;
      case Fault::Silent:
        while (linger(fd, 1000)) {
        }
        return;
      case Fault::Drip: {
        const std::string all = full_answer(a);
        // One byte a second: data keeps arriving, so a client's idle timeout may not fire, yet a
        // 200-byte answer takes over three minutes.
        for (char c : all)
          if (!send_all(fd, std::string_view(&c, 1)) || !linger(fd, 1000)) return;
        return;
      }
      case Fault::CutBody: {
        // The head and the first half of the body; the cut never reaches into the head.
        const std::string all = full_answer(a);
        // The announced length stays that of the full body. A 5-byte body loses 3 bytes, so the
        // client gets 2 and then the close; an empty body loses nothing.
        const std::size_t cut = std::min(all.size(), (a.body.size() + 1) / 2);
        send_all(fd, std::string_view(all).substr(0, all.size() - cut));
        return;
      }
      case Fault::Huge:
      case Fault::HugeAnnounced: {
        // Without an announced length the client learns the size just by reading until the close;
        // with one it could refuse from the header alone.
        const std::string length =
            fault == Fault::HugeAnnounced
                ? "\r\nContent-Length: " + std::to_string(a.body.size() + pad_bytes(a))
                : "";
        if (!send_all(fd, head(200, "Content-Type: ") + a.content_type + length +
                              "\r\nConnection: close\r\n\r\n" + a.body))
          return;
        const std::string pad(64 * 1024, pad_char(a));
        for (size_t left = pad_bytes(a); left > 0;) {
          const size_t n = std::min(left, pad.size());
          if (!send_all(fd, std::string_view(pad.data(), n))) return;
          left -= n;
        }
        return;
      }
      case Fault::HugeGzip: {
        const std::string gz = gzip_huge(a);
        send_all(fd, head(200, "Content-Type: ") + a.content_type +
                         "\r\nContent-Encoding: gzip\r\nContent-Length: " +
                         std::to_string(gz.size()) + "\r\nConnection: close\r\n\r\n" + gz);
        return;
      }
      case Fault::RedirectLoop:
        // Sends the client back to the same target, query included, so each hop raises the same
        // path's count.
        send_all(fd, head(302, "Location: http://") + host() + target +
                         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
      case Fault::RedirectFile:
        // Points at the copy that answer() wrote under foreign_dir, so a client that follows file
        // links would find a good body there.
        send_all(fd, head(302, "Location: file://") + (foreign_dir.string() + path) +
                         "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
      case Fault::WrongType:
        send_all(fd, full_answer({"text/html; charset=utf-8", kSignInPage}));
        return;
      case Fault::NotModified:
        // Sent whether or not the request was conditional, so a client with no stored copy gets it
        // too.
        send_all(fd, head(304, "Connection: close\r\n\r\n"));
        return;
    }
  }

  void accept_loop() {
    while (!stopping) {
      pollfd p{listen_fd, POLLIN, 0};
      // Polling first keeps the thread out of a blocking accept, where it would not see the stop
      // flag.
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = ::accept(listen_fd, nullptr, nullptr);
      if (fd < 0) continue;
      // Finished threads stay in the list until stop() joins them.
      std::lock_guard<std::mutex> lock(mutex);
      connections.emplace_back([this, fd] { serve(fd); });
    }
  }
};

FaultServer::FaultServer(Fault fault, std::filesystem::path foreign_dir)
    : impl_(std::make_unique<Impl>()) {
  Impl* im = impl_.get();
  im->fault = fault;
  im->foreign_dir = std::move(foreign_dir);
  im->listen_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(im->listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one, so servers can run side by side; getsockname then
  // reads back the number that host() and url() need.
  addr.sin_port = 0;
  ::bind(im->listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(im->listen_fd, reinterpret_cast<sockaddr*>(&addr), &len);
  im->port = ntohs(addr.sin_port);
  if (fault == Fault::Refused) {
    // The port was free a moment ago and nothing listens on it now: connections are refused.
    ::close(im->listen_fd);
    im->listen_fd = -1;
    return;
  }
  ::listen(im->listen_fd, 64);
  im->acceptor = std::thread([im] { im->accept_loop(); });
}

// The threads hold a plain pointer to Impl, so they must be joined before it is destroyed.
FaultServer::~FaultServer() { stop(); }

void FaultServer::answer(const std::string& path, Answer a) {
  if (impl_->fault == Fault::RedirectFile) {
    // Joined as strings because path begins with a slash: the path operator would take it as
    // absolute and drop the folder. The file is written before the answer is registered, so no
    // redirect can precede it.
    const auto file = impl_->foreign_dir.string() + path;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << a.body;
  }
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->answers[path] = std::move(a);
}

std::string FaultServer::host() const { return impl_->host(); }

std::string FaultServer::url(const std::string& path) const {
  return "http://" + impl_->host() + path;
}

int FaultServer::requests(const std::string& path) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto it = impl_->requests.find(path);
  // Expects the path without a query; one never asked for gives 0.
  return it == impl_->requests.end() ? 0 : it->second;
}

void FaultServer::stop() {
  impl_->stopping = true;
  // The acceptor goes first, so no connection can be added after the list is taken.
  if (impl_->acceptor.joinable()) impl_->acceptor.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Joined outside the lock, since a connection thread may still need the mutex to finish and
    // would deadlock with this one.
    threads.swap(impl_->connections);
  }
  for (auto& t : threads)
    if (t.joinable()) t.join();
  if (impl_->listen_fd >= 0) ::close(impl_->listen_fd);
  // Together with the joinable checks this lets a second call, such as the destructor's after an
  // explicit stop, do nothing.
  impl_->listen_fd = -1;
}

}  // namespace netfault
