// `events`: prints the adapter's events as they arrive, for a while or until
// interrupted, around an optional connection.
#include "events.h"

#include <atomic>
#include <csignal>
#include <vector>

#include "arguments.h"
#include "command_runs.h"
#include "connection.h"
#include "console.h"

namespace zarncm {

namespace {

const char* const kSubscribeExports[] = {"ZarnWiMaxSubscribeDeviceStatusChange", "ZarnWiMaxSubscribeDeviceInsertRemove",
                                         "ZarnWiMaxSubscribeConnectToNetwork", "ZarnWiMaxSubscribeDisconnectToNetwork"};

// Set by the signal handler and polled by the loop in RunEvents. The handler does nothing but
// store the flag, since little else is allowed inside one.
std::atomic<bool> g_interrupted{false};
extern "C" void OnInterrupt(int) { g_interrupted = true; }

// Pads the time to seven characters so the texts line up: 12.34 gets two blanks in front. A longer
// time is kept whole, and the size test stops the unsigned subtraction from wrapping.
std::string EventLine(const EventRecord& event) {
    std::string stamp = Fixed(event.seconds, 2);
    return "[" + std::string(stamp.size() < 7 ? 7 - stamp.size() : 0, ' ') + stamp + "s] " + EventText(event);
}

// While it lives, each event is printed as it arrives and Ctrl-C sets
// g_interrupted; both are undone however the command ends.
class PrintingEvents {
public:
    explicit PrintingEvents(bool json) {
        // `json` is captured by value because the listener outlives this constructor's parameter.
        EventHub::Get().SetListener([json](const EventRecord& event) {
            if (json) {
                Json line;
                EventJson(line, event);
                Line(line.Text());
            } else {
                Line(EventLine(event));
            }
        });
        // Cleared before the handler goes in; the other order could wipe out an early Ctrl-C.
        g_interrupted = false;
        previous_ = std::signal(SIGINT, OnInterrupt);
    }
    ~PrintingEvents() {
        std::signal(SIGINT, previous_);
        EventHub::Get().SetListener(nullptr);
    }
    // A copy would put back the signal handler and clear the listener a second time, while the
    // first object is still in use.
    PrintingEvents(const PrintingEvents&) = delete;
    PrintingEvents& operator=(const PrintingEvents&) = delete;

private:
    void (*previous_)(int) = SIG_DFL;
};

}  // namespace

std::string MissingSubscriptions(const Adapter& adapter) {
    std::vector<std::string> missing;
    for (const char* name : kSubscribeExports) {
        if (!adapter.Has(name)) missing.push_back(name);
    }
    return ListText(missing);
}

void EventJson(Json& json, const EventRecord& event) {
    json.Begin().Field("event", EventKindName(event.kind)).Field("value", event.value);
    // Only status events carry these two members.
    if (event.kind == EventRecord::kStatus) json.Field("detail", event.detail).Field("status_name", StatusName(event.value));
    json.Field("seconds", event.seconds).Field("text", EventText(event)).End();
}

void RunEvents(Context& context) {
    CommandArgs args = ParseArgs(context, "events", {"--for", "--connect", "--timeout"}, 0, 0);
    double duration = Seconds(args, "--for", 0);
    // Decided by the option's absence, not by a zero duration: "--for 0" ends at once instead of
    // listening forever.
    bool forever = !args.Has("--for");
    double timeout = Seconds(args, "--timeout", 10);
    context.host.Ensure(Host::Level::kApi);
    std::vector<std::string> kinds = context.host.Subscribe();
    std::string missing = MissingSubscriptions(context.adapter);
    // The exit code tells an adapter without the exports from one that has them but where no
    // subscription succeeded. If only some are lacking, the command warns on stderr and goes on
    // with the rest.
    if (kinds.empty()) throw Failure(missing.empty() ? kExitFailed : kExitAdapter,
                                     missing.empty() ? "no event subscription succeeded" : "the adapter does not export " + missing);
    if (!missing.empty()) ErrorLine("zarncm: events: not subscribed: the adapter does not export " + missing);
    bool json = context.json;
    // Must stand before the radio level is reached and the connection is made, so that events
    // raised by those steps are printed too. If a later step throws, its destructor still undoes
    // the handler and the listener.
    PrintingEvents printing(json);
    if (!json) {
        Line("Listening for " + ListText(kinds) + " events" +
             (forever ? " until interrupted (Ctrl-C)" : " for " + Fixed(duration, 1) + " s") + ".");
    }
    // The duration counts from here, so opening the device and connecting use up part of it.
    double start = Elapsed();
    context.host.Ensure(Host::Level::kRadio);
    bool connected = false;
    if (args.Has("--connect")) {
        ConnectOutcome outcome = ConnectTo(context, args.options["--connect"], timeout);
        connected = outcome.connected;
        if (!json) Line(Sentence(OutcomeText(outcome)));
    }
    while (!g_interrupted && (forever || Elapsed() - start < duration)) SleepFor(0.05);
    // Ends only a connection that this command made. Ctrl-C merely leaves the loop above, so this
    // also runs after an interrupt.
    if (connected) {
        DisconnectOutcome outcome = DisconnectNow(context, timeout);
        if (!json) Line(Sentence(OutcomeText(outcome)));
    }
}

}  // namespace zarncm
