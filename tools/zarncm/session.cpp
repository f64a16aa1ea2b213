// `session`: a connection manager's whole session, step by step, from
// initialising the adapter to releasing it.  A step that fails skips those
// that depend on it; what was opened is closed all the same.
#include <vector>

#include "arguments.h"
#include "command_runs.h"
#include "connection.h"
#include "console.h"
#include "events.h"
#include "info.h"
#include "scan.h"
#include "scenario_choice.h"
#include "status.h"
#include "steps.h"

namespace zarncm {

namespace {

struct SessionOptions {
    std::string operatorName;  // "" for the operator of the strongest station in range
    double hold = 1;           // seconds connected before the link is read
    double timeout = 10;       // for connecting and disconnecting
};

// What the steps learn, for the steps after them and for the report.
struct SessionFindings {
    // The flags are what later code goes by: connection is also filled in by an attempt that
    // failed, while joined stays false.
    bool scanned = false;
    Scan scan;
    bool joined = false;
    ConnectOutcome connection;
    bool haveStatus = false;
    StatusReport status;
};

using Details = std::vector<std::string>;

// The outcome of a step that is one call: "ok", or a Failure naming the result.
std::string ResultOk(ZarnResult result, const char* exportName) {
    if (result != ZARNWIMAX_OK) throw Failure(kExitFailed, CallFailed(exportName, result));
    return "ok";
}

void PrintHeading(const Adapter& adapter) {
    const Api& api = adapter.api();
    // Stands in when the adapter has no query export or the query fails; the heading is not a
    // step, so neither counts against the session.
    std::string name = "the adapter";
    ZarnVersionInfo version{};
    if (api.ZarnWiMaxSDKQueryInfo && api.ZarnWiMaxSDKQueryInfo(&version) == ZARNWIMAX_OK) {
        name = Displayed(Wide(version.Name)) + " " + Displayed(Wide(version.Version));
    }
    Line("Session with " + name + " (" + adapter.Path() + ")");
    if (!adapter.Missing().empty()) Line("Exports: " + ExportsText(adapter));
}

// The kinds subscribed; some missing exports leave the step ok in part.
std::string SubscribeToEvents(Host& host, const Adapter& adapter, Steps& steps) {
    std::vector<std::string> kinds = host.Subscribe();
    std::string missing = MissingSubscriptions(adapter);
    if (kinds.empty()) throw Failure(missing.empty() ? kExitFailed : kExitAdapter, "the adapter does not export " + missing);
    if (!missing.empty()) {
        steps.NoteMissing();
        return ListText(kinds) + "; not available: " + missing;
    }
    return ListText(kinds);
}

std::string ListDevices(Host& host, Details& details) {
    std::vector<ZarnDeviceListEntry> devices;
    // ResultOk is called for its throw; the "ok" it returns is dropped because the step reports
    // the device count instead.
    ResultOk(host.ListDevices(devices), "ZarnWiMaxGetListDevice");
    if (devices.empty()) throw Failure(kExitFailed, "no WiMAX device");
    for (const ZarnDeviceListEntry& d : devices) {
        details.push_back("device " + std::to_string(d.DeviceIndex) + ": " + Displayed(Wide(d.DeviceName)));
    }
    return Plural(devices.size(), "device", "devices") + ", using " + Displayed(host.DeviceName());
}

// From nothing to an open device with its radio on; returns whether it got there.
bool BringUp(Host& host, const Adapter& adapter, Steps& steps) {
    // Each "up &&" leaves out the steps after a failure: if opening the API fails, no device is
    // listed, opened or powered, and false is returned. The host keeps the level it had reached,
    // which CloseDown reads.
    bool up = steps.Run("Initialise the adapter", [&](Details&) { return ResultOk(host.Init(), "ZarnWiMaxSDKInit"); });
    up = up && steps.Run("Open the API", [&](Details&) {
        ResultOk(host.OpenApi(), "ZarnWiMaxAPIOpen");
        return "ok, vendor SDK " + SdkVersionText(host.device().SdkVersion);
    });
    // Without events the session goes on.
    if (up) steps.Run("Subscribe to events", [&](Details&) { return SubscribeToEvents(host, adapter, steps); });
    up = up && steps.Run("List the devices", [&](Details& details) { return ListDevices(host, details); });
    up = up && steps.Run("Open the device", [&](Details&) { return ResultOk(host.OpenDevice(), "ZarnWiMaxDeviceOpen"); });
    up = up && steps.Run("Switch the radio on", [&](Details&) { return ResultOk(host.PowerOn(), "ZarnWiMaxControlPower"); });
    return up;
}

void ScanStep(Context& context, Steps& steps, SessionFindings& findings) {
    // scanned turns true only if ScanInRange returned, and that throws on an empty list, so a true
    // value also promises at least one station.
    findings.scanned = steps.Run("Scan for networks", [&](Details& details) {
        findings.scan = ScanInRange(context);
        details = NetworkLines(findings.scan);
        return Plural(findings.scan.networks.size(), "base station", "base stations") + " of " +
               Plural(OperatorCount(findings.scan.networks), "operator", "operators");
    });
}

// The operator asked for, else that of the strongest station in range ("" without a scan).
std::string ChooseOperator(const SessionOptions& options, const SessionFindings& findings) {
    if (!options.operatorName.empty() || !findings.scanned) return options.operatorName;
    const Network* best = &findings.scan.networks.front();
    for (const Network& network : findings.scan.networks) {
        // The whole list is searched because it is sorted by operator before signal: with A at 60
        // and B at 90, A comes first but B is chosen. The strict comparison keeps the earlier
        // station on a tie.
        if (network.entry.RSSI > best->entry.RSSI) best = &network;
    }
    // For an operator without a configured name this is the station's BSID in text form, which the
    // connect step takes as an operator.
    return best->name;
}

// Shared by ConnectStep and by the skip in RunSession, so both show the step under the same title.
std::string ConnectTitle(const std::string& name) {
    return "Connect to " + (name.empty() ? std::string("an operator") : Displayed(name));
}

void ConnectStep(Context& context, Steps& steps, const std::string& name, double timeout, SessionFindings& findings) {
    findings.joined = steps.Run(ConnectTitle(name), [&](Details&) {
        // Stored before the check, since the failure text is made from it too.
        findings.connection = ConnectTo(context, name, timeout);
        if (!findings.connection.connected) throw Failure(kExitFailed, OutcomeText(findings.connection));
        return OutcomeText(findings.connection);
    });
}

void ReadLinkStep(Context& context, Steps& steps, double hold, SessionFindings& findings) {
    steps.Run("Read the link status", [&](Details& details) {
        // The wait is part of the step, so a hold of 5 delays the reading by five seconds after
        // the step begins.
        SleepFor(hold);
        findings.status = GatherStatus(context);
        // Set before the link check below can throw: the step then fails, but the report still has
        // the status.
        findings.haveStatus = true;
        const StatusReport& status = findings.status;
        details = StatusLines(status);
        if (status.connected && !status.link.ok) throw Failure(kExitAdapter, status.link.problem);
        // A link lost during the hold is not a failure of this step; its text names the device's
        // state instead.
        return status.connected ? std::string("ok") : "the device is " + StatusName(status.status);
    });
}

void DisconnectStep(Context& context, Steps& steps, double timeout) {
    steps.Run("Disconnect", [&](Details&) {
        DisconnectOutcome outcome = DisconnectNow(context, timeout);
        if (!outcome.down) throw Failure(kExitFailed, OutcomeText(outcome));
        return OutcomeText(outcome);
    });
}

// Closes what the steps opened, in reverse order.
void CloseDown(Host& host, Steps& steps) {
    // The level is read again before each close, so a bring-up that stopped early closes what it
    // had reached: at kApi the device step is left out, while the API and adapter steps run.
    if (host.level() >= Host::Level::kDevice) {
        steps.Run("Close the device", [&](Details&) { return ResultOk(host.CloseDevice(), "ZarnWiMaxDeviceClose"); });
    }
    if (host.level() >= Host::Level::kApi) {
        steps.Run("Close the API", [&](Details&) { return ResultOk(host.CloseApi(), "ZarnWiMaxAPIClose"); });
    }
    if (host.Initialised()) {
        steps.Run("Release the adapter", [&](Details&) { return ResultOk(host.Uninit(), "ZarnWiMaxSDKUninit"); });
    }
    host.TearDown();
}

// EndSteps hands back the record with its outer object still open; the members added here belong
// to that object, and End must come last, before the text is taken.
std::string SessionJson(Steps& steps, const SessionFindings& findings, size_t firstEvent, bool ok) {
    Json& record = steps.EndSteps();
    if (findings.scanned) NetworksJson(record, findings.scan);
    record.FieldOrNull("joined", findings.joined, [&](Json& j) { OutcomeJson(j, findings.connection); });
    record.FieldOrNull("status", findings.haveStatus, [&](Json& j) { StatusJson(j, findings.status); });
    record.Key("events").BeginArray();
    for (const EventRecord& event : EventHub::Get().Since(firstEvent)) EventJson(record, event);
    record.EndArray().Field("ok", ok).End();
    return record.Text();
}

// One sentence on the link the session had.
std::string JoinedText(const ZarnLinkStatusInfo& l) {
    return "Joined " + Displayed(Wide(l.NapName)) + " through base station " + BsidText(l.BSID) + ": signal " +
           SignalText(l.RSSI) + ", CINR " + std::to_string(CinrDb(l.CINR)) + " dB, downlink " + Displayed(Wide(l.DLMCS)) +
           ".";
}

// A failed step outweighs an unavailable one: with one failed and two missing the message counts
// both kinds, but the exit code is kExitFailed. kExitAdapter is left for sessions where nothing
// failed.
void ThrowIfIncomplete(const Steps& steps) {
    if (steps.Complete()) return;
    std::vector<std::string> what;
    if (steps.Failed()) what.push_back(Plural(static_cast<size_t>(steps.Failed()), "step failed", "steps failed"));
    if (steps.Missing()) {
        what.push_back(Plural(static_cast<size_t>(steps.Missing()), "step not available", "steps not available"));
    }
    throw Failure(steps.Failed() ? kExitFailed : kExitAdapter, "session incomplete: " + ListText(what));
}

}  // namespace

void RunSession(Context& context) {
    CommandArgs args = ParseArgs(context, "session", {"--operator", "--hold", "--timeout", "--scenario"}, 0, 0);
    // Has to come before the steps, as the modem reads its scenario when it starts.
    ChooseScenario(context, args);
    SessionOptions options;
    options.hold = Seconds(args, "--hold", 1);
    options.timeout = Seconds(args, "--timeout", 10);
    if (args.Has("--operator")) options.operatorName = args.options["--operator"];
    Host& host = context.host;
    host.TearDown();  // a session starts from nothing (in the shell too)
    bool json = context.json;
    if (!json) PrintHeading(context.adapter);

    // Taken after the teardown and before the first step, so events counted earlier, such as those
    // of previous shell commands, stay out of the JSON report.
    size_t firstEvent = EventHub::Get().Count();
    EventHub::Get().SetListener(nullptr);  // each step shows its own events
    Steps steps(context);
    SessionFindings findings;
    bool up = BringUp(host, context.adapter, steps);
    if (up) ScanStep(context, steps, findings);
    // Called even without a scan, because the skipped step needs a title too.
    std::string chosen = ChooseOperator(options, findings);
    if (findings.scanned) {
        ConnectStep(context, steps, chosen, options.timeout, findings);
    } else if (up) {
        steps.Skip(ConnectTitle(chosen), "no network list");
    }
    if (findings.joined) {
        ReadLinkStep(context, steps, options.hold, findings);
        DisconnectStep(context, steps, options.timeout);
    }
    // Not tied to up or joined, so a session that broke off still gives back what it opened.
    CloseDown(host, steps);

    if (json) {
        // Printed before ThrowIfIncomplete, so a failed session still delivers its record, with ok
        // set to false.
        Line(SessionJson(steps, findings, firstEvent, steps.Complete()));
    } else if (findings.joined && findings.haveStatus && findings.status.link.ok) {
        Line(JoinedText(findings.status.link.value));
    }
    ThrowIfIncomplete(steps);
    if (!json) Line("Session complete.");
}

}  // namespace zarncm
