// The service over real sockets: requests as the tool and browsers send them, limits, time-outs,
// idle connections, and the program's start and SIGTERM.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service/http_server.h"
#include "service/service_test_lexicon.h"

namespace service {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A blocking loopback client socket.
class Client {
 public:
  explicit Client(std::uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { close(fd_); }
  // Copying is deleted because each Client closes fd_ in its destructor; a copy would close the
  // same descriptor twice.
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }
  // Loops because send may take fewer bytes than offered; MSG_NOSIGNAL turns a write to a closed
  // peer into an error instead of a SIGPIPE that would end the test program.
  bool Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
  // Reads until the peer closes or `deadline` passes; what arrived.
  std::string ReadUntilClosed(std::chrono::milliseconds deadline = 10s) {
    // What an earlier ReadAnswer received past its answer comes first.
    std::string bytes = std::move(pending_);
    // A moved-from string is valid but unspecified, so clearing it makes sure the next ReadAnswer
    // starts empty.
    pending_.clear();
    closedInTime_ = false;
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      // Each poll waits only for what is left of the deadline; a poll time-out ends the loop with
      // closedInTime_ still false.
      if (poll(&p, 1, left > 0 ? left : 0) <= 0) break;
      char buffer[65536];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closedInTime_ = true;
        break;
      }
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }
  // Reads one whole answer (head and Content-Length body); empty on time-out or close.
  std::string ReadAnswer(std::chrono::milliseconds deadline = 10s) {
    const auto end = Clock::now() + deadline;
    while (Clock::now() < end) {
      // Buffered bytes are parsed before reading more, so a pipelined answer pulled in by an
      // earlier recv comes back without waiting. A head ending at index 100 with a length of 2
      // needs 100 + 4 + 2 = 106 bytes.
      const size_t headEnd = pending_.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        const size_t at = pending_.find("Content-Length: ");
        // at + 16 skips the 16 characters of "Content-Length: ". An answer whose length promises
        // bytes that never come, like a HEAD answer, never completes here.
        const size_t length = at < headEnd ? std::stoul(pending_.substr(at + 16)) : 0;
        if (pending_.size() >= headEnd + 4 + length) {
          std::string answer = pending_.substr(0, headEnd + 4 + length);
          pending_.erase(0, answer.size());
          return answer;
        }
      }
      pollfd p{fd_, POLLIN, 0};
      // 50 ms slices let the loop re-check the deadline.
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[65536];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return {};
      pending_.append(buffer, static_cast<size_t>(n));
    }
    return {};
  }
  bool closedInTime() const { return closedInTime_; }

 private:
  int fd_;
  bool connected_ = false;
  bool closedInTime_ = false;
  std::string pending_;
};

std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }
std::string Body(const std::string& answer) {
  const size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : answer.substr(at + 4);
}

// A server on a free loopback port over the small lexicon, run on a thread of its own.
class ServerFixture {
 public:
  // Port 0 lets the system pick a free port, which port() then reports; threads becomes 2 only
  // when the caller left it at zero.
  explicit ServerFixture(ServerOptions options = {}) {
    options.host = "127.0.0.1";
    options.port = 0;
    if (!options.threads) options.threads = 2;
    server_ = std::make_unique<Server>(options, [] { return std::make_unique<Lexicon>(testing::SmallDatabase()); });
    thread_ = std::thread([this] { server_->Run(); });
  }
  ~ServerFixture() {
    // Stop before join, so that Run returns and join does not wait forever.
    server_->Stop();
    thread_.join();
  }
  std::uint16_t port() const { return server_->port(); }
  Server& server() { return *server_; }
  std::thread& thread() { return thread_; }

 private:
  std::unique_ptr<Server> server_;
  std::thread thread_;
};

constexpr const char* kPhone = "\xCA\xD6\xBB\xFA";  // 手机 in code page 936

