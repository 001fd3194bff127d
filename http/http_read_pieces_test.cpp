// Counts the reads of the response through stand-ins for the shell: HttpAccess asks whether the last
// window is closed before every read, and lets events run before the first.
#include <gtest/gtest.h>

#include "http/http_access.h"
#include "http/http_access_test_support.h"
#include "http/pending_events_counter.h"
#include "testsupport/loopback_server.h"

namespace {

TEST(HttpReadPiecesTest, ReadsAtMost512BytesAtATimeAndEndsWithAnEmptyRead) {
  struct Case {
    size_t size;
    int reads;  // full pieces of 512 bytes, the rest, then the empty read that ends the loop
  };
  for (const Case c : {Case{1300, 4}, Case{1024, 3}, Case{1, 2}, Case{0, 1}}) {
    SCOPED_TRACE(c.size);
    const std::string body = http_test::NumberedBytes(c.size);
    loopback::Server server(loopback::Reply::WithBody(body));
    ResetPendingEventsCalls();
    EXPECT_EQ(HttpAccess(Text(server.Url("/big"))).str(), body);
    // The body arrives in one write: each read takes all of 512 bytes it can, and an empty read ends.
    EXPECT_EQ(ReadsCounted(), c.reads);
    EXPECT_GE(PendingEventsCalls(), 1);
    EXPECT_LE(PendingEventsCalls(), c.reads);
  }
}

}  // namespace
