/*
 * Serves answers over HTTP/1.1 with Boost.Beast: one accept loop hands each new connection to the
 * next worker in turn, and that worker's single-threaded io_context and own lexicon serve the
 * connection's Session for its whole life. A Session reads a head through RequestParser, which
 * enforces the size limits and keeps only method and target, then takes a prebuilt WireAnswer from
 * State::AnswerFor, from the shared PageCache or newly built, and writes it. It then reads the
 * next request or shuts down sending and drains. The constructor binds the listener and opens the
 * lexicons; Run starts the worker threads and runs the accept loop on the caller's thread until
 * StopAll stops every loop.
 */
#include "service/http_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>

#include <array>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "service/answer.h"
#include "service/page_cache.h"

namespace service {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// Reads a request's head with the limits above and keeps only what the answer needs; a body is
// read and dropped.
class RequestParser final : public http::basic_parser<true> {
 public:
  RequestParser() {
    // Beast fails the read with header_limit or body_limit when these are passed; OnRead maps
    // those to 431 and 413.
    header_limit(static_cast<std::uint32_t>(kMaxHeadBytes));
    body_limit(kMaxBodyBytes);
  }
  http::verb method = http::verb::unknown;
  std::string target;
  int refusal = 0;  // the status to answer when the head broke a limit

 private:
  void on_request_impl(http::verb verb, beast::string_view, beast::string_view requestTarget, int,
                       beast::error_code& ec) override {
    // Checked before the target is copied, so an overlong target is never stored; raising
    // header_limit stops parsing, and OnRead answers the recorded 414.
    if (requestTarget.size() > kMaxTargetBytes) {
      refusal = 414;
      ec = http::error::header_limit;
      return;
    }
    method = verb;
    target.assign(requestTarget.data(), requestTarget.size());
  }
  void on_response_impl(int, beast::string_view, int, beast::error_code&) override {}
  void on_field_impl(http::field, beast::string_view name, beast::string_view value, beast::error_code& ec) override {
    // The 4 counts ": " and the CRLF, so the limit applies to the whole field line: a 4-byte name
    // with a 10-byte value measures 18.
    if (++fields_ > kMaxFields || name.size() + value.size() + 4 > kMaxFieldLineBytes) {
      refusal = 431;
      ec = http::error::header_limit;
    }
  }
  void on_header_impl(beast::error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>&, beast::error_code&) override {}
  // Returning the full size marks the body bytes as consumed; they are dropped.
  std::size_t on_body_impl(beast::string_view body, beast::error_code&) override { return body.size(); }
  void on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view body, beast::error_code&) override {
    return body.size();
  }
  void on_finish_impl(beast::error_code&) override {}

  int fields_ = 0;
};

// Both heads are built once, so one cached answer serves keep-alive and closing connections alike;
// Content-Length is the body size even when a HEAD request omits the body.
std::shared_ptr<const WireAnswer> ToWire(const Answer& answer) {
  auto wire = std::make_shared<WireAnswer>();
  std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + ReasonPhrase(answer.status) +
                     "\r\nContent-Type: " + answer.contentType + "\r\nContent-Length: " +
                     std::to_string(answer.body.size()) + "\r\n";
  if (!answer.location.empty()) head += "Location: " + answer.location + "\r\n";
  // Lists the methods that OnRead accepts.
  if (answer.status == 405) head += "Allow: GET, HEAD, POST\r\n";
  wire->keepAliveHead = head + "\r\n";
  wire->closeHead = head + "Connection: close\r\n\r\n";
  wire->body = answer.body;
  return wire;
}

}  // namespace

struct Worker {
  std::unique_ptr<Lexicon> lexicon;  // declared first: outlives the loop and the sessions it holds
  net::io_context loop{1};
  std::thread thread;
};

struct Server::State {
  ServerOptions options;
  std::function<std::unique_ptr<Lexicon>()> openLexicon;
  PageCache cache;
  std::atomic<size_t> connections{0};  // before the workers: their sessions count down on destruction
  std::vector<std::unique_ptr<Worker>> workers;
  net::io_context acceptLoop{1};
  tcp::acceptor acceptor{acceptLoop};
  std::optional<net::signal_set> signals;
  // Used only inside Accept, which runs on the accept loop's thread.
  size_t nextWorker = 0;

