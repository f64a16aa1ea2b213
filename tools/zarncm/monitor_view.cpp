// What `monitor` shows of each look: the screen, a plain line, a JSON line.
#include <algorithm>
#include <cmath>

#include "monitor.h"

namespace zarncm {

namespace {

// The ranges the sparklines span.
constexpr int kRssiLow = -100, kRssiHigh = -40;
// The ends of both ranges are typed again in the captions in ScreenLines; change them together.
constexpr int kCinrLow = -10, kCinrHigh = 40;
// Lowest first, as Height indexes them. Each sign takes several bytes in UTF-8 but one column, so
// the byte length of a sparkline is not its width.
const char* const kHeights[] = {"\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"};
const char kNoLink[] = "\u00b7";

// A negative rate is raised to 0 first, since the cast to an unsigned type would turn it into a
// huge count.
std::string RateText(double bytesPerSecond) {
    return ByteCount(static_cast<uint64_t>(std::llround(std::max(0.0, bytesPerSecond)))) + "/s";
}

// Counter1 counts received bytes and Counter2 sent ones, as in Rates. The first look has no rates,
// so it gives totals alone. The text is empty when there are neither; ScreenLines then shows the
// problem and SampleLine leaves traffic out.
std::string TrafficText(const MonitorSample& sample) {
    std::string text;
    if (sample.haveRates) {
        text = "down " + RateText(sample.receivedRate) + ", up " + RateText(sample.sentRate);
    }
    if (sample.status.statistics.ok) {
        const ZarnLinkStatistics& s = sample.status.statistics.value;
        text += std::string(text.empty() ? "" : "; ") + ByteCount(s.Counter1) + " received, " + ByteCount(s.Counter2) +
                " sent";
    }
    return text;
}

std::string DeviceText(const MonitorSample& sample) {
    // The order matters: `present.value` means something only when `present.ok` is set, and the
    // status is read only for a listed device.
    if (!sample.present.ok) return "not available: " + sample.present.problem;
    if (!sample.present.value) return "removed: the adapter lists no device";
    if (!sample.haveStatus) return "status not available: " + sample.statusProblem;
    std::string name = sample.status.deviceName.empty() ? "device" : Displayed(sample.status.deviceName);
    return name + ", " + StatusName(sample.status.status);
}

// Pads `text` to `width` columns (ASCII text).
std::string Padded(const std::string& text, size_t width) {
    // Text that fills the width still gets one blank, so that what follows never touches it: 7
    // characters padded to 18 get 11 blanks, 18 characters get one.
    return text.size() < width ? text + std::string(width - text.size(), ' ') : text + " ";
}

// One of eight heights for `value` between `low` and `high`.
const char* Height(int value, int low, int high) {
    // Values outside the range take the nearest end, and `high` has to be above `low` for the
    // division. For -70 between -100 and -40 the part is 30 / 60 = 0.5, times 7 is 3.5, rounded to
    // 4: the fifth height.
    double part = (std::clamp(value, low, high) - low) / static_cast<double>(high - low);
    return kHeights[std::min<size_t>(7, static_cast<size_t>(std::lround(part * 7)))];
}

void InRangeLines(const MonitorSample& sample, std::vector<std::string>& lines) {
    // Adds nothing in these cases, as the Device line already tells why.
    if (!sample.present.ok || !sample.present.value || !sample.haveStatus) return;
    if (!sample.scan.ok) {
        lines.push_back(Labeled("In range", sample.scan.problem));
        return;
    }
    const Scan& scan = sample.scan.value;
    // A scan can be answered and still be empty; `scan.result` then says what the adapter
    // returned.
    if (scan.networks.empty()) {
        lines.push_back(Labeled("In range", "no base station (" + CallFailed("ZarnWiMaxGetNetworkList", scan.result) + ")"));
        return;
    }
    lines.push_back(Labeled("In range", Plural(scan.networks.size(), "base station", "base stations") + " of " +
                                            Plural(OperatorCount(scan.networks), "operator", "operators")));
    // The column without a heading marks the connected station with "*".
    Table table({"", "Operator", "BSID", "Signal", "CINR"});
    for (const Network& network : scan.networks) {
        const ZarnNetworkListEntry& e = network.entry;
        table.Add({network.connected ? "*" : "", Displayed(network.name), BsidText(e.BSID), SignalCell(e.RSSI),
                   CinrCell(e.CINR)});
    }
    for (const std::string& line : table.Lines("            ")) lines.push_back(line);
}

}  // namespace

std::string Stamp(double seconds) {
    std::string stamp = Fixed(seconds, 2);
    // Pads the number to 7 characters so that stamps line up: "3.00" gets three blanks, "1234.56"
    // none. The test keeps the unsigned subtraction from wrapping for longer numbers, which simply
    // widen the stamp.
    return "[" + std::string(stamp.size() < 7 ? 7 - stamp.size() : 0, ' ') + stamp + "s] ";
}

void SignalHistory::Add(const MonitorSample& sample) {
    // A look without a link is stored too, as a gap, so that one character stays one look. Looks
    // that take longer than a second make the line span more than a minute.
    Point point;
    if (sample.HaveLink()) {
        point.link = true;
        point.rssiDbm = RssiDbm(sample.status.link.value.RSSI);
        point.cinrDb = CinrDb(sample.status.link.value.CINR);
    }
    points_.push_back(point);
    while (points_.size() > kLooks) points_.pop_front();
}

std::string SignalHistory::Line(int Point::*value, int low, int high) const {
    // Relies on Add keeping at most kLooks points; with more, the subtraction would wrap. After 5
    // looks there are 55 blanks and 5 signs.
    std::string line(kLooks - points_.size(), ' ');
    for (const Point& point : points_) line += point.link ? Height(point.*value, low, high) : kNoLink;
    return line;
}

std::string SignalHistory::RssiLine() const { return Line(&Point::rssiDbm, kRssiLow, kRssiHigh); }
std::string SignalHistory::CinrLine() const { return Line(&Point::cinrDb, kCinrLow, kCinrHigh); }

// Called again with the same sample whenever an event arrives, so only `now` and the events in
// `view` move on between looks. The number of lines varies with the state, which Draw allows for
// by clearing what lies below.
std::vector<std::string> ScreenLines(const MonitorSample& sample, const SignalHistory& history, const MonitorView& view,
                                     double now) {
    std::vector<std::string> lines;
    lines.push_back(view.title + ", " + Duration(static_cast<uint64_t>(std::max(0.0, now - view.started))) +
                    " (Ctrl-C ends it)");
    lines.push_back("");
    lines.push_back(Labeled("Device", DeviceText(sample)));
    const std::string indent(14, ' ');
    // Both rows and their sparklines are drawn without a link as well, so the history stays in
    // view after the link is lost.
    std::string signal = "no link", cinr = "no link";
    if (sample.HaveLink()) {
        const ZarnLinkStatusInfo& l = sample.status.link.value;
        lines.push_back(Labeled("Operator", Displayed(Wide(l.NapName))));
        lines.push_back(Labeled("Base station", BsidText(l.BSID) + ", preamble " + std::to_string(l.PreambleIndex) +
                                                     ", " + FrequencyText(l.CenterFrequency)));
        signal = SignalText(l.RSSI);
        cinr = std::to_string(CinrDb(l.CINR)) + " dB";
    } else if (sample.Connected()) {
        // HaveLink is Connected plus a link that could be read, so here the device is connected
        // but reading the link failed.
        lines.push_back(Labeled("Link", "not available: " + sample.status.link.problem));
    }
    lines.push_back(Labeled("Signal", Padded(signal, 18) + "the last minute, -100 to -40 dBm:"));
    lines.push_back(indent + history.RssiLine());
    lines.push_back(Labeled("CINR", Padded(cinr, 18) + "the last minute, -10 to 40 dB:"));
    lines.push_back(indent + history.CinrLine());
    if (sample.HaveLink()) {
        const ZarnLinkStatusInfo& l = sample.status.link.value;
        lines.push_back(Labeled("Modulation", "downlink " + Displayed(Wide(l.DLMCS)) + ", uplink " + Displayed(Wide(l.ULMCS))));
    }
    // Needs only the connection: the counters may be there even when the link could not be read.
    if (sample.Connected()) {
        std::string traffic = TrafficText(sample);
        lines.push_back(Labeled("Traffic", traffic.empty() ? "not available: " + sample.status.statistics.problem : traffic));
    }
    lines.push_back("");
    InRangeLines(sample, lines);
    lines.push_back("");
    lines.push_back(view.earlier ? "Events (" + Grouped(view.earlier) + " earlier not shown)" : "Events");
    // Feed already keeps no more than kEventsShown, which makes this 0; a longer list of 11 would
    // start at index 3 and show the newest 8.
    size_t first = view.events.size() > kEventsShown ? view.events.size() - kEventsShown : 0;
    for (size_t i = first; i < view.events.size(); ++i) lines.push_back("  " + view.events[i]);
    if (view.events.empty()) lines.push_back("  none yet");
    return lines;
}

std::string SampleLine(const MonitorSample& sample) {
    std::string line = Stamp(sample.seconds);
    // Past this line the status is known to have been read, so its fields may be used.
    if (!sample.present.ok || !sample.present.value || !sample.haveStatus) return line + "device " + DeviceText(sample);
    line += StatusName(sample.status.status);
    if (sample.HaveLink()) {
        const ZarnLinkStatusInfo& l = sample.status.link.value;
        line += ", " + Displayed(Wide(l.NapName)) + " through " + BsidText(l.BSID) + ", " + SignalText(l.RSSI) +
                ", CINR " + std::to_string(CinrDb(l.CINR)) + " dB, downlink " + Displayed(Wide(l.DLMCS));
        // Given only along with a link, unlike on the screen, where a connection is enough.
        std::string traffic = TrafficText(sample);
        if (!traffic.empty()) line += ", " + traffic;
    } else if (sample.Connected()) {
        line += ", link not available: " + sample.status.link.problem;
    }
    // There is a third case that prints nothing: with the radio off Look does not scan, so there
    // is neither a result nor a problem.
    if (sample.scan.ok) {
        line += ", " + Plural(sample.scan.value.networks.size(), "base station", "base stations") + " in range";
    } else if (!sample.scan.problem.empty()) {
        line += ", network list not available: " + sample.scan.problem;
    }
    return line;
}

void SampleJson(Json& json, const MonitorSample& sample) {
    json.Begin().Field("sample", static_cast<uint64_t>(sample.number)).Field("seconds", sample.seconds);
    json.Key("present");
    // Three answers: true or false when the adapter gave its list, null when the list could not be
    // had.
    if (sample.present.ok) {
        json.Bool(sample.present.value);
    } else {
        json.Null();
    }
    // The keys are written for every look, so a reader finds the same ones whether or not there is
    // a value.
    json.FieldOrNull("status", sample.haveStatus, [&](Json& j) { StatusJson(j, sample.status); });
    json.FieldOrNull("rates", sample.haveRates, [&](Json& j) {
        j.Begin().Field("received", sample.receivedRate).Field("sent", sample.sentRate).End();
    });
    json.FieldOrNull("in_range", sample.scan.ok, [&](Json& j) {
        // NetworksJson writes fields only, so the object around them is opened and closed here.
        j.Begin();
        NetworksJson(j, sample.scan.value);
        j.End();
    });
    json.Key("problems").BeginArray();
    ProblemJson(json, "device", sample.present);
    if (sample.present.ok && sample.present.value && !sample.haveStatus) {
        // `statusProblem` is a plain string and not an Answer, so its entry is written by hand
        // instead of through ProblemJson.
        json.Begin().Field("part", "status").Field("problem", sample.statusProblem).End();
    }
    // With the radio off the scan is not ok but has no problem text; the test keeps that normal
    // state out of the list.
    if (sample.haveStatus && !sample.scan.problem.empty()) ProblemJson(json, "in_range", sample.scan);
    json.EndArray().End();
}

}  // namespace zarncm
