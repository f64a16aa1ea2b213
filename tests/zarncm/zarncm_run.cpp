/*
 * Helpers for tests that run the zarncm program and look at what it printed. Zarncm starts it
 * through RunTool, and the resulting ToolRun goes to helpers that filter its lines, parse its JSON
 * or show it in a failure message. RawControl works on plain text.
 */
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
        // The prefix is exactly 16 characters long; a shorter line compares as different and is
        // kept.
        if (line.compare(0, 16, "zarncm: warning:") != 0) lines.push_back(line);
    }
    return lines;
}

// Returns an empty text when nothing is found, otherwise the first finding and its byte position.
// With lineEnds, a line feed passes, and so does a carriage return right before one.
std::string RawControl(const std::string& text, bool lineEnds) {
    for (size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        std::string at = " at byte " + std::to_string(i) + ": ..." + text.substr(i < 20 ? 0 : i - 20, 40);
        if (length == 0 || i + length > text.size()) return "a byte that is not UTF-8" + at;
        // The mask keeps the payload bits of the first byte: for C2 9B, 0x7F >> 2 leaves 2, and
        // with 0x1B from the next byte that makes 0x9B, a control character.
        char32_t c = length == 1 ? b : b & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return "a byte that is not UTF-8" + at;
            c = (c << 6) | (text[i + k] & 0x3F);
        }
        bool lineEnd = lineEnds && (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n'));
        // Besides control characters this catches those that change text direction, which can make
        // output look different from its real order.
        if ((c < 0x20 && !lineEnd) || c == 0x7F || (c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
            (c >= 0x2066 && c <= 0x2069)) {
            return "code point " + std::to_string(c) + at;
        }
        i += length;
    }
    return "";
}

std::string Show(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\n--- stdout\n" + run.out + "--- stderr\n" + run.err;
}

JsonValue Parsed(const std::string& text) {
    JsonValue value;
    std::string error;
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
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
