// zarncm trace show: a vendor trace as a listing for people.  Every text the
// trace holds is shown through Displayed: names, notes and header fields as
// they are; texts and decoded records in the trace's own notation (JSON
// strings), whose backslashes are that notation's.
#include <map>
#include <set>

#include "format.h"
#include "record_layouts.h"
#include "trace_command.h"
#include "vendor_trace.h"

namespace zarncm {
namespace {

// Turns a failed read into a Failure with the path in front, so both the listing and the summary
// can go on without an error check of their own.
vtrace::Trace Read(const std::string& path) {
    vtrace::Trace trace;
    std::string error;
    if (!vtrace::ReadTrace(path, trace, error)) throw Failure(kExitFailed, path + ": " + Displayed(error));
    return trace;
}

std::string Ms(double ms) { return Fixed(ms, 3); }

// Aligns to the right by adding spaces on the left. Text as wide as the column or wider is
// returned whole, so a long number pushes its line out of step but loses no digits.
std::string Padded(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// "status VendorDeviceStatus [12 bytes]", "device 0", "name \"...\"".
std::string ArgText(const vtrace::Arg& arg) {
    std::string name = arg.name.empty() ? "" : Displayed(arg.name) + " ";
    switch (arg.kind) {
        case vtrace::Arg::kNumber: return name + std::to_string(arg.number);
        case vtrace::Arg::kNull: return name + "null";
        case vtrace::Arg::kRelay: return name + "<routine>";
        case vtrace::Arg::kPointer: return name + "(a pointer)";
        case vtrace::Arg::kText: {
            std::string text(arg.before.begin(), arg.before.end());
            // A recorded C string may end in its terminating zero; one such byte is dropped so
            // that it does not show up in the quoted text.
            if (!text.empty() && text.back() == '\0') text.pop_back();
            return name + vtrace::JsonBytes(text) + (arg.truncated ? " (cut)" : "");
        }
        case vtrace::Arg::kRecord: {
            // A record with no type, or with type void, shows just its size, as in "data [16
            // bytes]".
            std::string type = arg.RecordType();
            return name + (type.empty() || type == "void" ? "" : Displayed(type) + " ") + "[" + std::to_string(arg.size) +
                   " bytes" + (arg.truncated ? ", cut" : "") + "]";
        }
    }
    return name;
}

// An empty vector counts as all zero too, so a record without bytes is listed as "all zero".
bool AllZero(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) {
        if (b) return false;
    }
    return true;
}

// The text starts with its own separator and is empty for a call without a result, so EntryLines
// can append it as it is.
std::string ResultText(const vtrace::Entry& entry) {
    switch (entry.resultKind) {
        case vtrace::Entry::kNumberResult: return " = " + std::to_string(entry.result);
        case vtrace::Entry::kInstanceResult: return " = instance " + std::to_string(entry.result);
        case vtrace::Entry::kNullResult: return " = no instance";
        case vtrace::Entry::kNoResult: break;
    }
    return "";
}

// The record's bytes, decoded when the vendor header knows its layout.
void RecordLines(std::vector<std::string>& lines, const std::string& indent, const std::string& function,
                 const vtrace::Arg& arg, const std::vector<uint8_t>& bytes, const char* when) {
    // With `when` empty the space before it goes too: "status:" as against "status after:". An
    // argument without a name is labelled with its record type.
    std::string label = indent + Displayed(arg.name.empty() ? arg.RecordType() : arg.name) + (*when ? " " : "") + when + ":";
    const vtrace::Layout* layout = vtrace::LayoutFor(function, arg);
    // Tested before the layout, so an untouched buffer takes one short line whether or not its
    // layout is known.
    if (AllZero(bytes)) {
        lines.push_back(label + " all zero");
        return;
    }
    if (!layout) {
        lines.push_back(label + " " + vtrace::Hex(bytes.data(), bytes.size()));
        return;
    }
    std::vector<std::string> fields = vtrace::Decode(*layout, bytes.data(), bytes.size());
    for (std::string& field : fields) field = Displayed(field, display::Backslashes::kAsIs);
    if (fields.empty()) fields.push_back("all zero");
    // One field shares the label's line while both together, indent included, stay under 100
    // characters: a label of 40 takes a field of 59, but a field of 60 goes on a line below.
    if (fields.size() == 1 && fields[0].size() + label.size() < 100) {
        lines.push_back(label + " " + fields[0]);
        return;
    }
    lines.push_back(label);
    for (const std::string& field : fields) lines.push_back(indent + "  " + field);
}

// Writes one line for the call or event, then the contents of its record arguments below it. Time
// takes 10 columns and thread 6, each followed by two spaces, so the entry's text starts after 20;
// what happened inside an event stands four further in.
void EntryLines(std::vector<std::string>& lines, const vtrace::Entry& entry, const std::string& thread) {
    std::string indent = entry.inEvent ? "    " : "";
    std::string head = Padded(Ms(entry.ms), 10) + "  " + Padded(thread, 6) + "  " + indent;
    std::string args;
    for (const vtrace::Arg& arg : entry.args) args += (args.empty() ? "" : ", ") + ArgText(arg);
    std::string name = Displayed(entry.name);
    std::string text = entry.kind == vtrace::Entry::kEvent ? "event " + name + "(" + args + ")" +
                                                                 (entry.delivered ? "" : ", no relay to hand it to")
                                                           : name + "(" + args + ")" + ResultText(entry);
    // Zero in `instance` or `inEvent` means there is none, and nothing is added.
    if (entry.instance) text += ", instance " + std::to_string(entry.instance);
    if (entry.missing) text += ", missing from the target";
    if (entry.inEvent) text += ", inside event #" + std::to_string(entry.inEvent);
    // Durations under one millisecond are left out; a call from 10.0 to 12.5 ms ends in "[2.5
    // ms]".
    if (entry.endMs - entry.ms >= 1) text += "  [" + Fixed(entry.endMs - entry.ms, 1) + " ms]";
    lines.push_back(head + "#" + std::to_string(entry.seq) + " " + text);
    // The widths repeat those of the head above; change both together or the records no longer
    // line up under their entry.
    std::string under = std::string(10 + 2 + 6 + 2, ' ') + indent + "    ";
    for (const vtrace::Arg& arg : entry.args) {
        if (arg.kind != vtrace::Arg::kRecord) continue;
        // With no second copy of the bytes there is nothing to tell apart, so the record is listed
        // once without "before" or "after".
        if (!arg.hasAfter) {
            RecordLines(lines, under, entry.name, arg, arg.before, "");
            continue;
        }
        // The earlier bytes are listed only if they add something: a buffer handed over as zeros,
        // or one the call left unchanged, appears once, under "after".
        if (!AllZero(arg.before) && arg.before != arg.after) RecordLines(lines, under, entry.name, arg, arg.before, "before");
        RecordLines(lines, under, entry.name, arg, arg.after, "after");
    }
}

// Two host calls that a poll repeats: the same call, answered the same.
bool Repeats(const vtrace::Entry& a, const vtrace::Entry& b) {
    // Events, and calls made inside an event, are not folded, so each keeps its own line and
    // place. Times are not compared, so a poll folds whatever the pauses between its calls.
    if (a.kind != vtrace::Entry::kCall || b.kind != vtrace::Entry::kCall || a.name != b.name || a.inEvent ||
        b.inEvent || a.resultKind != b.resultKind || a.result != b.result || a.args.size() != b.args.size()) {
        return false;
    }
    for (size_t i = 0; i < a.args.size(); ++i) {
        const vtrace::Arg &x = a.args[i], &y = b.args[i];
        // One differing byte in a record ends the run, so a changed answer gets its own listing.
        if (x.kind != y.kind || x.number != y.number || x.before != y.before || x.after != y.after) return false;
    }
    return true;
}

}  // namespace

// Goes over the entries twice. The first pass counts them and numbers the threads, because the
// totals and the thread legend stand above the entries; the second lists the entries, marks gaps
// in their numbering and folds repeated polls.
std::vector<std::string> TraceListing(const std::string& path) {
    vtrace::Trace trace = Read(path);
    const vtrace::Entry& header = *trace.Header();
    std::vector<std::string> lines;
    lines.push_back("Trace " + path + ": format version " + std::to_string(header.version) + ", recorded " +
                    Displayed(header.started) + " on " + Displayed(header.platform) + " (" +
                    std::to_string(header.pointerBits) + "-bit)" +
                    (trace.headers.size() > 1 ? ", " + std::to_string(trace.headers.size()) + " files" : ""));
    std::string lacking;
    for (const std::string& name : header.lacking) lacking += (lacking.empty() ? "" : ", ") + Displayed(name);
    lines.push_back("Target SDK " + Displayed(header.target) +
                    (lacking.empty() ? ", with every function" : ", lacking " + lacking));

    std::map<uint64_t, std::string> threads;  // numbered in the order they appear
    std::set<std::string> functions;
    size_t calls = 0, events = 0;
    double last = 0;
    for (const vtrace::Entry& entry : trace.entries) {
        if (entry.kind == vtrace::Entry::kCall || entry.kind == vtrace::Entry::kEvent) {
            // Since C++17 the right side of an assignment is evaluated first, so size() does not
            // yet count the new thread: the first one gets "1", the second "2".
            if (!threads.count(entry.thread)) threads[entry.thread] = std::to_string(threads.size() + 1);
            (entry.kind == vtrace::Entry::kCall ? calls : events)++;
            if (entry.kind == vtrace::Entry::kCall) functions.insert(entry.name);
        }
        // The latest end is searched for, since an entry that began early can end after those that
        // follow it.
        if (entry.endMs > last) last = entry.endMs;
    }
    lines.push_back(std::to_string(calls) + " calls of " + std::to_string(functions.size()) + " functions and " +
                    std::to_string(events) + " events on " + std::to_string(threads.size()) + " threads, over " +
                    Fixed(last / 1000, 3) + " s");
    std::string legend;
    // The map is sorted by recorded thread id, not by the short number: if 900 appears first and
    // 100 second, the legend reads "2 is 100, 1 is 900".
    for (const auto& thread : threads) legend += (legend.empty() ? "" : ", ") + thread.second + " is " + std::to_string(thread.first);
    if (!legend.empty()) lines.push_back("Threads: " + legend);
    lines.push_back("");
    lines.push_back(Padded("ms", 10) + "  " + Padded("thread", 6) + "  #seq call or event");

    // Zero means no entry has been seen yet, so a trace may begin at any number without a gap
    // being reported.
    uint64_t expected = 0;
    for (size_t i = 0; i < trace.entries.size(); ++i) {
        const vtrace::Entry& entry = trace.entries[i];
        // After entry #7 the next expected is 8; if #12 follows, the line names #8 to #11.
        if (expected && entry.seq > expected) {
            lines.push_back("           (entries #" + std::to_string(expected) + " to #" + std::to_string(entry.seq - 1) +
                            " are not in the trace: a file of it was removed, or they were dropped)");
        }
        expected = entry.seq + 1;
        switch (entry.kind) {
            // The `continue` here belongs to the for loop, so notes and the recorder's end skip
            // the call listing below; `expected` has already moved past them.
            case vtrace::Entry::kNote: lines.push_back(Padded(Ms(entry.ms), 10) + "  note: " + Displayed(entry.text)); continue;
            case vtrace::Entry::kEnd: lines.push_back(Padded(Ms(entry.ms), 10) + "  the recorder was unloaded"); continue;
            default: break;
        }
        // A poll repeated with the same answer is listed once.
        size_t same = i;
        while (same + 1 < trace.entries.size() && Repeats(entry, trace.entries[same + 1])) ++same;
        EntryLines(lines, entry, threads[entry.thread]);
        // With five equal calls in a row the first is listed and `same - i` is 4. A note or an
        // event between two calls ends the run, as Repeats accepts calls alone.
        if (same > i) {
            lines.push_back(std::string(20, ' ') + "... and " + std::to_string(same - i) +
                            " more times the same, until " + Ms(trace.entries[same].ms) + " ms");
            i = same;
            // `expected` has to move along with `i`; otherwise the folded entries would be
            // reported as absent from the trace.
            expected = trace.entries[same].seq + 1;
        }
    }
    for (const std::string& problem : trace.problems) lines.push_back("Not read: " + Displayed(problem));
    if (trace.problemsDropped) lines.push_back("Not read: " + std::to_string(trace.problemsDropped) + " more lines");
    return lines;
}

// Gathers the counts in one pass and then writes them as a single object. Texts are passed to the
// writer as the trace holds them, without Displayed, which serves the listing for people.
std::string TraceSummaryJson(const std::string& path) {
    vtrace::Trace trace = Read(path);
    const vtrace::Entry& header = *trace.Header();
    std::map<std::string, uint64_t> functions;
    std::set<uint64_t> threads;
    uint64_t events = 0;
    for (const vtrace::Entry& entry : trace.entries) {
        if (entry.kind == vtrace::Entry::kCall) ++functions[entry.name];
        if (entry.kind == vtrace::Entry::kEvent) ++events;
        // Notes and the recorder's end do not add a thread, which keeps this count equal to the
        // one in the listing.
        if (entry.kind == vtrace::Entry::kCall || entry.kind == vtrace::Entry::kEvent) threads.insert(entry.thread);
    }
    Json json;
    json.Begin().Field("file", path).Field("version", header.version).Field("platform", header.platform);
    json.Field("pointer_bits", header.pointerBits).Field("started", header.started).Field("target", header.target);
    json.Key("lacking").BeginArray();
    for (const std::string& name : header.lacking) json.String(name);
    json.EndArray();
    json.Key("calls").Begin();
    // One member per called function with its number of calls, in the map's name order, so the
    // output does not depend on which was called first.
    for (const auto& function : functions) json.Field(function.first, function.second);
    json.End();
    json.Field("events", events).Field("threads", static_cast<uint64_t>(threads.size()));
    json.Field("files", static_cast<uint64_t>(trace.headers.size()));
    json.Key("problems").BeginArray();
    for (const std::string& problem : trace.problems) json.String(problem);
    json.EndArray().Field("more_problems", static_cast<uint64_t>(trace.problemsDropped)).End();
    return json.Text();
}

}  // namespace zarncm
