// Stand-ins for the shell's ProcessPendingEvents and LastWindowClosed for tests that count the reads of
// the response: HttpAccess asks LastWindowClosed once before every read, and lets events run before
// the first read and then at most once a millisecond.
#pragma once

int PendingEventsCalls();
int ReadsCounted();
void ResetPendingEventsCalls();
