/*
 * Reads a trace, one JSON object a line, into headers, entries and a bounded list of problems, and
 * holds the helpers that write and read its hex and text forms. ReadTrace and ReadTraceText both
 * go through ReadTraceFrom, where EachLine splits the stream, ParseJson reads a line and
 * ParseEntry, with ParseArg for the arguments, fills an Entry. A line that fails is noted and
 * reading goes on; a failing stream, an unknown format version or the lack of a header ends it
 * with an error. Entries are sorted by seq only after the last line has been read.
 */
#include "vendor_trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <type_traits>

#include "json.h"

namespace vtrace {

// Keeps the last word that is neither const nor made of asterisks alone: "const VendorBSInfo *"
// and "VendorBSInfo* const" both give "VendorBSInfo".
std::string Arg::RecordType() const {
    std::string out;
    std::istringstream words(type);
    for (std::string word; words >> word;) {
        if (word == "const") continue;
        word.erase(std::remove(word.begin(), word.end(), '*'), word.end());
        // The second test for const is needed for a word such as "const*", which becomes "const"
        // only once its asterisk is gone.
        if (!word.empty() && word != "const") out = word;
    }
    return kind == kRecord ? out : "";
}

// A name shorter than the prefix compares unequal, so no length check is needed.
bool Entry::IsSlot() const { return name.compare(0, std::string(kInstancePrefix).size(), kInstancePrefix) == 0; }

const Arg* Entry::Written() const {
    for (const Arg& arg : args) {
        if (arg.kind == Arg::kRecord && arg.hasAfter) return &arg;
    }
    return nullptr;
}

const Arg* Entry::Read() const {
    for (const Arg& arg : args) {
        // Without `after` the call is taken to have left the argument alone; Written looks for the
        // opposite, and only among records.
        if ((arg.kind == Arg::kRecord || arg.kind == Arg::kText) && !arg.hasAfter) return &arg;
    }
    return nullptr;
}

bool Trace::Lacks(const std::string& function) const {
    const Entry* header = Header();
    // Without a header nothing counts as lacking.
    return header && std::find(header->lacking.begin(), header->lacking.end(), function) != header->lacking.end();
}

namespace {

// Gives an empty text for a value that is not a string, including the null value that stands for a
// missing member. The static string keeps the returned reference valid in that case; otherwise it
// points into `value` and lives as long as that does.
const std::string& Str(const JsonValue& value) {
    static const std::string kNone;
    return value.type == JsonValue::kString ? value.text : kNone;
}

// `value` as an integer of type T into `out`: false, with `error` naming it
// `what`, when it is not an integer within T's range.
template <typename T>
bool ReadInteger(const JsonValue& value, const std::string& what, T& out, std::string& error) {
    using Limits = std::numeric_limits<T>;
    // Reads through the widest type of the same signedness with T's own limits as bounds, so the
    // cast that follows cannot lose anything. On failure `out` keeps its former value.
    bool ok;
    if constexpr (std::is_signed_v<T>) {
        long long n = 0;
        ok = value.Integer(Limits::min(), Limits::max(), n);
        if (ok) out = static_cast<T>(n);
    } else {
        unsigned long long n = 0;
        ok = value.Unsigned(Limits::max(), n);
        if (ok) out = static_cast<T>(n);
    }
    if (!ok) {
        error = what + " is not an integer from " + std::to_string(Limits::min()) + " to " +
                std::to_string(Limits::max());
    }
    return ok;
}

// The member `key` of `object`, if it is there, as an integer of type T.
template <typename T>
bool IntegerMember(const JsonValue& object, const char* key, T& out, std::string& error) {
    // A missing member is a success that leaves `out` as it was, so the defaults in Arg and Entry
    // stand for it.
    return !object.Has(key) || ReadInteger(object[key], std::string("\"") + key + "\"", out, error);
}

// The member `key` of `object`, if it is there, as a number.
bool NumberMember(const JsonValue& object, const char* key, double& out, std::string& error) {
    if (!object.Has(key)) return true;
    const JsonValue& value = object[key];
    if (value.type != JsonValue::kNumber) {
        error = std::string("\"") + key + "\" is not a number";
        return false;
    }
    out = value.number;
    return true;
}

// Tells the argument's kind from the members present, as no member names it. The order of the
// tests matters: "text" is looked for before "before", since a text also carries its bytes in
// "before". Numbers, nulls, relays and pointers return at once; records and texts go on to the hex
// data.
bool ParseArg(const JsonValue& value, Arg& arg, std::string& error) {
    if (value.type != JsonValue::kObject) {
        error = "an argument is not an object";
        return false;
    }
    arg.name = Str(value["name"]);
    arg.type = Str(value["type"]);
    arg.truncated = value["truncated"].boolean;
    const std::string what = "argument " + (arg.name.empty() ? std::string("without a name") : arg.name);
    const JsonValue& v = value["value"];
    if (value.Has("text")) {
        arg.kind = Arg::kText;
    } else if (value.Has("before")) {
        arg.kind = Arg::kRecord;
        if (!IntegerMember(value, "size", arg.size, error)) {
            error = what + ": " + error;
            return false;
        }
    } else if (v.type == JsonValue::kNumber) {
        arg.kind = Arg::kNumber;
        return ReadInteger(v, what, arg.number, error);
    } else if (v.type == JsonValue::kString && v.text == "relay") {
        arg.kind = Arg::kRelay;
        return true;
    } else if (v.type == JsonValue::kString && v.text == "pointer") {
        arg.kind = Arg::kPointer;
        return true;
    } else if (value.Has("value") && v.IsNull()) {
        // Looking up a missing member also yields null, so Has is what tells "value": null from no
        // value at all.
        arg.kind = Arg::kNull;
        return true;
    } else {
        error = what + " has no value";
        return false;
    }
    // A missing "before" reads as an empty text, which is valid hex for no bytes.
    if (!FromHex(Str(value["before"]), arg.before)) {
        error = what + ": \"before\" is not hexadecimal";
        return false;
    }
    // A text has no size of its own in the trace; its size is that of its bytes, terminator
    // included.
    if (arg.kind == Arg::kText) arg.size = arg.before.size();
    // A pair of offset and length: [8, 4] marks bytes 8 to 11.
    const JsonValue& redacted = value["redacted"];
    if (redacted.type == JsonValue::kArray && redacted.items.size() == 2 &&
        (!ReadInteger(redacted.items[0], what + ": the offset in \"redacted\"", arg.redacted.offset, error) ||
         !ReadInteger(redacted.items[1], what + ": the length in \"redacted\"", arg.redacted.length, error))) {
        return false;
    }
    if (value.Has("after")) {
        // Set by the member's presence, not its contents, so a record written with no bytes kept
        // still counts as written.
        arg.hasAfter = true;
        if (!FromHex(Str(value["after"]), arg.after)) {
            error = what + ": \"after\" is not hexadecimal";
            return false;
        }
    }
    return true;
}

// One line's entry; `fatal` when it is the header of a format version
// this reader does not know.
bool ParseEntry(const JsonValue& value, Entry& entry, std::string& error, bool& fatal) {
    if (value.type != JsonValue::kObject) {
        error = "not a JSON object";
        return false;
    }
    // A header is known by its "format" member and has no need of a "kind".
    if (Str(value["format"]) == kFormatName) {
        entry.kind = Entry::kHeader;
        if (!IntegerMember(value, "version", entry.version, error)) return false;
        // A header without a version keeps 0 and is refused here too.
        if (entry.version < 1 || entry.version > kFormatVersion) {
            error = "trace format version " + std::to_string(entry.version) + " (this reader knows 1 to " +
                    std::to_string(kFormatVersion) + ")";
            fatal = true;
            return false;
        }
        if (!IntegerMember(value, "file", entry.file, error) ||
            !IntegerMember(value, "pointer_bits", entry.pointerBits, error)) {
            return false;
        }
        entry.platform = Str(value["platform"]);
        entry.started = Str(value["started"]);
        entry.target = Str(value["target"]);
        // A missing "lacking" gives a null value whose `items` is empty, so the loop does nothing.
        for (const JsonValue& name : value["lacking"].items) entry.lacking.push_back(Str(name));
        return true;
    }
    const std::string& kind = Str(value["kind"]);
    entry.kind = kind == "call" ? Entry::kCall : kind == "event" ? Entry::kEvent : kind == "note" ? Entry::kNote
               : kind == "end" ? Entry::kEnd : Entry::kOther;
    if (entry.kind == Entry::kOther) {
        error = "neither a header nor an entry of a known kind";
        return false;
    }
    entry.name = Str(value["name"]);
    entry.via = Str(value["via"]);
    if (!IntegerMember(value, "seq", entry.seq, error) || !IntegerMember(value, "thread", entry.thread, error) ||
        !NumberMember(value, "ms", entry.ms, error) || !IntegerMember(value, "in_event", entry.inEvent, error) ||
        !IntegerMember(value, "instance", entry.instance, error) ||
        !IntegerMember(value, "last_error", entry.lastError, error)) {
        return false;
    }
    // These defaults must be set after "ms" and "last_error" are read and before the two optional
    // members below. An entry with only "ms": 12.5 thus begins and ends at 12.5, and one without
    // "last_error_before" counts as having left the last error unchanged.
    entry.endMs = entry.ms;
    entry.lastErrorBefore = entry.lastError;
    if (!NumberMember(value, "end_ms", entry.endMs, error) ||
        !IntegerMember(value, "last_error_before", entry.lastErrorBefore, error)) {
        return false;
    }
    entry.missing = value["missing"].boolean;
    entry.hasLastError = value.Has("last_error");
    // Unlike the other flags this one is true when absent; only entries that carry the member can
    // say otherwise.
    entry.delivered = !value.Has("delivered") || value["delivered"].boolean;
    entry.text = Str(value["text"]);
    // seq counts from 1, so 0 means the member was missing. Notes and ends may do without both.
    if ((entry.kind == Entry::kCall || entry.kind == Entry::kEvent) && (entry.seq == 0 || entry.name.empty())) {
        error = "a " + kind + " without its seq or name";
        return false;
    }
    for (const JsonValue& item : value["args"].items) {
        Arg arg;
        // One unreadable argument rejects the whole entry, so a call is not kept with some of its
        // arguments missing.
        if (!ParseArg(item, arg, error)) return false;
        entry.args.push_back(std::move(arg));
    }
    const JsonValue& result = value["result"];
    if (!value.Has("result")) {
        // No "result" at all is kept apart from a result of null, which would look the same
        // through the lookup alone.
        entry.resultKind = Entry::kNoResult;
    } else if (result.IsNull()) {
        entry.resultKind = Entry::kNullResult;
    } else if (result.type == JsonValue::kObject && result.Has("instance")) {
        entry.resultKind = Entry::kInstanceResult;
        // {"instance": 3} is stored as 3 in the same field as a plain number; resultKind tells
        // them apart.
        return ReadInteger(result["instance"], "the result's \"instance\"", entry.result, error);
    } else if (result.type == JsonValue::kNumber) {
        entry.resultKind = Entry::kNumberResult;
        return ReadInteger(result, "\"result\"", entry.result, error);
    } else {
        error = "a result that is neither a number, an instance nor null";
        return false;
    }
    return true;
}

// Reads `in` a piece at a time and hands each line, without its end, to
// `line` with its number (from 1), until `line` answers false; a line longer
// than kMaxLineBytes is never held: its number goes to `tooLong`.  False
// when reading fails.
template <typename Line, typename TooLong>
bool EachLine(std::istream& in, Line line, TooLong tooLong) {
    std::vector<char> buffer(64 * 1024);
    std::string current;
    bool skipping = false;  // the line is too long
    size_t number = 1;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const char* at = buffer.data();
        const char* last = at + in.gcount();
        // One piece can hold many lines, and one line can span many pieces; `current` carries the
        // unfinished part over to the next read.
        while (at < last) {
            const char* end = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(last - at)));
            const char* stop = end ? end : last;
            size_t length = static_cast<size_t>(stop - at);
            // Tested before the append, so no more than kMaxLineBytes are ever held. With
            // 1,000,000 bytes gathered, a further 65,536 would pass the limit of 1,048,576: what
            // was gathered is dropped, and the rest of the line is ignored up to its newline.
            if (!skipping && current.size() + length > kMaxLineBytes) {
                skipping = true;
                current.clear();
            }
            if (!skipping) current.append(at, length);
            // No newline in the rest of this piece, so the line goes on in the next one.
            if (!end) break;
            if (skipping) {
                tooLong(number);
            } else if (!line(current, number)) {
                // Stopping at the caller's wish is not a read failure; the caller has to remember
                // why it stopped.
                return true;
            }
            current.clear();
            skipping = false;
            ++number;
            at = end + 1;
        }
    }
    // Reaching the end sets the eof and fail bits but not bad, so only a real read error counts
    // here.
    if (in.bad()) return false;
    // The last line may lack its newline. After a final newline `current` is empty, and no extra
    // line is reported.
    if (skipping) {
        tooLong(number);
    } else if (!current.empty()) {
        line(current, number);
    }
    return true;
}

