// `monitor`: the device and its link, live, for as long as it runs or for
// --for SECONDS.  Once a second it lists the device, reads its status, its
// link and traffic and the stations in range, as a connection manager does;
// a device that comes back into the list is opened again.  Ctrl-C ends it:
// the connection it made is ended, the device closed, the adapter released.
#include "monitor.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>

#include "arguments.h"
#include "command_runs.h"
#include "connection.h"
#include "console.h"
#include "events.h"
#include "scenario_choice.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace zarncm {

namespace {

std::atomic<bool> g_interrupted{false};
extern "C" void OnMonitorInterrupt(int) { g_interrupted = true; }

enum class Output { kScreen, kLines, kJson };

// The events the adapter relays while the monitor runs, and its own notices:
// printed at once as lines, or kept for the screen, which is drawn again
// when one arrives (the newest it shows, and a count of those before them).
// While it lives, Ctrl-C sets g_interrupted.
class Feed {
public:
    explicit Feed(Output output) : output_(output) {
        EventHub::Get().SetListener([this](const EventRecord& event) { Arrived(event); });
        g_interrupted = false;
        previous_ = std::signal(SIGINT, OnMonitorInterrupt);
    }
    ~Feed() {
        std::signal(SIGINT, previous_);
        EventHub::Get().SetListener(nullptr);
    }
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;

    void Note(const std::string& text) {
        double now = Elapsed();
        if (output_ == Output::kJson) {
            Json json;
            json.Begin().Field("notice", text).Field("seconds", now).End();
            Line(json.Text());
        } else if (output_ == Output::kLines) {
            Line(Stamp(now) + text);
        } else {
            Keep(Stamp(now) + text);
        }
    }

    // Waits until Elapsed() reaches `deadline`, or less when something new
    // is to be drawn or Ctrl-C was pressed; true when something new is.
    bool Wait(double deadline) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (fresh_) {
                fresh_ = false;
                return true;
            }
            double left = deadline - Elapsed();
            if (left <= 0 || g_interrupted) return false;
            changed_.wait_for(lock, std::chrono::duration<double>(std::min(left, 0.05)));
        }
    }

    // The events and notices the screen shows, and the count of those before them.
    void Kept(MonitorView& view) {
        std::lock_guard<std::mutex> guard(mutex_);
        view.events.assign(kept_.begin(), kept_.end());
        view.earlier = earlier_;
    }

private:
    // On the modem's event thread.
    void Arrived(const EventRecord& event) {
        if (output_ == Output::kJson) {
            Json json;
            EventJson(json, event);
            Line(json.Text());
        } else if (output_ == Output::kLines) {
            Line(Stamp(event.seconds) + "event: " + EventText(event));
        } else {
            Keep(Stamp(event.seconds) + EventText(event));
        }
    }

    void Keep(const std::string& text) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            kept_.push_back(text);
            if (kept_.size() > kEventsShown) {
                kept_.pop_front();
                ++earlier_;
            }
            fresh_ = true;
        }
        changed_.notify_all();
    }

    Output output_;
    void (*previous_)(int) = SIG_DFL;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> kept_;
    size_t earlier_ = 0;
    bool fresh_ = false;
};

// Lets the console read the sequences that move the cursor (Windows 10 on).
void PrepareTerminal() {
#if defined(_WIN32)
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode)) SetConsoleMode(out, mode | 0x0004 /* ENABLE_VIRTUAL_TERMINAL_PROCESSING */);
#endif
}

// The terminal's width in columns (80 when it does not say).
size_t TerminalColumns() {
#if defined(_WIN32)
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
        return static_cast<size_t>(info.srWindow.Right - info.srWindow.Left + 1);
    }
#else
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
#endif
    return 80;
}

// `line` cut to `columns` characters (UTF-8 text, one column a character).
std::string Clipped(const std::string& line, size_t columns) {
    size_t characters = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        bool starts = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        if (starts && ++characters > columns) return line.substr(0, i);
    }
    return line;
}

// Draws the screen over the one before: from the top left, each line cut to
// the terminal's width and cleared to its end, and whatever lay below
// cleared.
void Draw(const std::vector<std::string>& lines, bool first) {
    std::string frame = first ? "\x1b[?25l\x1b[2J" : "";
    frame += "\x1b[H";
    size_t columns = TerminalColumns();
    for (const std::string& line : lines) frame += Clipped(line, columns) + "\x1b[K\n";
    frame += "\x1b[J";
    frame.pop_back();  // Line ends it
    Line(frame);
}

