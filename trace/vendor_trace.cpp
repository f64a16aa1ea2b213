#include "vendor_trace.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "json.h"

namespace vtrace {

std::string Arg::RecordType() const {
    std::string out;
    std::istringstream words(type);
    for (std::string word; words >> word;) {
        if (word == "const") continue;
        word.erase(std::remove(word.begin(), word.end(), '*'), word.end());
        if (!word.empty() && word != "const") out = word;
    }
    return kind == kRecord ? out : "";
}

bool Entry::IsSlot() const { return name.compare(0, std::string(kInstancePrefix).size(), kInstancePrefix) == 0; }

const Arg* Entry::Written() const {
    for (const Arg& arg : args) {
        if (arg.kind == Arg::kRecord && arg.hasAfter) return &arg;
    }
    return nullptr;
}

const Arg* Entry::Read() const {
    for (const Arg& arg : args) {
        if ((arg.kind == Arg::kRecord || arg.kind == Arg::kText) && !arg.hasAfter) return &arg;
    }
    return nullptr;
}

bool Trace::Lacks(const std::string& function) const {
    const Entry* header = Header();
    return header && std::find(header->lacking.begin(), header->lacking.end(), function) != header->lacking.end();
}

namespace {

bool ParseArg(const JsonValue& value, Arg& arg, std::string& error) {
    if (value.type != JsonValue::kObject) {
        error = "an argument is not an object";
        return false;
    }
    arg.name = value["name"].text;
    arg.type = value["type"].text;
    arg.truncated = value["truncated"].boolean;
    const JsonValue& v = value["value"];
    if (value.Has("text")) {
        arg.kind = Arg::kText;
    } else if (value.Has("before")) {
        arg.kind = Arg::kRecord;
        arg.size = static_cast<uint64_t>(value["size"].number);
    } else if (v.type == JsonValue::kNumber) {
        arg.kind = Arg::kNumber;
        arg.number = static_cast<int64_t>(v.number);
        return true;
    } else if (v.type == JsonValue::kString && v.text == "relay") {
        arg.kind = Arg::kRelay;
        return true;
    } else if (v.type == JsonValue::kString && v.text == "pointer") {
        arg.kind = Arg::kPointer;
        return true;
    } else if (value.Has("value") && v.IsNull()) {
        arg.kind = Arg::kNull;
        return true;
    } else {
        error = "argument " + (arg.name.empty() ? std::string("without a name") : arg.name) + " has no value";
        return false;
    }
    if (!FromHex(value["before"].text, arg.before)) {
        error = "argument " + arg.name + ": \"before\" is not hexadecimal";
        return false;
    }
    if (arg.kind == Arg::kText) arg.size = arg.before.size();
    if (value.Has("after")) {
        arg.hasAfter = true;
        if (!FromHex(value["after"].text, arg.after)) {
            error = "argument " + arg.name + ": \"after\" is not hexadecimal";
            return false;
        }
    }
    return true;
}

bool ParseEntry(const JsonValue& value, Entry& entry, std::string& error) {
    if (value.type != JsonValue::kObject) {
        error = "not a JSON object";
        return false;
    }
    if (value["format"].text == kFormatName) {
        entry.kind = Entry::kHeader;
        entry.version = static_cast<int>(value["version"].number);
        if (entry.version < 1 || entry.version > kFormatVersion) {
            error = "trace format version " + std::to_string(entry.version) + " (this reader knows 1 to " +
                    std::to_string(kFormatVersion) + ")";
            return false;
        }
        entry.file = static_cast<int>(value["file"].number);
        entry.platform = value["platform"].text;
        entry.pointerBits = static_cast<int>(value["pointer_bits"].number);
        entry.started = value["started"].text;
        entry.target = value["target"].text;
        for (const JsonValue& name : value["lacking"].items) entry.lacking.push_back(name.text);
        return true;
    }
    const std::string& kind = value["kind"].text;
    entry.kind = kind == "call" ? Entry::kCall : kind == "event" ? Entry::kEvent : kind == "note" ? Entry::kNote
               : kind == "end" ? Entry::kEnd : Entry::kOther;
    if (entry.kind == Entry::kOther) {
        error = "neither a header nor an entry of a known kind";
        return false;
    }
    entry.seq = static_cast<uint64_t>(value["seq"].number);
    entry.name = value["name"].text;
    entry.via = value["via"].text;
    entry.thread = static_cast<uint64_t>(value["thread"].number);
    entry.ms = value["ms"].number;
    entry.endMs = value.Has("end_ms") ? value["end_ms"].number : entry.ms;
    entry.inEvent = static_cast<uint64_t>(value["in_event"].number);
    entry.instance = static_cast<uint64_t>(value["instance"].number);
    entry.missing = value["missing"].boolean;
    entry.hasLastError = value.Has("last_error");
    entry.lastError = static_cast<uint32_t>(value["last_error"].number);
    entry.lastErrorBefore = value.Has("last_error_before") ? static_cast<uint32_t>(value["last_error_before"].number)
                                                           : entry.lastError;
    entry.delivered = !value.Has("delivered") || value["delivered"].boolean;
    entry.text = value["text"].text;
    if ((entry.kind == Entry::kCall || entry.kind == Entry::kEvent) && (entry.seq == 0 || entry.name.empty())) {
        error = "a " + kind + " without its seq or name";
        return false;
    }
    for (const JsonValue& item : value["args"].items) {
        Arg arg;
        if (!ParseArg(item, arg, error)) return false;
        entry.args.push_back(arg);
    }
    const JsonValue& result = value["result"];
    if (!value.Has("result")) {
        entry.resultKind = Entry::kNoResult;
    } else if (result.IsNull()) {
        entry.resultKind = Entry::kNullResult;
    } else if (result.type == JsonValue::kObject && result.Has("instance")) {
        entry.resultKind = Entry::kInstanceResult;
        entry.result = static_cast<int64_t>(result["instance"].number);
    } else if (result.type == JsonValue::kNumber) {
        entry.resultKind = Entry::kNumberResult;
        entry.result = static_cast<int64_t>(result.number);
    } else {
        error = "a result that is neither a number, an instance nor null";
        return false;
    }
    return true;
}

}  // namespace

bool ReadTraceText(const std::string& text, Trace& trace, std::string& error) {
    trace = Trace{};
    std::istringstream in(text);
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        JsonValue value;
        std::string problem;
        Entry entry;
        entry.line = number;
        if (!ParseJson(line, value, problem) || !ParseEntry(value, entry, problem)) {
            if (problem.compare(0, 20, "trace format version") == 0) {
                error = "line " + std::to_string(number) + ": " + problem;
                return false;
            }
            trace.problems.push_back("line " + std::to_string(number) + ": " + problem);
            continue;
        }
        if (entry.kind == Entry::kHeader) {
            trace.headers.push_back(entry);
        } else {
            trace.entries.push_back(entry);
        }
    }
    if (trace.headers.empty()) {
        error = "no trace header (a line with \"format\":\"" + std::string(kFormatName) + "\")";
        return false;
    }
    // The recorder writes a call when it returns; the trace is read in the
    // order the calls and events began.
    std::stable_sort(trace.entries.begin(), trace.entries.end(),
                     [](const Entry& a, const Entry& b) { return a.seq < b.seq; });
    return true;
}

bool ReadTrace(const std::string& path, Trace& trace, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ReadTraceText(text.str(), trace, error);
}

std::string Hex(const uint8_t* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool FromHex(const std::string& text, std::vector<uint8_t>& out) {
    out.clear();
    if (text.size() % 2) return false;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return true;
}

std::string JsonBytes(const char* bytes, size_t size) {
    std::string out = "\"";
    for (size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        }
    }
    return out + "\"";
}

std::string Millis(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ms);
    return text;
}

}  // namespace vtrace