bool ReadTraceFrom(std::istream& in, const std::string& name, Trace& trace, std::string& error) {
    trace = Trace{};
    error.clear();
    auto problem = [&trace](size_t number, const std::string& text) {
        KeepProblem(trace.problems, trace.problemsDropped, "line " + std::to_string(number) + ": " + text);
    };
    auto line = [&](std::string& text, size_t number) {
        // The stream keeps the carriage return of a CRLF line end, and only the newline was
        // removed.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // Blank lines are passed over without a problem but still counted, so later line numbers
        // match the file.
        if (text.find_first_not_of(" \t") == std::string::npos) return true;
        JsonValue value;
        std::string why;
        bool fatal = false;
        Entry entry;
        entry.line = number;
        // ParseEntry runs only on a value that parsed. It may leave the entry half filled when it
        // fails, and that entry is then dropped.
        if (!ParseJson(text, value, why) || !ParseEntry(value, entry, why, fatal)) {
            if (fatal) {
                // Setting `error` is also the signal to the code after EachLine, which returns
                // true for a stop like this one.
                error = "line " + std::to_string(number) + ": " + why;
                return false;
            }
            problem(number, why);
            return true;
        }
        (entry.kind == Entry::kHeader ? trace.headers : trace.entries).push_back(std::move(entry));
        return true;
    };
    auto tooLong = [&problem](size_t number) {
        problem(number, "longer than " + std::to_string(kMaxLineBytes) + " bytes, not read");
    };
    if (!EachLine(in, line, tooLong)) {
        error = "cannot read " + name + " to its end";
        return false;
    }
    if (!error.empty()) return false;
    if (trace.headers.empty()) {
        // The first problem is added because it often explains the missing header, such as a
        // header line that could not be parsed.
        error = "no trace header (a line with \"format\":\"" + std::string(kFormatName) + "\")" +
                (trace.problems.empty() ? "" : "; " + trace.problems.front());
        return false;
    }
    // The recorder writes a call when it returns; the trace is read in the
    // order the calls and events began.
    std::stable_sort(trace.entries.begin(), trace.entries.end(),
                     [](const Entry& a, const Entry& b) { return a.seq < b.seq; });
    return true;
}

}  // namespace