// A device that has come back into the list is opened again, its radio on.
void Reopen(Context& context, Feed& feed) {
    ZarnResult opened = context.host.OpenDevice();
    if (opened != ZARNWIMAX_OK) {
        feed.Note("the device is back in the list; " + CallFailed("ZarnWiMaxDeviceOpen", opened));
        return;
    }
    ZarnResult powered = context.host.PowerOn();
    feed.Note(powered == ZARNWIMAX_OK ? "the device is back in the list: opened it again"
                                      : "the device is back in the list and open; " +
                                            CallFailed("ZarnWiMaxControlPower", powered));
}

// Bytes a second from the counters of the look before, while connected all along.
void Rates(const MonitorSample* previous, MonitorSample& sample) {
    if (!previous || !previous->Connected() || !sample.Connected()) return;
    if (!previous->status.statistics.ok || !sample.status.statistics.ok) return;
    const ZarnLinkStatistics& before = previous->status.statistics.value;
    const ZarnLinkStatistics& now = sample.status.statistics.value;
    double seconds = sample.seconds - previous->seconds;
    if (seconds <= 0 || now.Counter1 < before.Counter1 || now.Counter2 < before.Counter2) return;
    sample.haveRates = true;
    sample.receivedRate = static_cast<double>(now.Counter1 - before.Counter1) / seconds;
    sample.sentRate = static_cast<double>(now.Counter2 - before.Counter2) / seconds;
}

constexpr uint32_t kStatusRadioOff = 2;

MonitorSample Look(Context& context, const MonitorSample* previous, size_t number, Feed& feed) {
    MonitorSample sample;
    sample.number = number;
    sample.seconds = Elapsed();
    std::vector<ZarnDeviceListEntry> devices;
    ZarnResult listed = context.host.ListDevices(devices);
    if (listed != ZARNWIMAX_OK) {
        sample.present.problem = CallFailed("ZarnWiMaxGetListDevice", listed);
        return sample;
    }
    sample.present.ok = true;
    sample.present.value = !devices.empty();
    if (!sample.present.value) return sample;
    if (previous && previous->present.ok && !previous->present.value) Reopen(context, feed);
    try {
        sample.status = GatherStatus(context);
        sample.haveStatus = true;
    } catch (const Failure& failure) {
        sample.statusProblem = failure.what();
        return sample;
    }
    if (previous && previous->HaveLink() && sample.HaveLink()) {
        const uint8_t* before = previous->status.link.value.BSID;
        const uint8_t* now = sample.status.link.value.BSID;
        if (std::memcmp(before, now, 6) != 0) {
            feed.Note("handed over from " + BsidText(before) + " to " + BsidText(now));
        }
    }
    if (sample.status.status != kStatusRadioOff) {
        try {
            sample.scan.value = ScanNetworks(context);
            sample.scan.ok = true;
        } catch (const Failure& failure) {
            sample.scan.problem = failure.what();
        }
    }
    Rates(previous, sample);
    return sample;
}

struct MonitorOptions {
    bool forever = true;
    double duration = 0;
    double timeout = 10;
    std::string connect;  // "" for none
};

MonitorOptions Options(const CommandArgs& args) {
    MonitorOptions options;
    options.forever = !args.Has("--for");
    options.duration = Seconds(args, "--for", 0);
    options.timeout = Seconds(args, "--timeout", 10);
    if (args.Has("--connect")) options.connect = args.options.at("--connect");
    return options;
}

std::string Title(const CommandArgs& args, const MonitorOptions& options) {
    std::string title = "zarncm monitor";
    if (args.Has("--scenario")) title += ", scenario " + args.options.at("--scenario");
    if (!options.forever) title += ", for " + Fixed(options.duration, 0) + " s";
    return title;
}

// Subscribes to the relayed events, saying which cannot be had.
void Subscribe(Context& context) {
    context.host.Ensure(Host::Level::kApi);
    std::vector<std::string> kinds = context.host.Subscribe();
    std::string missing = MissingSubscriptions(context.adapter);
    if (!missing.empty()) ErrorLine("zarncm: monitor: not subscribed: the adapter does not export " + missing);
}

