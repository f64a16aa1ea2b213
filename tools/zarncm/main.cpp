// zarncm: a connection-manager host for the WiMAX device adapter
// zarnwimaxformtk.  It loads the adapter from a directory, binds every
// export by name and drives the device as a connection manager does: list
// and open it, scan, connect, follow the link, download images, print
// events.  See docs/zarncm.md.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "adapter.h"
#include "commands.h"
#include "console.h"
#include "format.h"
#include "hostkit.h"

#if defined(_WIN32)
#include <windows.h>
// after windows.h
#include <shellapi.h>
#else
#include <stdlib.h>
#include <sys/stat.h>
#endif

using namespace zarncm;

namespace {

// Read and cleared only in the non-Windows branches below.
const char kDebugOutputVariable[] = "ZARN_DEBUG_OUTPUT_FD";

// The command list is built from Commands(), so a command added there shows up here by itself. The
// exit statuses at the end are typed by hand and have to be kept in step with the kExit constants
// and the codes Failure carries.
std::string Usage() {
    std::string text =
        "usage: zarncm [--adapter-dir DIR] [--json] [--log] [--log-mask N] COMMAND [ARGUMENTS]\n"
        "\n"
        "Drives the WiMAX device adapter zarnwimaxformtk as a connection manager does.\n"
        "\n"
        "Commands:\n";
    Table table;
    for (const Command& command : Commands()) table.Add({command.usage, command.summary});
    for (const std::string& line : table.Lines("  ")) text += line + "\n";
    text +=
        "\n"
        "Global options:\n"
        "  --adapter-dir DIR  load the adapter from DIR (default: zarncm's own directory)\n"
        "  --json             machine-readable output: one JSON text (events: one a line)\n"
        "  --log              print the adapter's log lines on stderr as they are written\n"
        "  --log-mask N       set the adapter's log mask with ZarnSetLog (1 detail, 4 error,\n"
        "                     8 trace; the adapter starts with 15)\n"
        "  --help             this text; zarncm COMMAND --help tells about one command\n"
        "\n"
        "Exit status: 0 success, 1 an operation failed, 2 wrong usage, 3 no adapter to load or\n"
        "the adapter lacks an export the command needs.\n";
    return text;
}

// The command line as UTF-8 words.
std::vector<std::string> Arguments(int argc, char** argv) {
    std::vector<std::string> args;
#if defined(_WIN32)
    (void)argc;
    (void)argv;
    // CommandLineToArgvW returns one block that holds the pointers and the words, so a single
    // LocalFree releases it, after the loop has copied each word.
    struct LocalFreer {
        void operator()(wchar_t** words) const { LocalFree(words); }
    };
    int count = 0;
    std::unique_ptr<wchar_t*, LocalFreer> wide(CommandLineToArgvW(GetCommandLineW(), &count));
    // Starts at 1 to leave out the program's name. If the split failed, `wide` is null and the
    // list stays empty, which main answers with "no command given".
    for (int i = 1; wide && i < count; ++i) {
        args.push_back(hostkit::Utf8(reinterpret_cast<const ZarnWChar*>(wide.get()[i])));
    }
#else
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
#endif
    return args;
}

// On Linux the adapter writes its log to the descriptor that
// ZARN_DEBUG_OUTPUT_FD names.  A value inherited from a parent whose
// descriptor did not come along names nothing, or some other file of ours:
// only an open socket, or stdout or stderr, is kept.
void ForgetForeignDebugOutput() {
#if !defined(_WIN32)
    const char* value = std::getenv(kDebugOutputVariable);
    if (!value) return;
    char* end = nullptr;
    long fd = std::strtol(value, &end, 10);
    struct stat info;
    // `*value && !*end` wants a whole number: "" and "7x" both fail. The range is checked before
    // the cast to int, and fstat fails for a descriptor that is not open. With "5" naming a
    // regular file, fstat succeeds but S_ISSOCK does not, so the variable is removed.
    bool usable = *value && !*end && fd >= 0 && fd <= 65535 && fstat(static_cast<int>(fd), &info) == 0 &&
                  (S_ISSOCK(info.st_mode) || fd == 1 || fd == 2);
    if (!usable) unsetenv(kDebugOutputVariable);
#endif
}

bool StartLogReader(hostkit::DebugOutputReader& reader) {
#if !defined(_WIN32)
    // Drops even a value that ForgetForeignDebugOutput kept, so this has to come before Start.
    unsetenv(kDebugOutputVariable);  // zarncm's own reader takes the lines
#endif
    return reader.Start([](const std::string& line) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // The adapter's lines quote the modem's texts and MTKSdkConfig.ini's.
        ErrorLine(Displayed(text));
    });
}

// Base 0 lets the prefix choose the notation: "15", "0xF" and "017" all give 15. Empty text or
// trailing characters are refused, and `mask` is then left as it was.
bool ParseMask(const std::string& text, uint32_t& mask) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (text.empty() || *end || value > 0xFFFFFFFFul) return false;
    mask = static_cast<uint32_t>(value);
    return true;
}

struct Global {
    std::string adapterDir;
    // `haveMask` tells "--log-mask 0" from no option at all, since `mask` is 0 in both cases.
    bool json = false, log = false, help = false, haveMask = false;
    uint32_t mask = 0;
    std::vector<std::string> rest;  // the command and its arguments
};

