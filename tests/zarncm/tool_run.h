// Runs a program of the build as a separate process, as a person or a script
// runs it: arguments, an input text, extra environment variables; collects
// its exit code, standard output and standard error.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ToolRun {
    int exitCode = -1;  // -2: killed after the timeout
    std::string out, err;
    // The output split into lines, without line ends ("\r\n" or "\n").
    std::vector<std::string> OutLines() const;
    std::vector<std::string> ErrLines() const;
};

struct ToolOptions {
    std::string input;  // standard input
    std::vector<std::pair<std::string, std::string>> environment;  // set for the child only
    int timeoutSeconds = 120;
};

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args, const ToolOptions& options = {});

std::vector<std::string> SplitLines(const std::string& text);
