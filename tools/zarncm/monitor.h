// `monitor`: a live view of the device and its link.  Once a second it asks
// the adapter what a connection manager shows (monitor.cpp) and shows it
// (monitor_view.cpp): redrawn in place on a terminal, else one plain line or
// one JSON line a look, with the events between them as they arrive.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

#include "answer.h"
#include "format.h"
#include "scan.h"
#include "status.h"

namespace zarncm {

// One look at the device, its link and the stations in range.
struct MonitorSample {
    size_t number = 0;  // 0 for the first
    double seconds = 0;  // since zarncm started
    Answer<bool> present;  // whether the adapter lists a device; why not known
    bool haveStatus = false;
    StatusReport status;        // while the device is there
    std::string statusProblem;  // why there is no status, if so
    Answer<Scan> scan;          // while the device is there with its radio on
    // Bytes a second since the look before, while the traffic counters grow.
    bool haveRates = false;
    double receivedRate = 0, sentRate = 0;

    bool Connected() const { return haveStatus && status.connected; }
    bool HaveLink() const { return Connected() && status.link.ok; }
};

// The signal and CINR of the last minute, one value a look (none while no
// link was read).
class SignalHistory {
public:
    static constexpr size_t kLooks = 60;
    void Add(const MonitorSample& sample);
    // A sparkline of kLooks characters, the newest at the right: one of
    // eight heights between `low` and `high`, '·' for a look without a
    // link, blank before the monitor started.
    std::string RssiLine() const;
    std::string CinrLine() const;

private:
    struct Point {
        bool link = false;
        int rssiDbm = 0, cinrDb = 0;
    };
    std::string Line(int Point::*value, int low, int high) const;
    std::deque<Point> points_;
};

// The events and notices the screen shows: the newest.
constexpr size_t kEventsShown = 8;

// How a look is shown.
struct MonitorView {
    std::string title;          // "zarncm monitor, scenario drive-by"
    double started = 0;         // Elapsed() at the first look
    std::vector<std::string> events;  // the latest events and notices (kEventsShown at most), oldest first
    size_t earlier = 0;               // the events and notices before them
};

// The whole screen, lines without their ends (about 80 columns).
std::vector<std::string> ScreenLines(const MonitorSample& sample, const SignalHistory& history, const MonitorView& view,
                                     double now);
// One line for a look: "[  3.00s] connected, Harbor Link, ...".
std::string SampleLine(const MonitorSample& sample);
// One JSON object for a look.
void SampleJson(Json& json, const MonitorSample& sample);
// "[  3.00s] " for a time since zarncm started.
std::string Stamp(double seconds);

}  // namespace zarncm
