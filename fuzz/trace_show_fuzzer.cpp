// `zarncm trace show`: the listing of a trace file and its JSON summary
// (tools/zarncm/trace_show.cpp).  The input is a trace file.  A file the
// reader refuses is refused with the reader's reason; of one it reads the
// listing begins with its header, counts, threads and column heads and
// lists every line not read, and the summary is JSON that parses back to the
// trace's own counts.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "fuzz_file.h"
#include "json.h"
#include "trace_command.h"
#include "vendor_trace.h"

namespace {

void Expect(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "trace show: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::InputFile file;
    const std::string& path = file.Write(data, size);
    vtrace::Trace trace;
    std::string error;
    bool read = vtrace::ReadTrace(path, trace, error);

    std::vector<std::string> lines;
    try {
        lines = zarncm::TraceListing(path);
    } catch (const zarncm::Failure& failure) {
        Expect(!read && failure.what() == path + ": " + error, "a trace refused other than the reader refuses it");
        return 0;
    }
    Expect(read, "a trace listed that the reader refuses");
    Expect(lines.size() >= 5, "a listing without its head");
    Expect(lines[0].rfind("Trace " + path + ": format version ", 0) == 0, "a listing that does not begin with its trace");
    Expect(lines[1].rfind("Target SDK ", 0) == 0, "a listing without its target");
    size_t notRead = 0;
    for (const std::string& line : lines) notRead += line.rfind("Not read: ", 0) == 0;
    Expect(notRead == trace.problems.size() + (trace.problemsDropped ? 1 : 0), "lines not read that the listing leaves out");

    JsonValue summary;
    std::string parseError;
    Expect(ParseJson(zarncm::TraceSummaryJson(path), summary, parseError), "a summary that is not JSON");
    uint64_t calls = 0, events = 0, counted = 0;
    for (const vtrace::Entry& entry : trace.entries) {
        calls += entry.kind == vtrace::Entry::kCall;
        events += entry.kind == vtrace::Entry::kEvent;
    }
    for (const auto& function : summary["calls"].members) {
        unsigned long long n = 0;
        Expect(function.second.Unsigned(calls, n), "a count of calls beyond the calls");
        counted += n;
    }
    unsigned long long n = 0;
    Expect(counted == calls, "calls counted other than the trace holds");
    Expect(summary["events"].Unsigned(~0ULL, n) && n == events, "events counted other than the trace holds");
    Expect(summary["files"].Unsigned(~0ULL, n) && n == trace.headers.size(), "files counted other than the trace holds");
    Expect(summary["problems"].size() == trace.problems.size(), "problems other than the reader's");
    Expect(summary["more_problems"].Unsigned(~0ULL, n) && n == trace.problemsDropped, "problems counted other than the reader's");
    long long version = 0;
    Expect(summary["version"].Integer(1, vtrace::kFormatVersion, version) && version == trace.Header()->version,
           "a version other than the header's");
    return 0;
}
