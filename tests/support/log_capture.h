// The adapter's log lines as this test process received them from the
// debugger output.
#pragma once

#include <string>
#include <vector>

#include "hostkit.h"

struct LogLine {
    bool wide = false;         // "[ZarnWiMaxForMTK]" prefix (wide writer)
    bool parsed = false;       // the prefix had the expected shape
    unsigned level = 0;
    unsigned lastError = 0;
    unsigned thread = 0;
    std::string text;          // the message after the prefix
    std::string raw;           // the whole line
};

LogLine ParseLogLine(const std::string& raw);

// The process-wide reader, started by the test program's main.
hostkit::DebugOutputReader& DebugOutput();

// Lines received since the last call (after waiting for all written ones).
std::vector<LogLine> TakeLog();
// Only the messages.
std::vector<std::string> Messages(const std::vector<LogLine>& lines);

// The messages of an export's enter and leave lines, and of the result
// translation's line for a vendor result.
std::string Enter(const std::string& tag);
std::string Leave(const std::string& tag);
std::string Returned(int vendorResult);
