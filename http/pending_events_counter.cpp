#include "http/pending_events_counter.h"

#include "app/shell.h"

namespace {
int calls = 0;
int reads = 0;
}

void ProcessPendingEvents() { ++calls; }
// No window here: the shell's answer while the event loop has not run.
bool LastWindowClosed() {
  ++reads;
  return false;
}
int PendingEventsCalls() { return calls; }
int ReadsCounted() { return reads; }
void ResetPendingEventsCalls() { calls = reads = 0; }
