/*
 * Turns raw debugger output into structured log lines and builds the message texts tests compare
 * them with. TakeLog waits for pending output, drains the shared reader and parses each line by
 * walking one position through the prefix. A line of another shape is kept with its whole text, so
 * nothing received is dropped.
 */
#include "log_capture.h"

#include <cstdio>
#include <cstring>

namespace {

// With `digits` 0 it takes one or more digits; otherwise exactly that many, so for 2 digits "07"
// gives 7 and "7 " fails.
bool ReadNumber(const std::string& s, size_t& pos, unsigned& value, size_t digits = 0) {
    size_t start = pos;
    value = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && (digits == 0 || pos - start < digits)) {
        value = value * 10 + static_cast<unsigned>(s[pos] - '0');
        ++pos;
    }
    return pos > start && (digits == 0 || pos - start == digits);
}

// The position moves only on a match, which lets ParseLogLine try its second prefix from the same
// place.
bool Expect(const std::string& s, size_t& pos, const char* text) {
    size_t n = std::strlen(text);
    if (s.compare(pos, n, text) != 0) return false;
    pos += n;
    return true;
}

}  // namespace

LogLine ParseLogLine(const std::string& raw) {
    LogLine line;
    line.raw = raw;
    line.text = raw;
    size_t pos = 0;
    if (Expect(raw, pos, "[ZarnWiMaxForMTK]<")) {
        line.wide = true;
    } else if (!Expect(raw, pos, "ZarnWiMaxForMTK<")) {
        return line;
    }
    unsigned day, hour, minute, second, millis;
    bool ok = ReadNumber(raw, pos, line.level) && Expect(raw, pos, ":") && ReadNumber(raw, pos, line.lastError) &&
              Expect(raw, pos, ">[") && ReadNumber(raw, pos, line.thread) && Expect(raw, pos, "][") &&
              ReadNumber(raw, pos, day, 2) && Expect(raw, pos, " ") && ReadNumber(raw, pos, hour, 2) &&
              Expect(raw, pos, ":") && ReadNumber(raw, pos, minute, 2) && Expect(raw, pos, ":") &&
              ReadNumber(raw, pos, second, 2) && Expect(raw, pos, " ") && ReadNumber(raw, pos, millis, 3) &&
              Expect(raw, pos, "] ");
    // `text` is still the whole line here, though level, error or thread may already be filled in.
    if (!ok) return line;
    // Second 60 is accepted as a leap second. A value out of range only clears `parsed`; the
    // prefix is cut off all the same.
    line.parsed = day >= 1 && day <= 31 && hour < 24 && minute < 60 && second < 61 && millis < 1000;
    line.text = raw.substr(pos);
    return line;
}

hostkit::DebugOutputReader& DebugOutput() {
    // Built on first use and shared by main, which starts and stops it, and by TakeLog.
    static hostkit::DebugOutputReader reader;
    return reader;
}

std::vector<LogLine> TakeLog() {
    DebugOutput().Sync();
    std::vector<LogLine> lines;
    for (const std::string& raw : DebugOutput().Take()) lines.push_back(ParseLogLine(raw));
    return lines;
}

std::vector<std::string> Messages(const std::vector<LogLine>& lines) {
    std::vector<std::string> out;
    for (const LogLine& line : lines) out.push_back(line.text);
    return out;
}

std::string Enter(const std::string& tag) { return "Enter function [" + tag + "].\r\n"; }
std::string Leave(const std::string& tag) { return "Leave function [" + tag + "].\r\n"; }
// The space before "\r\n" belongs to the message, as comparisons are exact: 0 gives "[0] \r\n".
std::string Returned(int vendorResult) {
    return "__ZARNWIMAX_RETURN Return value = [" + std::to_string(vendorResult) + "] \r\n";
}
