// zarncm run from a test as a person or a script runs it, and its output
// read back: what the zarncm test programs share.
#pragma once

#include <string>
#include <vector>

#include "json.h"
#include "tool_run.h"

// The directory of the built binaries, zarncm's among them.
std::string Bin();
// zarncm from bin/ with `args`.
ToolRun Zarncm(const std::vector<std::string>& args, const ToolOptions& options = {});

bool Contains(const std::string& text, const std::string& part);
bool HasLine(const std::vector<std::string>& lines, const std::string& line);
// zarncm's own error lines on stderr: all but its warnings and the adapter's log.
std::vector<std::string> ErrorLines(const ToolRun& run);
// The first thing in `text` that a terminal would act on, with where it is,
// or "": a C0 control (but a line end, "\n" or "\r\n", where `lineEnds`
// allows them), DEL, a C1 control, a bidirectional embedding, override or
// isolate, or a byte that is not UTF-8.
std::string RawControl(const std::string& text, bool lineEnds = true);
// The exit code and both outputs, for a failure's message.
std::string Show(const ToolRun& run);

// One JSON text, parsed (a test failure when it is none).
JsonValue Parsed(const std::string& text);
// The lines of the output that are JSON objects, parsed.
std::vector<JsonValue> JsonLines(const ToolRun& run);
