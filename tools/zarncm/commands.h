// zarncm's commands.
#pragma once

#include <string>
#include <vector>

#include "adapter.h"

namespace zarncm {

struct Context {
    Adapter& adapter;
    Host& host;
    bool json = false;
    bool shell = false;  // inside `zarncm shell`
    std::vector<std::string> args;  // the command's own arguments
};

struct Command {
    const char* name;
    const char* usage;    // "connect OPERATOR [--timeout SECONDS]"
    const char* summary;  // one line
    const char* help;     // the rest of its --help text
    void (*run)(Context& context);  // throws Failure
};

const std::vector<Command>& Commands();
const Command* FindCommand(const std::string& name);
std::string CommandHelp(const Command& command);

}  // namespace zarncm