  explicit State(const ServerOptions& o) : options(o), cache(o.cacheBytes) {}
  void Accept();
  void StopAll();
  std::shared_ptr<const WireAnswer> AnswerFor(Worker& worker, const RequestParser& request);
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, Server::State& server, Worker& worker)
      : stream_(std::move(socket)), server_(server), worker_(worker) {}
  // Matches the increment in Accept for each connection given a Session.
  ~Session() { --server_.connections; }

  void ReadRequest() {
    // A fresh parser for each request, since a Beast parser handles one message; buffer_ is kept,
    // so bytes read past the previous request are parsed next.
    parser_.emplace();
    // The timer covers the whole read, head and body; on expiry the read fails with a timeout and
    // the connection closes without an answer.
    stream_.expires_after(server_.options.requestTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

 private:
  void OnRead(beast::error_code ec) {
    if (ec) {
      // A refused head gets its status; a time-out, a closed or a garbled connection is just closed.
      int status = parser_->refusal;
      // The parser's own refusal comes first, because its 414 and 431 also arrive as header_limit.
      if (!status && ec == http::error::header_limit) status = 431;
      if (!status && ec == http::error::body_limit) status = 413;
      // Other errors in Beast's HTTP category are answered 400, except end_of_stream (closed
      // between requests) and partial_message (closed mid-request); errors of other categories,
      // such as timeouts, get no answer.
      if (!status && ec.category() == http::make_error_code(http::error::bad_target).category() &&
          ec != http::error::end_of_stream && ec != http::error::partial_message)
        status = 400;
      if (status) Write(ToWire(StatusPage(status)), false, true);
      return;
    }
    const bool head = parser_->method == http::verb::head;
    const bool allowed = head || parser_->method == http::verb::get || parser_->method == http::verb::post;
    // HEAD shares GET's answer and cache entry; only the body is left out when writing.
    const auto answer = allowed ? server_.AnswerFor(worker_, *parser_) : ToWire(StatusPage(405));
    Write(answer, head, !parser_->keep_alive());
  }

  void Write(std::shared_ptr<const WireAnswer> answer, bool headOnly, bool close) {
    // Keeping the shared answer in the session holds its strings alive until the write completes,
    // even if the cache drops it meanwhile.
    answer_ = std::move(answer);
    const std::string& head = close ? answer_->closeHead : answer_->keepAliveHead;
    const std::array<net::const_buffer, 2> buffers{net::buffer(head),
                                                   headOnly ? net::const_buffer() : net::buffer(answer_->body)};
    stream_.expires_after(server_.options.writeTimeout);
    net::async_write(stream_, buffers, [self = shared_from_this(), close](beast::error_code ec, std::size_t) {
      if (ec) return;
      if (close) {
        beast::error_code ignored;
        self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Drain ends when the client closes or this timer expires; the last shared_ptr then goes
        // and the socket closes.
        self->stream_.expires_after(kLinger);
        self->Drain();
        return;
      }
      self->ReadRequest();
    });
  }

  // After the answer, what the client still sends is read and dropped until it closes (or for a
  // moment at most): closing with unread bytes would reset the connection, and the client could lose
  // the answer (a 431 after a head that was too long).
  void Drain() {
    // The bytes are never read, so every session on a worker thread can share one buffer.
    static thread_local char discarded[4096];
    stream_.async_read_some(net::buffer(discarded), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (!ec) self->Drain();
    });
  }
  static constexpr std::chrono::milliseconds kLinger{1000};

  beast::tcp_stream stream_;
  Server::State& server_;
  Worker& worker_;
  beast::flat_buffer buffer_{kMaxHeadBytes + kMaxBodyBytes};
  std::optional<RequestParser> parser_;
  std::shared_ptr<const WireAnswer> answer_;
};

}  // namespace

