// The command table: each command's name, usage and help texts, and the
// function in its own file that carries it out.
#include "commands.h"

#include "command_runs.h"
#include "trace_command.h"

namespace zarncm {

// Builds the table on the first call and hands out the same one from then on. Since it is const
// and lives until the program ends, pointers to its entries, such as those FindCommand returns,
// stay valid.
const std::vector<Command>& Commands() {
    // Each entry fills Command's members by position, and the first four are all const char*, so
    // two texts swapped by mistake still compile. The usage text starts with the command's name
    // because UsageOf and CommandHelp do not add it. The summary has no final period and the help
    // no final newline, as CommandHelp supplies the punctuation and spacing. Defaults quoted in
    // the help, such as the 10 seconds of connect, are plain text: the value in force is the one
    // the command passes to Seconds, so both have to change together.
    static const std::vector<Command> kCommands = {
        {"info", "info", "the adapter, its exports, the device and its versions",
         "Shows the adapter's name and version, which of its exports zarncm could bind, the vendor\n"
         "SDK's version, and the device's information: versions, MAC address, descriptions,\n"
         "capability and ISO version.",
         RunInfo},
        {"devices", "devices", "the WiMAX devices the adapter lists",
         "Lists the devices with their index and network adapter name, and the status of the\n"
         "device the adapter addresses.",
         RunDevices},
        {"scan", "scan", "the base stations in range",
         "Switches the radio on and lists the base stations in range: operator name, BSID, signal\n"
         "in dBm and as bars, CINR, frequency and preamble.  The connected operator is marked *.",
         RunScan},
        {"connect", "connect OPERATOR [--timeout SECONDS]", "connect to an operator",
         "Connects to OPERATOR as the network list names it (the adapter picks the operator's\n"
         "base station with the best CINR) and waits until the device reports the connection,\n"
         "at most --timeout seconds (10).  A base station whose operator has no name is reached\n"
         "by its BSID, such as 9B-07-E2-00-00-31.",
         RunConnect},
        {"disconnect", "disconnect [--timeout SECONDS]", "end the connection",
         "Ends the connection and waits until the device reports it down, at most --timeout\n"
         "seconds (10).",
         RunDisconnect},
        {"status", "status", "link, traffic and IP settings",
         "Shows the device status and, while connected, the operator and base station, signal,\n"
         "CINR, transmit power, modulation, traffic counters, connection time and link speed;\n"
         "then the network adapter's IP settings.",
         RunStatus},
        {"download", "download IMAGE [--type N] [--timeout SECONDS]", "hand an image file to the device",
         "Hands IMAGE to the device (image type 14, a firmware download, unless --type says\n"
         "otherwise) and follows the download with a progress bar until it completes, at most\n"
         "--timeout seconds (300).",
         RunDownload},
        {"events", "events [--for SECONDS] [--connect OPERATOR] [--timeout SECONDS]", "print the adapter's events",
         "Subscribes to status, insert-remove, connect and disconnect events and prints each as\n"
         "it arrives, until interrupted or for --for SECONDS.  With --connect it connects to\n"
         "OPERATOR once subscribed and disconnects before leaving.  With --json each event is one\n"
         "JSON line.",
         RunEvents},
        {"session", "session [--operator NAME] [--hold SECONDS] [--timeout SECONDS] [--scenario NAME]",
         "a whole session, step by step",
         "Runs a connection manager's session and prints each step: initialise, open the API,\n"
         "subscribe to events, list and open the device, switch the radio on, scan, connect to\n"
         "the strongest base station of an operator (--operator, else the operator of the\n"
         "strongest station in range), read the link status after --hold seconds (1), disconnect,\n"
         "close and release.  --scenario has the simulated modem play a demonstration scenario\n"
         "(drive-by, unplug, flaky-modem) or a scenario file.",
         RunSession},
        {"monitor", "monitor [--for SECONDS] [--connect OPERATOR] [--timeout SECONDS] [--scenario NAME]",
         "a live view of the device and its link",
         "Shows the device status, the serving station and operator, signal and CINR now and over\n"
         "the last minute, modulation, traffic rates, the stations in range and the events as they\n"
         "arrive, redrawn once a second on a terminal, until interrupted (Ctrl-C) or for --for\n"
         "SECONDS.  Not on a terminal it prints a line a second (with --json a JSON line) and each\n"
         "event as it arrives.  --connect connects to OPERATOR first and disconnects at the end;\n"
         "--scenario has the simulated modem play a demonstration scenario (drive-by, unplug,\n"
         "flaky-modem) or a scenario file.",
         RunMonitor},
        {"shell", "shell", "an interactive prompt for these commands",
         "Reads commands from the input, one a line, and runs them on one adapter that stays\n"
         "loaded; events are printed as they arrive.  \"help\" lists the commands, \"quit\" leaves.",
         RunShell},
        {"trace", kTraceUsage, kTraceSummary, kTraceHelp, RunTrace},
    };
    return kCommands;
}

// Looks a command up by its exact name, with no folding of case and no abbreviations: "scan" is
// found, "Scan" and "sca" are not. Returns null for an unknown name, so a caller has to test the
// result, as UsageOf does before it reads the usage text.
const Command* FindCommand(const std::string& name) {
    for (const Command& command : Commands()) {
        // The std::string on the left makes this a comparison of characters; two const char* would
        // compare addresses.
        if (name == command.name) return &command;
    }
    return nullptr;
}

// Puts the full help together: the usage line, the summary closed with a period, a blank line, the
// help text, another blank line and the global options. For info it begins "usage: zarncm [GLOBAL
// OPTIONS] info". Line breaks inside the help stay as the table has them, and the text ends
// without a newline.
std::string CommandHelp(const Command& command) {
    // The first literal becomes a std::string because two C strings cannot be joined with +.
    return std::string("usage: zarncm [GLOBAL OPTIONS] ") + command.usage + "\n" + command.summary + ".\n\n" +
           command.help + "\n\nGlobal options: --adapter-dir DIR, --json, --log, --log-mask N (zarncm --help).";
}

}  // namespace zarncm
