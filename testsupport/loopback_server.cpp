// winsock2.h must come before windows.h, which scoped.h brings in.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "testsupport/loopback_server.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "win32/scoped.h"

namespace loopback {
namespace {

// Traits given to ScopedHandle: the socket handle type, INVALID_SOCKET as the empty value and
// closesocket as the way to close.
struct SocketTraits {
  using Handle = SOCKET;
  static Handle Invalid() { return INVALID_SOCKET; }
  static void Close(Handle s) { closesocket(s); }
};
using ScopedSocket = ScopedHandle<SocketTraits>;

// Bounds every wait, so a test whose client goes astray still ends.
constexpr int kIdleLimitMs = 20000;
// The slice length for every select and stop check; timeval takes microseconds, hence the
// multiplication by 1000.
constexpr int kPollMs = 50;
// Reading the head stops once 1 MiB has arrived without a blank line.
constexpr size_t kHeadLimit = 1 << 20;

// Lengths must match. Folding adds 32 to A–Z only, so bytes outside ASCII letters must be equal as
// they are.
bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
           return fold(x) == fold(y);
         });
}

// "Name: value" split at the first ":", the value without leading blanks.
bool SplitHeader(const std::string& line, std::string_view& name, std::string_view& value) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  name = std::string_view(line).substr(0, colon);
  value = std::string_view(line).substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  // A line without a colon is not a header and is skipped by Header and CountHeaders.
  return true;
}

// The head is everything before the first blank line, or all of raw when there is none, and then
// the body stays empty. The head is split at CRLF: the first line becomes requestLine and the rest
// are appended to headerLines. For example, "GET / HTTP/1.1\r\nHost: x" gives requestLine "GET /
// HTTP/1.1" and one header line "Host: x". An empty head still yields one empty request line.
void ParseInto(Request& r) {
  const size_t headEnd = r.raw.find("\r\n\r\n");
  const std::string head = r.raw.substr(0, headEnd);
  size_t at = 0;
  bool first = true;
  while (at <= head.size()) {
    size_t end = head.find("\r\n", at);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(at, end - at);
    if (first) {
      r.requestLine = std::move(line);
      first = false;
    } else {
      r.headerLines.push_back(std::move(line));
    }
    at = end + 2;
  }
  if (headEnd != std::string::npos) r.body = r.raw.substr(headEnd + 4);
}

size_t AnnouncedBodyLength(const Request& r) {
  const std::string* value = r.Header("Content-Length");
  return value ? static_cast<size_t>(std::strtoull(value->c_str(), nullptr, 10)) : 0;
}

// A chunk is its size in hex, CRLF, the bytes, then CRLF; 26 bytes start with "1a\r\n". An empty
// chunk would read as the terminator, which is why SendReply skips empty pieces.
std::string ChunkOf(const std::string& bytes) {
  char size[16];
  std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
  return size + bytes + "\r\n";
}

}  // namespace

Reply Reply::WithBody(std::string body, int status, std::string reason) {
  Reply r;
  r.status = status;
  r.reason = std::move(reason);
  r.pieces.push_back({std::move(body)});
  return r;
}

Reply Reply::ChunkedPieces(std::vector<Piece> pieces) {
  Reply r;
  r.pieces = std::move(pieces);
  r.framing = Framing::Chunked;
  return r;
}

// SendReply writes announcedLength into Content-Length whenever it is not negative, so the head
// can promise more bytes than are sent.
Reply Reply::BrokenAfter(std::string sent, int64_t announcedLength) {
  Reply r = WithBody(std::move(sent));
  r.announcedLength = announcedLength;
  return r;
}

// Serve sends nothing for this reply and goes straight to shutting down its side.
Reply Reply::HangUp() {
  Reply r;
  r.hangUp = true;
  return r;
}

// Returns the whole first matching line (for example "Host: x"), not just its value. Names are
// matched without regard to ASCII case.
const std::string* Request::Header(std::string_view name) const {
  for (const std::string& line : headerLines) {
    std::string_view n, v;
    if (SplitHeader(line, n, v) && SameNoCase(n, name)) return &line;
  }
  return nullptr;
}

// Counts repeated headers, so a test can see duplicates that Header would hide behind the first.
size_t Request::CountHeaders(std::string_view name) const {
  return std::count_if(headerLines.begin(), headerLines.end(), [&](const std::string& line) {
    std::string_view n, v;
    return SplitHeader(line, n, v) && SameNoCase(n, name);
  });
}