std::shared_ptr<const WireAnswer> Server::State::AnswerFor(Worker& worker, const RequestParser& request) {
  // Keyed by the raw target only, so a POST gets the same cached answer as a GET of that target.
  if (auto cached = cache.Find(request.target)) return cached;
  try {
    const Answer answer = AnswerForTarget(request.target, *worker.lexicon);
    auto wire = ToWire(answer);
    // An answer that is not cacheable, and the 503 below, are never stored, so the next request
    // builds them again.
    if (answer.cacheable) cache.Insert(request.target, wire);
    return wire;
  } catch (const std::exception&) {
    // The lexicon failed (its file went away, the disk failed): say so, cache nothing.
    return ToWire(StatusPage(503));
  }
}

void Server::State::Accept() {
  // Round robin: with three workers, connections go to 0, 1, 2, 0 and so on.
  Worker& worker = *workers[nextWorker];
  nextWorker = (nextWorker + 1) % workers.size();
  acceptor.async_accept(worker.loop, [this, &worker](beast::error_code ec, tcp::socket socket) {
    // After StopAll closes the acceptor, the handler returns without re-arming, which ends the
    // accept chain.
    if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
    if (!ec) {
      // Counts first, then checks: with a maximum of 100, the 101st connection raises the count to
      // 101, undoes it and is closed.
      if (++connections > options.maxConnections) {
        --connections;
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        // The session belongs to its worker's loop: start it there.
        net::post(worker.loop, [this, &worker, s = std::move(socket)]() mutable {
          std::make_shared<Session>(std::move(s), *this, worker)->ReadRequest();
        });
      }
    }
    // Re-armed after other accept errors as well, so one failed accept does not stop the server.
    Accept();
  });
}

void Server::State::StopAll() {
  // Posted to the accept loop, so the acceptor and signal set are touched only on their own
  // thread; Stop can therefore be called from any thread. Stopping a worker loop abandons its
  // sessions, which are destroyed with its io_context.
  net::post(acceptLoop, [this] {
    beast::error_code ignored;
    acceptor.close(ignored);
    if (signals) signals->cancel(ignored);
    for (auto& worker : workers) worker->loop.stop();
    acceptLoop.stop();
  });
}

Server::Server(const ServerOptions& options, std::function<std::unique_ptr<Lexicon>()> openLexicon)
    : state_(std::make_unique<State>(options)) {
  state_->openLexicon = std::move(openLexicon);
  // Any failure of make_address, open, bind or listen throws out of the constructor.
  const tcp::endpoint endpoint(net::ip::make_address(options.host), options.port);
  state_->acceptor.open(endpoint.protocol());
  // Lets a restarted server bind the port while old connections are still in TIME_WAIT.
  state_->acceptor.set_option(net::socket_base::reuse_address(true));
  state_->acceptor.bind(endpoint);
  state_->acceptor.listen(net::socket_base::max_listen_connections);
  // hardware_concurrency may return 0, hence the minimum of one thread.
  const int threads = options.threads > 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  for (int i = 0; i < threads; ++i) {
    auto worker = std::make_unique<Worker>();
    // One lexicon per worker, since answers take the lexicon by non-const reference and each is
    // used from one thread only.
    worker->lexicon = state_->openLexicon();
    state_->workers.push_back(std::move(worker));
  }
}

Server::~Server() {
  Stop();
  for (auto& worker : state_->workers)
    if (worker->thread.joinable()) worker->thread.join();
}

// Reports the bound port, which is useful when the options asked for port 0.
std::uint16_t Server::port() const { return state_->acceptor.local_endpoint().port(); }

void Server::Run(bool stopOnSignals) {
  State& state = *state_;
  if (stopOnSignals) {
    state.signals.emplace(state.acceptLoop, SIGTERM, SIGINT);
    state.signals->async_wait([&state](beast::error_code ec, int) {
      if (!ec) state.StopAll();
    });
  }
  for (auto& worker : state.workers) {
    Worker* w = worker.get();
    w->thread = std::thread([w] {
      // The work guard keeps run from returning while the worker has no sessions, so only stop()
      // ends it.
      auto guard = net::make_work_guard(w->loop);
      w->loop.run();
    });
  }
  state.Accept();
  state.acceptLoop.run();
  // Reached only after the posted StopAll handler stops the accept loop, having stopped the worker
  // loops first.
  for (auto& worker : state.workers) worker->thread.join();
}

void Server::Stop() { state_->StopAll(); }

}  // namespace service
