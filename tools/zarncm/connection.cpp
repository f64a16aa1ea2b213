/*
 * Connects the device to a named operator and ends the connection; ConnectTo and DisconnectNow
 * return an outcome, and the two commands print it. Both call their export, then poll the device
 * status, woken early by events from the shared EventHub, and finally give the matching events
 * time to arrive. The event count is taken before the export is called, so that events sent during
 * the call are not missed. Running out of time is reported in the outcome, while a refused call
 * throws.
 */
#include "connection.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include "arguments.h"
#include "command_runs.h"
#include "console.h"
#include "scan.h"
#include "status.h"

namespace zarncm {

namespace {

// Polls the device status until `done` says so or `timeout` has passed.
// Reads the device status until `done` says so or `timeout` has passed,
// woken by each status event; without one the status is read every 50 ms.
bool WaitForStatus(Context& context, double timeout, uint32_t& status, const std::function<bool(uint32_t)>& done) {
    double deadline = Elapsed() + timeout;
    for (;;) {
        // Counted before the status is read: an event that arrives between the read and the wait
        // then has number seen or later and ends the wait at once.
        size_t seen = EventHub::Get().Count();
        // A failed read counts as not done yet and is tried again until the deadline. The status
        // is read once even with a timeout of 0.
        if (context.host.Status(status) == ZARNWIMAX_OK && done(status)) return true;
        double left = deadline - Elapsed();
        if (left <= 0) return false;
        // With 0.0305 s left the wait is 30 + 1 = 31 ms; the extra millisecond keeps the last
        // waits from being 0 ms and spinning.
        auto poll = std::chrono::milliseconds(left < 0.05 ? static_cast<int>(left * 1000) + 1 : 50);
        EventHub::Get().WaitFor(EventRecord::kStatus, seen, poll);
    }
}

// Lets the relayed events that belong to a change just seen arrive first:
// the event of `kind` and the status event that reports `status`.
void AwaitEvents(Context& context, EventRecord::Kind kind, uint32_t status, size_t first) {
    // Applies to each wait, so both together can take up to 4 seconds; a wait that runs out is not
    // an error.
    const auto patience = std::chrono::milliseconds(2000);
    if (context.host.Subscribed(kind)) EventHub::Get().WaitFor(kind, first, patience);
    if (context.host.Subscribed(EventRecord::kStatus)) {
        // Only an event carrying this status will do, so one for an intermediate state does not
        // end the wait.
        EventHub::Get().WaitFor(EventRecord::kStatus, first, patience, &status);
    }
}

std::string Folded(std::string text) {
    // tolower is undefined for most negative values, which a plain char can hold for bytes above
    // 127.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Refuses an operator that the network list does not show, naming those it does.
void CheckInRange(Context& context, const std::string& name) {
    // Without the list export there is nothing to check against, and the connect is tried anyway.
    if (!context.adapter.Has("ZarnWiMaxGetNetworkList")) return;
    Scan scan = ScanNetworks(context);
    std::vector<std::string> names;
    std::string alike;  // a name that differs only in letter case
    for (const Network& network : scan.networks) {
        if (network.name == name) return;
        if (Folded(network.name) == Folded(name)) alike = network.name;
        if (std::find(names.begin(), names.end(), network.name) == names.end()) names.push_back(network.name);
    }
    // Converted only now, as the comparisons above need the names as received.
    for (std::string& shown : names) shown = Displayed(shown);
    std::string message = "no base station of \"" + Displayed(name) + "\" in range";
    if (!alike.empty()) {
        message += "; names match exactly: did you mean \"" + Displayed(alike) + "\"?";
    } else if (!names.empty()) {
        message += "; in range: " + ListText(names);
    }
    throw Failure(kExitFailed, message);
}

// The outcome as one JSON text, or as a sentence for people.
template <typename Outcome>
void PrintOutcome(const Context& context, const Outcome& outcome) {
    if (context.json) {
        Json json;
        OutcomeJson(json, outcome);
        Line(json.Text());
    } else {
        Line(Sentence(OutcomeText(outcome)));
    }
}

}  // namespace

// Brings the radio up, subscribes to events, asks for the connection and waits for it. If the time
// runs out, connected is false and no disconnect is issued, so the attempt is left to the device.
ConnectOutcome ConnectTo(Context& context, const std::string& name, double timeout) {
    context.adapter.Require({"ZarnWiMaxConnectToNetwork", "ZarnWiMaxGetDeviceStatus"});
    context.host.Ensure(Host::Level::kRadio);
    context.host.Subscribe();
    ConnectOutcome outcome;
    outcome.name = name;
    size_t firstEvent = EventHub::Get().Count();
    double start = Elapsed();
    std::u16string wide = hostkit::Utf16(name);
    ZarnResult result = context.adapter.api().ZarnWiMaxConnectToNetwork(&context.host.device(), wide.c_str());
    if (result != ZARNWIMAX_OK) {
        throw Failure(kExitFailed, CallFailed("ZarnWiMaxConnectToNetwork", result) + " for \"" + Displayed(name) + "\"");
    }
    // An OK result alone is not taken as a connection; the device has to report kStatusConnected.
    outcome.connected = WaitForStatus(context, timeout, outcome.status, [](uint32_t s) { return s == kStatusConnected; });
    outcome.seconds = Elapsed() - start;
    if (outcome.connected) {
        AwaitEvents(context, EventRecord::kConnect, outcome.status, firstEvent);
        outcome.haveNsp = QueryConnected(context, outcome.nsp);
    }
    return outcome;
}

// Needs only an open device and does not subscribe itself; AwaitEvents waits just for kinds
// subscribed earlier.
DisconnectOutcome DisconnectNow(Context& context, double timeout) {
    context.adapter.Require({"ZarnWiMaxDisconnectFromNetwork", "ZarnWiMaxGetDeviceStatus"});
    context.host.Ensure(Host::Level::kDevice);
    DisconnectOutcome outcome;
    uint32_t before = 0;
    context.host.Status(before);
    // A link still being set up counts too, so its end is waited for like that of a finished one.
    outcome.wasConnected = before == kStatusConnected || before == kStatusConnecting;
    size_t firstEvent = EventHub::Get().Count();
    double start = Elapsed();
    ZarnResult result = context.adapter.api().ZarnWiMaxDisconnectFromNetwork(&context.host.device());
    if (result != ZARNWIMAX_OK) throw Failure(kExitFailed, CallFailed("ZarnWiMaxDisconnectFromNetwork", result));
    outcome.status = before;
    if (!outcome.wasConnected) {
        outcome.down = true;
        return outcome;
    }
    // Down only once the device has left every state of a link: one still
    // disconnecting when the time is up has not disconnected.
    auto linkDown = [](uint32_t s) {
        return s != kStatusConnected && s != kStatusConnecting && s != kStatusDisconnecting;
    };
    WaitForStatus(context, timeout, outcome.status, linkDown);
    outcome.down = linkDown(outcome.status);
    outcome.seconds = Elapsed() - start;
    if (outcome.down) AwaitEvents(context, EventRecord::kDisconnect, outcome.status, firstEvent);
    return outcome;
}

std::string OutcomeText(const ConnectOutcome& outcome) {
    if (!outcome.connected) {
        return "not connected after " + Fixed(outcome.seconds, 1) + " s (device " + StatusName(outcome.status) + ")";
    }
    std::string text = "connected to " + Displayed(outcome.name) + " in " + Fixed(outcome.seconds, 1) + " s";
    if (outcome.haveNsp) {
        text += " through base station " + BsidText(outcome.nsp.BSID) + " (" + SignalText(outcome.nsp.RSSI) +
                ", CINR " + std::to_string(CinrDb(outcome.nsp.CINR)) + " dB)";
    }
    return text;
}

// wasConnected is tested first because a device without a link also has down set and would
// otherwise read as disconnected.
std::string OutcomeText(const DisconnectOutcome& outcome) {
    if (!outcome.wasConnected) return "not connected; nothing to end";
    if (!outcome.down) return "still " + StatusName(outcome.status) + " after " + Fixed(outcome.seconds, 1) + " s";
    return "disconnected in " + Fixed(outcome.seconds, 1) + " s (device " + StatusName(outcome.status) + ")";
}

void OutcomeJson(Json& json, const ConnectOutcome& outcome) {
    json.Begin().Field("operator", outcome.name).Field("connected", outcome.connected).Field("seconds", outcome.seconds);
    json.Field("status", outcome.status).Field("status_name", StatusName(outcome.status));
    json.FieldOrNull("base_station", outcome.haveNsp, [&](Json& j) { ConnectedJson(j, outcome.nsp); });
    json.End();
}

void OutcomeJson(Json& json, const DisconnectOutcome& outcome) {
    json.Begin().Field("was_connected", outcome.wasConnected).Field("disconnected", outcome.down);
    json.Field("seconds", outcome.seconds).Field("status", outcome.status).Field("status_name", StatusName(outcome.status));
    json.End();
}

void RunConnect(Context& context) {
    CommandArgs args = ParseArgs(context, "connect", {"--timeout"}, 1, 1);
    double timeout = Seconds(args, "--timeout", 10);
    const std::string& name = args.positionals[0];
    // Checked before the scan, so a missing export is reported without waiting for one.
    context.adapter.Require({"ZarnWiMaxConnectToNetwork"});
    CheckInRange(context, name);
    if (!context.json) Line("Connecting to " + Displayed(name) + " ...");
    ConnectOutcome outcome = ConnectTo(context, name, timeout);
    PrintOutcome(context, outcome);
    // Thrown after the outcome is printed, so a timeout gives both the report and kExitFailed.
    if (!outcome.connected) throw Failure(kExitFailed, "did not connect within " + Fixed(timeout, 1) + " s");
}

void RunDisconnect(Context& context) {
    CommandArgs args = ParseArgs(context, "disconnect", {"--timeout"}, 0, 0);
    DisconnectOutcome outcome = DisconnectNow(context, Seconds(args, "--timeout", 10));
    PrintOutcome(context, outcome);
    // A device that had no link has down set, so it does not fail here.
    if (!outcome.down) throw Failure(kExitFailed, "the device is still " + StatusName(outcome.status));
}

}  // namespace zarncm
