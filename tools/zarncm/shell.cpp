// `shell`: commands read from the input, one a line, on one adapter that
// stays loaded; events are printed as they arrive.
#include <cstring>
#include <iostream>
#include <vector>

#include "arguments.h"
#include "command_runs.h"
#include "console.h"
#include "format.h"

namespace zarncm {

namespace {

// Words of a shell line; "double" or 'single' quotes keep blanks.
std::vector<std::string> SplitWords(const std::string& line, bool& ok) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (char c : line) {
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    ok = quote == 0;
    return words;
}

void ShellHelp() {
    Line("Commands:");
    Table table;
    for (const Command& command : Commands()) {
        if (std::strcmp(command.name, "shell") != 0) table.Add({command.usage, command.summary});
    }
    table.Add({"help", "this list; COMMAND --help tells more"});
    table.Add({"quit", "leave the shell (also: exit, end of input)"});
    for (const std::string& line : table.Lines("  ")) Line(line);
    Line("Add --json to a command for machine-readable output.");
}

// Between commands each event is printed as it arrives.
void PrintEventsAsTheyArrive() {
    EventHub::Get().SetListener([](const EventRecord& event) { Line("event: " + EventText(event)); });
}

// Runs `command` with the words after its name: --json and --help are the
// shell's own options, the rest are the command's.
void RunShellCommand(Context& context, const Command& command, const std::vector<std::string>& words) {
    Context sub{context.adapter, context.host, false, true, {}};
    bool help = false;
    for (size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "--json") {
            sub.json = true;
        } else if (words[i] == "--help" || words[i] == "-h") {
            help = true;
        } else {
            sub.args.push_back(words[i]);
        }
    }
    if (help) {
        Line(CommandHelp(command));
        return;
    }
    try {
        command.run(sub);
    } catch (const Failure& failure) {
        ErrorLine("zarncm: " + words[0] + ": " + failure.what());
    }
    // These put their own listener in place and take it away.
    for (const char* own : {"session", "events", "monitor"}) {
        if (std::strcmp(command.name, own) == 0) PrintEventsAsTheyArrive();
    }
}

// Carries out one line; returns false for a line that leaves the shell.
bool RunShellLine(Context& context, const std::string& line) {
    bool ok = true;
    std::vector<std::string> words = SplitWords(line, ok);
    if (!ok) {
        ErrorLine("zarncm: unbalanced quote");
        return true;
    }
    if (words.empty() || words[0][0] == '#') return true;
    const std::string& name = words[0];
    if (name == "quit" || name == "exit") return false;
    if (name == "help") {
        ShellHelp();
        return true;
    }
    const Command* command = FindCommand(name);
    if (!command) {
        ErrorLine("zarncm: unknown command \"" + name + "\" (\"help\" lists them)");
        return true;
    }
    RunShellCommand(context, *command, words);
    return true;
}

}  // namespace

void RunShell(Context& context) {
    ParseArgs(context, "shell", {}, 0, 0);
    if (context.shell) throw Failure(kExitUsage, "already in the shell");
    PrintEventsAsTheyArrive();
    try {
        context.host.Ensure(Host::Level::kApi);
        context.host.Subscribe();
    } catch (const Failure& failure) {
        ErrorLine(std::string("zarncm: shell: ") + failure.what());
    }
    bool terminal = StdinIsTerminal();
    Line("zarncm shell with the adapter in " + context.adapter.Directory() + "; \"help\" lists the commands, \"quit\" leaves.");
    std::string line;
    for (;;) {
        if (terminal) std::cout << "zarncm> " << std::flush;
        if (!std::getline(std::cin, line)) break;
        // Without a terminal the input is echoed, so that the output reads as a transcript.
        if (!terminal) Line("zarncm> " + Displayed(line));
        if (!RunShellLine(context, line)) break;
    }
    EventHub::Get().SetListener(nullptr);
}

}  // namespace zarncm
