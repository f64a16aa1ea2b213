// zarncm trace: a vendor trace listed for people, or replayed by the
// simulated modem under any other command.
#pragma once

#include "commands.h"

namespace zarncm {

extern const char* const kTraceUsage;
extern const char* const kTraceSummary;
extern const char* const kTraceHelp;
void RunTrace(Context& context);

// The listing of a trace file, line by line; throws a Failure when the file
// cannot be read as a trace.
std::vector<std::string> TraceListing(const std::string& path);
// The same trace as one JSON text: its header, counts and problems.
std::string TraceSummaryJson(const std::string& path);

}  // namespace zarncm