TEST(ServiceServer, ToolAndBrowserRequestsOnOneConnection) {
  ServerFixture fixture;
  Client client(fixture.port());
  ASSERT_TRUE(client.connected());
  // As the tool sends it (raw bytes, POST without a body), as a browser does (percent-encoded GET),
  // and a HEAD, pipelined on one kept-alive connection.
  ASSERT_TRUE(client.Send(std::string("POST /word/") + kPhone +
                          ".html HTTP/1.1\r\nHost: x\r\nUser-Agent: Quorvane\r\nContent-Length: 0\r\n\r\n"
                          "GET /word/%CA%D6%BB%FA.html HTTP/1.1\r\nHost: x\r\n\r\n"
                          "HEAD /word/%CA%D6%BB%FA.html HTTP/1.1\r\nHost: x\r\n\r\n"));
  // Only the POST and GET answers are read this way; the HEAD answer stays queued, as ReadAnswer
  // would wait for its advertised body.
  const std::string tool = client.ReadAnswer(), browser = client.ReadAnswer();
  EXPECT_EQ(StatusLine(tool), "HTTP/1.1 200 OK");
  EXPECT_NE(tool.find("Content-Type: text/html; charset=gbk\r\n"), std::string::npos);
  // 4789 is the figure the small fixture gives this word, so the raw-byte POST reached the
  // lexicon.
  EXPECT_NE(Body(tool).find("4789"), std::string::npos);
  EXPECT_EQ(Body(tool), Body(browser));
  // Connection: close makes the server close after this answer, so the read below ends on the
  // close, not its deadline.
  ASSERT_TRUE(client.Send("GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  // The HEAD answer has the same head and no body, so the health answer follows it directly.
  const std::string rest = client.ReadUntilClosed();
  EXPECT_EQ(rest.find("HTTP/1.1 200 OK"), 0u);
  // The HEAD head advertises the same length as the GET body while sending none.
  EXPECT_NE(rest.find("Content-Length: " + std::to_string(Body(tool).size())), std::string::npos);
  EXPECT_NE(rest.find("\r\n\r\nHTTP/1.1 200 OK"), std::string::npos);
  EXPECT_EQ(rest.substr(rest.size() - 4), "\r\nok");
  EXPECT_TRUE(client.closedInTime());
}

TEST(ServiceServer, RefusesWhatBreaksItsLimits) {
  ServerFixture fixture;
  std::string flood = "GET /word/a.html HTTP/1.1\r\n";
  for (int i = 0; i < 150; ++i) flood += "X-Flood-" + std::to_string(i) + ": 1\r\n";
  struct Case {
    const char* name;
    std::string request;
    const char* status;
  };
  // Each case uses a fresh connection, and only the status line is compared.
  const Case cases[] = {
      {"too many header lines", flood + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
      {"a header line too long", "GET / HTTP/1.1\r\nX-Long: " + std::string(9000, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large"},
      {"a head too long", "GET / HTTP/1.1\r\n" + [] {
         std::string lines;
         // Five lines of 4000 bytes, so the head passes 20,000 bytes in all.
         for (int i = 0; i < 5; ++i) lines += "X-" + std::to_string(i) + ": " + std::string(4000, 'b') + "\r\n";
         return lines;
       }() + "\r\n", "HTTP/1.1 431 Request Header Fields Too Large"},
      {"a request line too long", "GET /word/" + std::string(5000, 'a') + ".html HTTP/1.1\r\n\r\n",
       "HTTP/1.1 414 URI Too Long"},
      {"a body too large", "POST /word/a.html HTTP/1.1\r\nContent-Length: 100000\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large"},
      {"not HTTP", "HELLO\r\n\r\n", "HTTP/1.1 400 Bad Request"},
      {"another method", "DELETE /word/a.html HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
      {"another path", "GET /etc/passwd HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(fixture.port());
    ASSERT_TRUE(client.connected());
    client.Send(c.request);
    const std::string answer = client.ReadAnswer();
    EXPECT_EQ(StatusLine(answer), c.status);
  }
  // A refused head closes the connection.
  Client client(fixture.port());
  // The same flood as the first case; reading to the close shows the server drops the connection
  // after refusing it.
  client.Send(flood + "\r\n");
  client.ReadUntilClosed();
  EXPECT_TRUE(client.closedInTime());
}

TEST(ServiceServer, HalfSentRequestIsClosedAfterTheTimeOut) {
  ServerOptions options;
  // 300 ms is far below ReadUntilClosed's 10 s default, so closedInTime() tells the server's close
  // from the test's own deadline.
  options.requestTimeout = 300ms;
  ServerFixture fixture(options);
  Client quiet(fixture.port()), idle(fixture.port());
  quiet.Send("GET /word/a.html HTTP/1.1\r\nHost:");
  // Both the half-sent request and a connection that never sends are closed, with no answer.
  EXPECT_EQ(quiet.ReadUntilClosed(), "");
  EXPECT_TRUE(quiet.closedInTime());
  EXPECT_EQ(idle.ReadUntilClosed(), "");
  EXPECT_TRUE(idle.closedInTime());
  // The server still answers.
  Client client(fixture.port());
  client.Send("GET /healthz HTTP/1.1\r\n\r\n");
  EXPECT_EQ(Body(client.ReadAnswer()), "ok");
}

TEST(ServiceServer, IdleConnectionsHoldNoWorker) {
  ServerOptions options;
  options.threads = 2;
  options.requestTimeout = 60s;  // longer than the test: only an answer given while they hang passes
  ServerFixture fixture(options);
  std::vector<std::unique_ptr<Client>> hanging;
  // 64 connections stuck inside a header name, against 2 workers: if a waiting connection held a
  // worker, the request below would get no answer within 5 s.
  for (int i = 0; i < 64; ++i) {
    hanging.push_back(std::make_unique<Client>(fixture.port()));
    ASSERT_TRUE(hanging.back()->connected());
    hanging.back()->Send("POST /word/a.html HTTP/1.1\r\nHost: x\r\nContent-Len");
  }
  Client client(fixture.port());
  client.Send(std::string("POST /word/") + kPhone + ".html HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
  const std::string answer = client.ReadAnswer(5s);
  EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
  // A zero deadline returns at once, so checking all 64 does not stretch the test.
  for (auto& c : hanging) EXPECT_EQ(c->ReadUntilClosed(0ms), "");
}

TEST(ServiceServer, ConnectionsPastTheCapAreClosed) {
  ServerOptions options;
  // a and b are both answered first, so both count as open when c connects.
  options.maxConnections = 2;
  ServerFixture fixture(options);
  Client a(fixture.port()), b(fixture.port());
  a.Send("GET /healthz HTTP/1.1\r\n\r\n");
  b.Send("GET /healthz HTTP/1.1\r\n\r\n");
  ASSERT_EQ(Body(a.ReadAnswer()), "ok");
  ASSERT_EQ(Body(b.ReadAnswer()), "ok");
  Client c(fixture.port());
  EXPECT_EQ(c.ReadUntilClosed(), "");
  EXPECT_TRUE(c.closedInTime());
}

// The program itself: first start imports (plain progress lines, its output not a terminal), it says
// where it listens, and SIGTERM ends it with exit code 0 while a connection is open.
TEST(ServiceProgram, ImportsServesAndEndsOnSigterm) {
  const char* program = std::getenv("QV_SERVICE_PROGRAM");
  ASSERT_TRUE(program) << "QV_SERVICE_PROGRAM names the built quorvane-service";
  const std::string db = testing::TemporaryFolder("program") + "/keywords.sqlite";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  // In the child, stdout goes to the pipe, so the program sees no terminal; _exit(127) ends a
  // child whose exec failed before it runs the test's code.
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execl(program, program, "--port", "0", "--db", db.c_str(), "--lexicon-dir", testing::SmallLexiconDir().c_str(),
          "--threads", "2", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Closing the parent's write end lets read give 0 once the child exits, instead of blocking on a
  // child that died early.
  close(out[1]);
  std::string printed;
  std::uint16_t port = 0;
  const auto end = Clock::now() + 30s;
  while (!port && Clock::now() < end) {
    char buffer[4096];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    printed.append(buffer, static_cast<size_t>(n));
    // The searched text is 30 characters, so at + 30 is the port's first digit; waiting for
    // "/word/" after it makes sure all digits arrived, and stoi stops at the first non-digit.
    const size_t at = printed.find("listening on http://127.0.0.1:");
    if (at != std::string::npos && printed.find("/word/", at) != std::string::npos)
      port = static_cast<std::uint16_t>(std::stoi(printed.substr(at + 30)));
  }
  ASSERT_NE(port, 0) << printed;
  EXPECT_NE(printed.find("importing the lexicon: 100%"), std::string::npos) << printed;
  // 13 matches the fixture's 15 dictionary lines less the repeated word and the line whose figure
  // is not a number.
  EXPECT_NE(printed.find("13 words"), std::string::npos) << printed;

  // Held open through SIGTERM, so ending the program must not wait on an idle connection.
  Client open(port);
  Client client(port);
  client.Send(std::string("POST /word/") + kPhone + ".html HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
  EXPECT_NE(client.ReadAnswer().find("4789"), std::string::npos);

  kill(pid, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  for (const auto stop = Clock::now() + 10s; !ended && Clock::now() < stop; std::this_thread::sleep_for(10ms))
    ended = waitpid(pid, &status, WNOHANG);
  // A child still running after 10 s is killed and reaped so no process outlives the test; the
  // assertion below then fails.
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(out[0]);
  ASSERT_EQ(ended, pid) << "SIGTERM did not end the service";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace service