// Shared by the Server, the acceptor thread and every worker. mutex guards stopping, responder,
// requests, connections and workers, and changed is notified when a request is recorded and when
// stopping is set.
struct Server::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  Responder responder;
  std::vector<Request> requests;
  size_t connections = 0;
  ScopedSocket listener;
  uint16_t port = 0;
  std::thread acceptor;
  std::vector<std::thread> workers;

  bool Stopping() {
    std::lock_guard lock(mutex);
    return stopping;
  }

  // Waits until the socket can be read (true) or the server stops or the idle limit passes.
  bool WaitReadable(SOCKET s) {
    // At most 400 slices of 50 ms make up the 20 s limit, and stopping is checked between slices.
    // Winsock ignores select's first argument.
    for (int waited = 0; waited < kIdleLimitMs && !Stopping(); waited += kPollMs) {
      fd_set set;
      FD_ZERO(&set);
      FD_SET(s, &set);
      timeval tv{0, kPollMs * 1000};
      const int ready = select(0, &set, nullptr, nullptr, &tv);
      if (ready < 0) return false;
      if (ready > 0) return true;
    }
    return false;
  }

  // Appends what arrives; false at the end of the stream, an error, or a stop.
  bool ReceiveSome(SOCKET s, std::string& into) {
    if (!WaitReadable(s)) return false;
    char buffer[16384];
    const int n = recv(s, buffer, sizeof buffer, 0);
    // 0 means the peer closed its side in order; negative is an error.
    if (n <= 0) return false;
    into.append(buffer, static_cast<size_t>(n));
    return true;
  }

  bool SendAll(SOCKET s, std::string_view bytes) {
    while (!bytes.empty()) {
      // send takes an int length, so each call is capped at INT_MAX; partial writes are resumed
      // from where they stopped.
      const int n = send(s, bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX)), 0);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // Sleeps, cut short when the server stops; false then.
  bool Pause(int ms) {
    std::unique_lock lock(mutex);
    // The predicate makes wait_for return true only when stopping was set, so the negation yields
    // false on a stop and true after a full sleep.
    return !changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
  }

  void SendReply(SOCKET s, const Reply& reply) {
    size_t total = 0;
    for (const Piece& p : reply.pieces) total += p.bytes.size();
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const std::string& line : reply.headers) head += line + "\r\n";
    if (reply.framing == Framing::ContentLength) {
      // For example, a body "abc" with announcedLength 10 is sent as Content-Length: 10 followed
      // by 3 bytes.
      const int64_t announced = reply.announcedLength >= 0 ? reply.announcedLength : static_cast<int64_t>(total);
      head += "Content-Length: " + std::to_string(announced) + "\r\n";
    } else if (reply.framing == Framing::Chunked) {
      head += "Transfer-Encoding: chunked\r\n";
    }
    // Every reply closes the connection, so one request is served per connection.
    head += "Connection: close\r\n\r\n";
    // What is due at once goes out in one write, as a web server's buffered answer does: a head or
    // piece written apart from what follows it paces the client's reads by the server's wake-ups.
    std::string due = std::move(head);
    for (const Piece& p : reply.pieces) {
      // A piece with a delay or a hook first flushes everything buffered so far, so the client
      // holds the earlier bytes while the pause and the hook run. The piece's own bytes then start
      // the next batch.
      if (p.delayMs > 0 || p.before) {
        if (!SendAll(s, due)) return;
        due.clear();
        // A stop during the pause abandons the reply and sends nothing more.
        if (p.delayMs > 0 && !Pause(p.delayMs)) return;
        if (p.before) p.before();
      }
      if (!p.bytes.empty()) due += reply.framing == Framing::Chunked ? ChunkOf(p.bytes) : p.bytes;
    }
    // Chunked framing ends with the zero-size terminating chunk.
    if (reply.framing == Framing::Chunked) due += "0\r\n\r\n";
    SendAll(s, due);
  }

  void Serve(ScopedSocket connection) {
    const SOCKET s = connection.get();
    Request request;
    std::string& raw = request.raw;
    size_t headEnd;
    // Reading stops at the first blank line, at 1 MiB, or when ReceiveSome fails.
    while ((headEnd = raw.find("\r\n\r\n")) == std::string::npos && raw.size() < kHeadLimit &&
           ReceiveSome(s, raw)) {
    }
    if (headEnd != std::string::npos) {
      Request head;
      // A copy holding only the head is parsed to learn how far to keep reading.
      head.raw = raw.substr(0, headEnd + 4);
      ParseInto(head);
      const size_t end = head.raw.size() + AnnouncedBodyLength(head);
      while (raw.size() < end && ReceiveSome(s, raw)) {
      }
    }
    // Parsed even without a complete head, so a partial request is still recorded.
    ParseInto(request);
    // A connection that sent nothing is counted in connections but gets no record and no reply.
    if (request.raw.empty()) return;
    Responder respond;
    {
      std::lock_guard lock(mutex);
      // The request is recorded and the responder copied under the lock. The responder then runs
      // outside it, so it may call Server methods that take the same non-recursive mutex.
      requests.push_back(request);
      respond = responder;
    }
    // Wakes WaitForRequests.
    changed.notify_all();
    const Reply reply = respond(request);
    if (!reply.hangUp) SendReply(s, reply);
    // A graceful end: the client reads all that was sent before it sees the close.
    shutdown(s, SD_SEND);
    std::string rest;
    while (ReceiveSome(s, rest)) rest.clear();
  }

  void Accept() {
    while (!Stopping()) {
      fd_set set;
      FD_ZERO(&set);
      FD_SET(listener.get(), &set);
      timeval tv{0, kPollMs * 1000};
      // A timeout or error just loops back to the stop check.
      if (select(0, &set, nullptr, nullptr, &tv) <= 0) continue;
      ScopedSocket connection(accept(listener.get(), nullptr, nullptr));
      if (!connection) continue;
      // Every write goes out at once: a head written before its body would otherwise wait for the
      // client's delayed acknowledgement (about 40 ms) before the body follows.
      const BOOL noDelay = TRUE;
      setsockopt(connection.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
      // workers grows under the lock while the acceptor runs. The destructor reads it only after
      // joining the acceptor.
      std::lock_guard lock(mutex);
      ++connections;
      // Each connection gets its own thread, which owns the socket moved into it.
      workers.emplace_back([this, c = std::move(connection)]() mutable { Serve(std::move(c)); });
    }
  }
};

