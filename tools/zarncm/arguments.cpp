/*
 * Splits a command's arguments into options with values and positional words, and turns an
 * option's text into a number of seconds. Bad input ends in a Failure with kExitUsage, and
 * ParseArgs adds the usage line found in the command table.
 */
#include "arguments.h"

#include <cstdlib>

namespace zarncm {

namespace {

std::string UsageOf(const char* name) {
    const Command* command = FindCommand(name);
    return command ? std::string("usage: zarncm ") + command->usage : std::string();
}

}  // namespace

CommandArgs ParseArgs(const Context& context, const char* name, const std::set<std::string>& valueOptions, size_t least,
                      size_t most) {
    CommandArgs parsed;
    const std::vector<std::string>& args = context.args;
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" or a word such as "-5" counts as positional; only a leading "--" marks an
        // option.
        if (optionsEnd || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            parsed.positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        size_t equals = arg.find('=');
        std::string option = arg.substr(0, equals);
        if (!valueOptions.count(option)) throw Failure(kExitUsage, "unknown option " + option + "; " + UsageOf(name));
        if (equals != std::string::npos) {
            parsed.options[option] = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, even "--"; a repeated option
            // keeps its last value.
            parsed.options[option] = args[++i];
        } else {
            throw Failure(kExitUsage, "option " + option + " needs a value; " + UsageOf(name));
        }
    }
    if (parsed.positionals.size() < least) throw Failure(kExitUsage, "missing argument; " + UsageOf(name));
    if (parsed.positionals.size() > most) {
        throw Failure(kExitUsage, "unexpected argument \"" + parsed.positionals[most] + "\"; " + UsageOf(name));
    }
    return parsed;
}

double Seconds(const CommandArgs& args, const std::string& option, double fallback) {
    auto it = args.options.find(option);
    if (it == args.options.end()) return fallback;
    char* end = nullptr;
    double value = std::strtod(it->second.c_str(), &end);
    // strtod on an empty text leaves end at the terminator, hence the separate test; !(value >= 0)
    // also rejects NaN. "3s" fails on the leftover s, and 86400 itself passes.
    if (it->second.empty() || !end || *end != '\0' || !(value >= 0) || value > 86400) {
        throw Failure(kExitUsage, option + " wants a number of seconds, not \"" + it->second + "\"");
    }
    return value;
}

}  // namespace zarncm