// {"connect": ...} or {"disconnect": ...}, a JSON line of its own.
template <typename Outcome>
void OutcomeLine(const char* key, const Outcome& outcome) {
    Json json;
    json.Begin().Key(key);
    OutcomeJson(json, outcome);
    Line(json.End().Text());
}

// Ends the connection the monitor made, if it is still up.
void LeaveConnection(Context& context, Output output, double timeout) {
    uint32_t status = 0;
    if (context.host.Status(status) != ZARNWIMAX_OK || (status != kStatusConnected && status != kStatusConnecting)) return;
    DisconnectOutcome outcome = DisconnectNow(context, timeout);
    if (output == Output::kJson) {
        OutcomeLine("disconnect", outcome);
    } else {
        Line(Sentence(OutcomeText(outcome)));
    }
}

}  // namespace

void RunMonitor(Context& context) {
    CommandArgs args = ParseArgs(context, "monitor", {"--for", "--connect", "--timeout", "--scenario"}, 0, 0);
    MonitorOptions options = Options(args);
    ChooseScenario(context, args);
    context.adapter.Require({"ZarnWiMaxGetListDevice", "ZarnWiMaxGetDeviceStatus"});
    Output output = context.json ? Output::kJson : StdoutIsTerminal() ? Output::kScreen : Output::kLines;
    Feed feed(output);  // before the subscriptions, so that it sees their first events
    Subscribe(context);
    context.host.Ensure(Host::Level::kRadio);
    if (output == Output::kLines) {
        Line("Monitoring " + Displayed(context.host.DeviceName()) + " once a second " +
             (options.forever ? "until interrupted (Ctrl-C)" : "for " + Fixed(options.duration, 1) + " s") + ".");
    }
    bool connecting = !options.connect.empty();
    if (connecting) {
        ConnectOutcome outcome = ConnectTo(context, options.connect, options.timeout);
        if (output == Output::kJson) {
            OutcomeLine("connect", outcome);
        } else {
            feed.Note(OutcomeText(outcome));
        }
    }
    if (output == Output::kScreen) PrepareTerminal();

    MonitorView view;
    view.title = Title(args, options);
    view.started = Elapsed();
    SignalHistory history;
    MonitorSample sample;
    size_t looks = 0;
    auto over = [&] { return g_interrupted || (!options.forever && Elapsed() - view.started >= options.duration); };
    do {
        MonitorSample next = Look(context, looks ? &sample : nullptr, looks, feed);
        sample = next;
        ++looks;
        history.Add(sample);
        if (output == Output::kJson) {
            Json json;
            SampleJson(json, sample);
            Line(json.Text());
        } else if (output == Output::kLines) {
            Line(SampleLine(sample));
        }
        // The next look a second after this one's turn; a look that took
        // longer is followed at once.
        double turn = view.started + static_cast<double>(looks);
        if (turn < Elapsed()) turn = Elapsed();
        if (!options.forever) turn = std::min(turn, view.started + options.duration);
        bool drawn = false;
        do {
            if (output == Output::kScreen) {
                feed.Kept(view);
                Draw(ScreenLines(sample, history, view, Elapsed()), looks == 1 && !drawn);
                drawn = true;
            }
        } while (feed.Wait(turn));
    } while (!over());

    if (output == Output::kScreen) Line("\x1b[?25h");  // the cursor again
    if (connecting) LeaveConnection(context, output, options.timeout);
    double seconds = Elapsed() - view.started;
    context.host.TearDown();
    bool released = context.host.level() == Host::Level::kNone && !context.host.Initialised();
    EventHub& events = EventHub::Get();
    if (output == Output::kJson) {
        // How many events arrived, and how many of them zarncm still holds.
        Json json;
        json.Begin().Key("end").Begin().Field("seconds", seconds).Field("looks", static_cast<uint64_t>(looks));
        json.Field("events", static_cast<uint64_t>(events.Count()));
        json.Field("events_kept", static_cast<uint64_t>(events.Kept()));
        json.Field("events_dropped", static_cast<uint64_t>(events.Dropped()));
        json.Field("released", released).End().End();
        Line(json.Text());
    } else {
        Line("Monitor ended after " + Fixed(seconds, 1) + " s, " + Plural(looks, "look", "looks") + " and " +
             Plural(events.Count(), "event", "events") +
             (released ? "; the device is closed and the adapter released." : "."));
    }
}

}  // namespace zarncm