std::string CutProblem(std::string line) {
    // Keeps at most 1021 bytes and adds the three dots, so the result stays within 1024. If byte
    // 1021 lies inside a UTF-8 character, the cut moves back to that character's first byte and
    // drops it whole.
    if (line.size() > kMaxProblemBytes) {
        // Cut before a character's continuation bytes, never inside one.
        size_t cut = kMaxProblemBytes - 3;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line.resize(cut);
        line += "...";
    }
    return line;
}

void KeepProblem(std::vector<std::string>& kept, size_t& dropped, std::string line) {
    // With 100 problems kept, the 101st only raises the count, so a long file of bad lines cannot
    // fill memory.
    if (kept.size() >= kMaxProblems) {
        ++dropped;
        return;
    }
    kept.push_back(CutProblem(std::move(line)));
}

bool ReadTraceText(const std::string& text, Trace& trace, std::string& error) {
    std::istringstream in(text);
    return ReadTraceFrom(in, "the text", trace, error);
}

bool ReadTrace(const std::string& path, Trace& trace, std::string& error) {
    // Binary mode gives the same bytes on each platform; on Windows, text mode would change line
    // ends and stop at a Ctrl-Z byte.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Cleared here as well, so a failed open does not leave the entries of an earlier read
        // behind.
        trace = Trace{};
        error = "cannot read " + path;
        return false;
    }
    return ReadTraceFrom(in, path, trace, error);
}

std::string Hex(const uint8_t* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // High half first: 0xA7 becomes "a7".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Takes both cases of digits. An empty text succeeds with no bytes; an odd length fails with `out`
// empty, while a bad digit fails with the bytes before it still in `out`, so use `out` only on
// success.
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
        // "4f" gives 4 << 4 | 15, which is 79.
        out.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return true;
}

std::string JsonBytes(const char* bytes, size_t size) {
    std::string out = "\"";
    for (size_t i = 0; i < size; ++i) {
        // Through unsigned char, as a plain char may be signed and a byte from 0x80 up would then
        // print as a long negative escape.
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
    // Rounds to the nearest thousandth, so 12.3456 gives "12.346".
    std::snprintf(text, sizeof text, "%.3f", ms);
    return text;
}

}  // namespace vtrace