// Every request gets a copy of the same reply.
Server::Server(Reply reply) : Server(Responder([reply](const Request&) { return reply; })) {}

// Each constructor's WSAStartup is matched by the WSACleanup in the destructor.
Server::Server(Responder responder) : state_(std::make_shared<State>()) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  state_->responder = std::move(responder);
  state_->listener.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // the system picks a free port
  int length = sizeof address;
  // Any failure to create, bind, listen or read back the address prints the Winsock error and
  // aborts the process.
  if (!state_->listener || bind(state_->listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(state_->listener.get(), SOMAXCONN) != 0 ||
      getsockname(state_->listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::fprintf(stderr, "loopback::Server: cannot listen on 127.0.0.1 (error %d)\n", WSAGetLastError());
    std::abort();
  }
  state_->port = ntohs(address.sin_port);
  // The acceptor holds a raw State pointer; the destructor joins it before state_ can be released.
  state_->acceptor = std::thread([s = state_.get()] { s->Accept(); });
}

// Setting stopping and notifying ends the waits in Pause and the polling loops within a slice. The
// acceptor is joined first, so workers no longer changes when it is walked.
Server::~Server() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->changed.notify_all();
  state_->acceptor.join();
  // No worker is added once the acceptor has ended.
  for (std::thread& worker : state_->workers) worker.join();
  // The listener closes only after every thread that used it has ended.
  state_->listener.reset();
  WSACleanup();
}

uint16_t Server::port() const { return state_->port; }

std::string Server::Url(std::string_view path) const { return "http://" + HostAndPort() + std::string(path); }

std::string Server::HostAndPort() const { return "127.0.0.1:" + std::to_string(state_->port); }

// Only later requests see the change, because Serve copies the responder under the lock.
void Server::SetReply(Reply reply) {
  std::lock_guard lock(state_->mutex);
  state_->responder = [reply](const Request&) { return reply; };
}

std::vector<Request> Server::Requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

size_t Server::RequestCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests.size();
}

size_t Server::ConnectionCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->connections;
}

// True if at least count requests were recorded before the timeout.
bool Server::WaitForRequests(size_t count, int timeoutMs) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return state_->requests.size() >= count; });
}

// Binding to port 0 makes the system choose a free port, read back with getsockname. The result is
// 0 if that fails.
uint16_t Server::PortWithNoListener() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  uint16_t port = 0;
  {
    ScopedSocket probe(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (probe && bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port = ntohs(address.sin_port);
    }
  }  // closed: nothing listens there now
  WSACleanup();
  return port;
}

}  // namespace loopback
