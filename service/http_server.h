// The keyword service's HTTP/1.1 server: one event loop per worker thread (a fixed number), each
// with its own lexicon connection; one acceptor hands connections to the loops in turn. An idle or
// half-sent connection holds no thread, only its few kilobytes, until its time-out closes it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "service/lexicon.h"

namespace service {

struct ServerOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 18936;  // 0: any free port (see Server::port())
  int threads = 0;             // 0: one per processor
  // The whole of a request (head and small body) must arrive within this, counted from the moment the
  // server waits for it: a connection that sends half a request, or sits idle between requests, is
  // closed then.
  std::chrono::milliseconds requestTimeout{5000};
  std::chrono::milliseconds writeTimeout{10000};
  size_t maxConnections = 10000;  // further connections are closed at once
  size_t cacheBytes = size_t{64} << 20;
};

// Limits of a request's head; past them the answer is 414 or 431 and the connection closes.
constexpr size_t kMaxTargetBytes = 4096;
constexpr size_t kMaxFieldLineBytes = 8192;
constexpr size_t kMaxHeadBytes = 16384;
constexpr int kMaxFields = 100;
constexpr size_t kMaxBodyBytes = 65536;

class Server {
 public:
  // Binds the listening socket and opens one lexicon per worker thread with `openLexicon`. Throws when the address cannot be bound or a lexicon cannot be opened.
  Server(const ServerOptions& options, std::function<std::unique_ptr<Lexicon>()> openLexicon);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  std::uint16_t port() const;
  // Serves until Stop(), or SIGTERM/SIGINT when `stopOnSignals`.
  void Run(bool stopOnSignals = false);
  // Stops accepting, closes every connection and lets Run() return; callable from any thread.
  void Stop();

  struct State;  // the loops, the acceptor and the cache; defined with the server

 private:
  std::unique_ptr<State> state_;
};

}  // namespace service