// Global options may stand anywhere before "--".
bool ParseGlobal(const std::vector<std::string>& args, Global& global, std::string& error) {
    // After "--" words are passed on unread, and the "--" itself is kept for the command's own
    // parser: "scan -- --json" leaves all three words in `rest` and `json` false.
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnd) {
            global.rest.push_back(arg);
            continue;
        }
        std::string value;
        // Takes both "--log-mask=4" and "--log-mask 4". It also returns true when the value is
        // missing, because the option did match; callers therefore have to look at `error` before
        // they use `value`.
        auto takeValue = [&](const char* option) {
            std::string prefix = std::string(option) + "=";
            if (arg.compare(0, prefix.size(), prefix) == 0) {
                value = arg.substr(prefix.size());
                return true;
            }
            if (arg != option) return false;
            if (i + 1 >= args.size()) {
                error = std::string("option ") + option + " needs a value";
                value.clear();
                return true;
            }
            // Stepping `i` keeps the loop from reading the value again as an option or as the
            // command. The next word is taken whatever it looks like, even with leading dashes.
            value = args[++i];
            return true;
        };
        if (arg == "--") {
            optionsEnd = true;
            global.rest.push_back(arg);
        } else if (arg == "--json") {
            global.json = true;
        } else if (arg == "--log") {
            global.log = true;
        } else if (arg == "--help" || arg == "-h") {
            global.help = true;
        } else if (takeValue("--adapter-dir")) {
            if (!error.empty()) return false;
            global.adapterDir = value;
        } else if (takeValue("--log-mask")) {
            if (!error.empty()) return false;
            if (!ParseMask(value, global.mask)) {
                error = "--log-mask wants a number, not \"" + value + "\"";
                return false;
            }
            global.haveMask = true;
        } else {
            // Unknown options are not refused here, as they may belong to the command: "monitor
            // --json --for 3" sets `json` and leaves "monitor --for 3".
            global.rest.push_back(arg);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Elapsed();
    SetUpConsole();
    // Has to run before the adapter is loaded and before StartLogReader.
    ForgetForeignDebugOutput();
    Global global;
    std::string error;
    if (!ParseGlobal(Arguments(argc, argv), global, error)) {
        ErrorLine("zarncm: " + error + " (zarncm --help tells more)");
        return kExitUsage;
    }
    if (global.rest.empty()) {
        if (global.help) {
            std::fputs(Usage().c_str(), stdout);
            return kExitOk;
        }
        ErrorLine("zarncm: no command given (zarncm --help lists them)");
        return kExitUsage;
    }
    const std::string name = global.rest[0];
    // Looked up before anything is loaded, so wrong usage and help are answered without an
    // adapter.
    const Command* command = FindCommand(name);
    if (!command) {
        ErrorLine("zarncm: unknown command \"" + name + "\" (zarncm --help lists them)");
        return kExitUsage;
    }
    if (global.help) {
        Line(CommandHelp(*command));
        return kExitOk;
    }

    // Declared outside the block below and started before Load, so the reader is there for the
    // adapter's whole life, from its first lines to its unloading.
    hostkit::DebugOutputReader reader;
    if (global.log && !StartLogReader(reader)) {
        ErrorLine("zarncm: cannot read the debugger output; going on without --log");
    }
    int code = kExitOk;
    {
        Adapter adapter;
        try {
            adapter.Load(global.adapterDir.empty() ? hostkit::ProgramDirectory() : global.adapterDir);
        } catch (const Failure& failure) {
            ErrorLine(std::string("zarncm: ") + failure.what());
            return failure.exitCode;
        }
        // Only a warning: a command names the exports it needs through Require, and the others can
        // still run.
        if (!adapter.Missing().empty()) {
            ErrorLine("zarncm: warning: the adapter lacks " + std::to_string(adapter.Missing().size()) + " of " +
                      std::to_string(adapter.ExportCount()) + " exports: " + ListText(adapter.Missing()));
        }
        // Declared after the adapter it uses, so it is destroyed before it.
        Host host(adapter);
        Context context{adapter, host, global.json, false,
                        std::vector<std::string>(global.rest.begin() + 1, global.rest.end())};
        try {
            // Inside the try, so that an adapter without ZarnSetLog is reported like a failure of
            // the command. It precedes run so that the mask holds for the whole command.
            if (global.haveMask) {
                adapter.Require({"ZarnSetLog"});
                adapter.api().ZarnSetLog(global.mask, ZARNWIMAX_LOG_SINK_DEBUGGER);
            }
            // A Failure brings its own exit status; other standard exceptions end as kExitFailed.
            command->run(context);
        } catch (const Failure& failure) {
            ErrorLine("zarncm: " + name + ": " + failure.what());
            code = failure.exitCode;
        } catch (const std::exception& failure) {
            ErrorLine("zarncm: " + name + ": " + failure.what());
            code = kExitFailed;
        }
        // Reached after success and after a caught failure alike. RunMonitor has already called
        // TearDown by then, so a second call has to do no harm.
        host.TearDown();
        if (global.log) reader.Sync();
    }
    // Called without --log too, and after a failed Start, so Stop has to accept a reader that is
    // not running.
    reader.Stop();
    return code;
}
