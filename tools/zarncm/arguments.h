// A command's own arguments: options with a value and positional words.
#pragma once

#include <stddef.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands.h"

namespace zarncm {

struct CommandArgs {
    std::map<std::string, std::string> options;  // "--for" -> "3"
    std::vector<std::string> positionals;
    bool Has(const std::string& option) const { return options.count(option) != 0; }
};

// The arguments of command `name`: the options in `valueOptions`, each with
// a value ("--for 3" or "--for=3"), and from `least` to `most` positional
// arguments.  Throws a usage Failure for anything else.
CommandArgs ParseArgs(const Context& context, const char* name, const std::set<std::string>& valueOptions, size_t least,
                      size_t most);

// The number of seconds `option` gives (0 to a day), or `fallback` without it.
double Seconds(const CommandArgs& args, const std::string& option, double fallback);

}  // namespace zarncm
