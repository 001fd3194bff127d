// Shutdown and lifetime events that only the end-to-end tests observe: with test hooks built in and
// QUORVANE_TRACE naming a file, each event is appended to it as one line. Otherwise nothing happens.
#pragma once

#include <string_view>

void TestTrace(std::string_view event);
// The same for a trace file named by another environment variable (a subsystem's own trace).
void TestTraceTo(const char* variable, std::string_view event);
// The timing trace, in the file QUORVANE_TIMING names: the event followed by " @" and the performance
// counter, so that a benchmark can time the steps of the program from outside (the counter is the
// same for every process of the machine).
void TestTraceTime(std::string_view event);
// The same line, held in memory and written with the next TestTraceTime line, so that tracing the
// steps of the start-up costs no file writes while they run.
void TestTraceTimeLater(std::string_view event);
// As TestTraceTimeLater, for an event whose performance counter was read earlier.
void TestTraceTimeLater(std::string_view event, long long counter);
