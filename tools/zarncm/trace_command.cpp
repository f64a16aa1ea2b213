/*
 * Dispatches on the first argument: show prints a trace file's listing or JSON summary, and replay
 * runs another command while the vendor library beside the adapter answers from the trace. A
 * replay depends on its order: open the library and bind its two functions, start the trace, run
 * the command, tear down the host, print the problems, and call replay once more with null. Wrong
 * use and failed preparation leave as a Failure carrying the exit code.
 */
#include "trace_command.h"

#include "console.h"
#include "format.h"
#include "hostkit.h"

namespace zarncm {

const char* const kTraceUsage = "trace show FILE | trace replay FILE COMMAND [ARGUMENTS]";
const char* const kTraceSummary = "list a vendor trace, or run a command against it";
const char* const kTraceHelp =
    "trace show FILE lists a trace that the recording vendor SDK wrote: each call with its\n"
    "arguments, the records it read and wrote (decoded where the vendor header knows them),\n"
    "its result, thread and time, and each event.  With --json: its header and counts.\n"
    "\n"
    "trace replay FILE COMMAND [ARGUMENTS] runs COMMAND (any other zarncm command) while the\n"
    "simulated modem beside the adapter answers every call from the trace and fires its\n"
    "events at their recorded times.  What the adapter asked that the trace does not hold is\n"
    "reported as a warning at the end.  See docs/trace.md.";

namespace {

const char kUsage[] = "usage: zarncm trace show FILE | trace replay FILE COMMAND [ARGUMENTS]";

void RunShow(Context& context) {
    // The count includes the word "show" itself.
    if (context.args.size() != 2) throw Failure(kExitUsage, std::string("show wants one FILE; ") + kUsage);
    if (context.json) {
        Line(TraceSummaryJson(context.args[1]));
        return;
    }
    for (const std::string& line : TraceListing(context.args[1])) Line(line);
}

// The simulated modem's replay functions, bound from the vendor library
// beside the adapter (the same loaded library the adapter uses).
struct Replayer {
    hostkit::Library library;
    int (*replay)(const char*) = nullptr;
    int (*report)(char*, int) = nullptr;

    // Calls report twice: first without a buffer to learn the length, then with room for one more
    // byte, the terminating zero, which is cut off before the text is split at newlines. Empty
    // lines are dropped, so "a\n\nb" gives "a" and "b".
    std::vector<std::string> Problems() {
        std::string text(static_cast<size_t>(report(nullptr, 0)) + 1, '\0');
        report(&text[0], static_cast<int>(text.size()));
        text.resize(text.size() - 1);
        std::vector<std::string> lines;
        for (size_t start = 0, end; start < text.size(); start = end + 1) {
            end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) lines.push_back(text.substr(start, end - start));
        }
        return lines;
    }
};

void RunReplay(Context& context) {
    if (context.args.size() < 3) throw Failure(kExitUsage, std::string("replay wants FILE and COMMAND; ") + kUsage);
    const std::string& file = context.args[1];
    const Command* command = FindCommand(context.args[2]);
    // Unknown names and a trace inside a trace are refused here, before the library is opened.
    if (!command || std::string(command->name) == "trace") {
        throw Failure(kExitUsage, "replay: \"" + context.args[2] + "\" is not a command to replay (zarncm --help lists them)");
    }
    if (!hostkit::FileExists(file)) throw Failure(kExitFailed, "no trace " + file);
    Replayer replayer;
    std::string vendor = hostkit::JoinPath(context.adapter.Directory(), hostkit::kVendorFile);
    if (!replayer.library.Open(vendor)) {
        throw Failure(kExitAdapter, "replay needs the simulated modem beside the adapter (" + vendor + ")");
    }
    replayer.replay = replayer.library.Bind<int (*)(const char*)>("SimReplay");
    replayer.report = replayer.library.Bind<int (*)(char*, int)>("SimReplayReport");
    if (!replayer.replay || !replayer.report) {
        throw Failure(kExitAdapter, vendor + " is not the simulated modem: it cannot replay a trace");
    }
    if (replayer.replay(file.c_str()) != 0) {
        std::vector<std::string> problems = replayer.Problems();
        // The last problem reported becomes the message; the file name stands in when there is
        // none.
        throw Failure(kExitFailed, problems.empty() ? "cannot replay " + file : Displayed(problems.back()));
    }
    // The inner command shares the adapter and host but gets its own arguments: of "replay FILE
    // status x" it sees just "x".
    Context inner{context.adapter, context.host, context.json, context.shell,
                  std::vector<std::string>(context.args.begin() + 3, context.args.end())};
    auto warn = [&replayer] {
        // The replay's problems quote the trace.
        for (const std::string& problem : replayer.Problems()) ErrorLine("zarncm: warning: " + Displayed(problem));
    };
    try {
        command->run(inner);
    } catch (...) {
        // A command that throws goes through the same closing steps as one that returns. Its
        // exception then travels on unchanged, so the caller sees the command's own failure and
        // exit code.
        context.host.TearDown();
        warn();
        replayer.replay(nullptr);
        throw;
    }
    // The calls that end the session belong to the trace too.
    context.host.TearDown();
    warn();
    replayer.replay(nullptr);
}

}  // namespace

void RunTrace(Context& context) {
    const std::string what = context.args.empty() ? "" : context.args[0];
    if (what == "show") return RunShow(context);
    if (what == "replay") return RunReplay(context);
    throw Failure(kExitUsage, (what.empty() ? std::string("missing show or replay; ")
                                            : "unknown \"" + what + "\" (show or replay); ") +
                                  kUsage);
}

}  // namespace zarncm
