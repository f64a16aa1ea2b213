#include "zarncm_run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "hostkit.h"

namespace {
#if defined(_WIN32)
const char kZarncm[] = "zarncm.exe";
#else
const char kZarncm[] = "zarncm";
#endif
}  // namespace

std::string Bin() { return hostkit::ProgramDirectory(); }

ToolRun Zarncm(const std::vector<std::string>& args, const ToolOptions& options) {
    return RunTool(hostkit::JoinPath(Bin(), kZarncm), args, options);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> ErrorLines(const ToolRun& run) {
    std::vector<std::string> lines;
    for (const std::string& line : run.ErrLines()) {
        if (line.compare(0, 16, "zarncm: warning:") != 0) lines.push_back(line);
    }
    return lines;
}

std::string Show(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\n--- stdout\n" + run.out + "--- stderr\n" + run.err;
}

JsonValue Parsed(const std::string& text) {
    JsonValue value;
    std::string error;
    EXPECT_TRUE(ParseJson(text, value, error)) << error << " in: " << text;
    return value;
}

std::vector<JsonValue> JsonLines(const ToolRun& run) {
    std::vector<JsonValue> values;
    for (const std::string& line : run.OutLines()) {
        if (!line.empty() && line[0] == '{') values.push_back(Parsed(line));
    }
    return values;
}
