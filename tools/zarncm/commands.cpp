#include "commands.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include "console.h"
#include "format.h"
#include "trace_command.h"

namespace zarncm {

namespace {

using Level = Host::Level;

// ---- Arguments --------------------------------------------------------------------

struct Parsed {
    std::map<std::string, std::string> values;
    std::vector<std::string> positionals;
    bool Has(const std::string& option) const { return values.count(option) != 0; }
};

std::string UsageOf(const char* name) {
    const Command* command = FindCommand(name);
    return command ? std::string("usage: zarncm ") + command->usage : std::string();
}

// The command's arguments: options that take a value ("--for 3" or
// "--for=3") and between `least` and `most` positional arguments.
Parsed ParseArgs(const Context& context, const char* name, const std::set<std::string>& valueOptions, size_t least,
                 size_t most) {
    Parsed parsed;
    const std::vector<std::string>& args = context.args;
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnd || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            parsed.positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        size_t equals = arg.find('=');
        std::string option = arg.substr(0, equals);
        if (!valueOptions.count(option)) throw Failure(kExitUsage, "unknown option " + option + "; " + UsageOf(name));
        if (equals != std::string::npos) {
            parsed.values[option] = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            parsed.values[option] = args[++i];
        } else {
            throw Failure(kExitUsage, "option " + option + " needs a value; " + UsageOf(name));
        }
    }
    if (parsed.positionals.size() < least) throw Failure(kExitUsage, "missing argument; " + UsageOf(name));
    if (parsed.positionals.size() > most) {
        throw Failure(kExitUsage, "unexpected argument \"" + parsed.positionals[most] + "\"; " + UsageOf(name));
    }
    return parsed;
}

double Seconds(const Parsed& parsed, const std::string& option, double fallback) {
    auto it = parsed.values.find(option);
    if (it == parsed.values.end()) return fallback;
    char* end = nullptr;
    double value = std::strtod(it->second.c_str(), &end);
    if (it->second.empty() || !end || *end != '\0' || !(value >= 0) || value > 86400) {
        throw Failure(kExitUsage, option + " wants a number of seconds, not \"" + it->second + "\"");
    }
    return value;
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// ---- Queries and the parts of a report ------------------------------------------------

template <typename T>
struct Part {
    bool ok = false;
    T value{};
    std::string problem;  // why it is not there
};

// Asks one export for one part of a report; a missing export or a failure
// is kept as the part's problem.
template <typename T, typename Call>
Part<T> Ask(const Adapter& adapter, const char* exportName, Call call) {
    Part<T> part;
    if (!adapter.Has(exportName)) {
        part.problem = std::string("the adapter does not export ") + exportName;
        return part;
    }
    ZarnResult result = call(part.value);
    if (result != ZARNWIMAX_OK) {
        part.problem = CallFailed(exportName, result);
        return part;
    }
    part.ok = true;
    return part;
}

template <typename T>
void ProblemLine(std::vector<std::string>& lines, const std::string& label, const Part<T>& part) {
    if (!part.ok) lines.push_back(Labeled(label, "not available: " + part.problem));
}

template <typename T>
void ProblemJson(Json& json, const char* name, const Part<T>& part) {
    if (part.ok) return;
    json.Begin().Field("part", name).Field("problem", part.problem).End();
}

template <size_t N>
std::string Wide(const ZarnWChar (&field)[N]) {
    return hostkit::Utf8(field, N);
}

std::string SdkVersionText(uint32_t version) {
    return std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
}

bool QueryConnected(Context& context, ZarnConnectedNspInfo& info) {
    if (!context.adapter.Has("ZarnWiMaxGetConnectedNSP")) return false;
    info = ZarnConnectedNspInfo{};
    info.StructureSize = sizeof info;
    return context.adapter.api().ZarnWiMaxGetConnectedNSP(&context.host.device(), &info) == ZARNWIMAX_OK;
}

// ---- Networks ------------------------------------------------------------------------

struct Network {
    std::string name;
    ZarnNetworkListEntry entry{};
    bool connected = false;
    // Stations of operators that MTKSdkConfig.ini does not name carry
    // their BSID as the name.
    bool Named() const { return name != BsidText(entry.BSID); }
};

struct Scan {
    ZarnResult result = ZARNWIMAX_OK;
    std::vector<Network> networks;
    bool connected = false;
    ZarnConnectedNspInfo nsp{};
};

Scan ScanNetworks(Context& context) {
    context.adapter.Require({"ZarnWiMaxGetNetworkList"});
    context.host.Ensure(Level::kRadio);
    std::vector<ZarnNetworkListEntry> entries(ZARNWIMAX_MAX_NETWORKS);
    uint32_t count = 0;
    Scan scan;
    scan.result = context.adapter.api().ZarnWiMaxGetNetworkList(&context.host.device(), entries.data(), &count);
    count = std::min<uint32_t>(count, ZARNWIMAX_MAX_NETWORKS);
    scan.connected = QueryConnected(context, scan.nsp);
    for (uint32_t i = 0; i < count; ++i) {
        Network network;
        network.entry = entries[i];
        network.name = Wide(network.entry.NspName);
        network.connected = network.entry.NetworkKind == 3 ||
                            (scan.connected && std::memcmp(network.entry.BSID, scan.nsp.BSID, 6) == 0);
        scan.networks.push_back(network);
    }
    // Named operators first, each operator's stations strongest first.
    std::stable_sort(scan.networks.begin(), scan.networks.end(), [](const Network& a, const Network& b) {
        if (a.Named() != b.Named()) return a.Named();
        if (a.Named() && a.name != b.name) return a.name < b.name;
        if (!a.Named() && std::memcmp(a.entry.BSID, b.entry.BSID, 3) != 0) {
            return std::memcmp(a.entry.BSID, b.entry.BSID, 3) < 0;
        }
        return a.entry.RSSI > b.entry.RSSI;
    });
    return scan;
}

// Operators are told apart by the first three BSID bytes.
size_t OperatorCount(const std::vector<Network>& networks) {
    std::set<std::string> operators;
    for (const Network& network : networks) operators.insert(BsidText(network.entry.BSID).substr(0, 8));
    return operators.size();
}

// "connected to X" as a sentence: "Connected to X."
std::string Sentence(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
}

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string SignalText(uint8_t rssiCode) {
    int dbm = RssiDbm(rssiCode);
    return std::to_string(dbm) + " dBm " + BarsText(SignalBars(dbm));
}

// Table cells of fixed width, so that a table keeps its layout from one scan
// to the next while the signals move: -123 .. -40 dBm, -10 .. 53 dB.
std::string SignalCell(uint8_t rssiCode) {
    int dbm = RssiDbm(rssiCode);
    char number[8];
    std::snprintf(number, sizeof number, "%4d", dbm);
    return std::string(number) + " dBm " + BarsText(SignalBars(dbm));
}

std::string CinrCell(uint8_t cinrCode) {
    char number[8];
    std::snprintf(number, sizeof number, "%3d", CinrDb(cinrCode));
    return std::string(number) + " dB";
}

std::vector<std::string> NetworkLines(const Scan& scan) {
    std::vector<std::string> lines;
    lines.push_back(Plural(scan.networks.size(), "base station", "base stations") + " in range, " +
                    Plural(OperatorCount(scan.networks), "operator", "operators") + ":");
    Table table({"", "Operator", "BSID", "Signal", "CINR", "Frequency", "Preamble"});
    bool unnamed = false, connected = false;
    for (const Network& network : scan.networks) {
        const ZarnNetworkListEntry& e = network.entry;
        table.Add({network.connected ? "*" : "", network.name, BsidText(e.BSID), SignalCell(e.RSSI),
                   CinrCell(e.CINR), FrequencyText(e.CenterFrequency),
                   std::to_string(e.PreambleIndex)});
        unnamed = unnamed || !network.Named();
        connected = connected || network.connected;
    }
    for (const std::string& line : table.Lines("  ")) lines.push_back(line);
    if (connected) lines.push_back("* connected");
    if (unnamed) {
        lines.push_back("Base stations of an operator that MTKSdkConfig.ini does not name are listed by their BSID;");
        lines.push_back("connect to one by giving that BSID as the operator.");
    }
    return lines;
}

void NetworkJson(Json& json, const Network& network) {
    const ZarnNetworkListEntry& e = network.entry;
    int dbm = RssiDbm(e.RSSI);
    json.Begin()
        .Field("operator", network.name)
        .Field("named", network.Named())
        .Field("bsid", BsidText(e.BSID))
        .Field("rssi_code", static_cast<int>(e.RSSI))
        .Field("rssi_dbm", dbm)
        .Field("bars", SignalBars(dbm))
        .Field("cinr_code", static_cast<int>(e.CINR))
        .Field("cinr_db", CinrDb(e.CINR))
        .Field("frequency", e.CenterFrequency)
        .Field("preamble", e.PreambleIndex)
        .Field("bs_attribute", e.BsAttribute)
        .Field("network_kind", e.NetworkKind)
        .Field("connected", network.connected)
        .End();
}

void NetworksJson(Json& json, const Scan& scan) {
    json.Key("networks").BeginArray();
    for (const Network& network : scan.networks) NetworkJson(json, network);
    json.EndArray();
    json.Field("operators", static_cast<int>(OperatorCount(scan.networks)));
}

void ConnectedJson(Json& json, const ZarnConnectedNspInfo& nsp) {
    json.Begin()
        .Field("operator", Wide(nsp.NspName))
        .Field("bsid", BsidText(nsp.BSID))
        .Field("rssi_dbm", RssiDbm(nsp.RSSI))
        .Field("bars", SignalBars(RssiDbm(nsp.RSSI)))
        .Field("cinr_db", CinrDb(nsp.CINR))
        .Field("preamble", nsp.PreambleIndex)
        .End();
}

// ---- Connect and disconnect ---------------------------------------------------------------

struct Joined {
    std::string name;
    bool connected = false;
    double seconds = 0;
    uint32_t status = 0;
    bool haveNsp = false;
    ZarnConnectedNspInfo nsp{};
};

constexpr uint32_t kStatusConnected = ZARNWIMAX_DEVICE_STATUS_CONNECTED;
constexpr uint32_t kStatusConnecting = 5;
constexpr uint32_t kStatusDisconnecting = 6;

// Polls the device status until `done` says so or `timeout` has passed.
bool WaitForStatus(Context& context, double timeout, uint32_t& status, const std::function<bool(uint32_t)>& done) {
    double deadline = Elapsed() + timeout;
    for (;;) {
        if (context.host.Status(status) == ZARNWIMAX_OK && done(status)) return true;
        if (Elapsed() >= deadline) return false;
        Sleep(0.05);
    }
}

// Lets the relayed events that belong to a change just seen arrive first:
// the event of `kind` and the status event that reports `status`.
void AwaitEvents(Context& context, EventRecord::Kind kind, uint32_t status, size_t first) {
    const auto patience = std::chrono::milliseconds(2000);
    if (context.host.Subscribed(kind)) EventHub::Get().WaitFor(kind, first, patience);
    if (context.host.Subscribed(EventRecord::kStatus)) {
        EventHub::Get().WaitFor(EventRecord::kStatus, first, patience, &status);
    }
}

Joined ConnectTo(Context& context, const std::string& name, double timeout) {
    context.adapter.Require({"ZarnWiMaxConnectToNetwork", "ZarnWiMaxGetDeviceStatus"});
    context.host.Ensure(Level::kRadio);
    context.host.Subscribe();
    Joined joined;
    joined.name = name;
    size_t firstEvent = EventHub::Get().Count();
    double start = Elapsed();
    std::u16string wide = hostkit::Utf16(name);
    ZarnResult result = context.adapter.api().ZarnWiMaxConnectToNetwork(&context.host.device(), wide.c_str());
    if (result != ZARNWIMAX_OK) {
        throw Failure(kExitFailed, CallFailed("ZarnWiMaxConnectToNetwork", result) + " for \"" + name + "\"");
    }
    joined.connected = WaitForStatus(context, timeout, joined.status, [](uint32_t s) { return s == kStatusConnected; });
    joined.seconds = Elapsed() - start;
    if (joined.connected) {
        AwaitEvents(context, EventRecord::kConnect, joined.status, firstEvent);
        joined.haveNsp = QueryConnected(context, joined.nsp);
    }
    return joined;
}

std::string JoinedText(const Joined& joined) {
    if (!joined.connected) {
        return "not connected after " + Fixed(joined.seconds, 1) + " s (device " + StatusName(joined.status) + ")";
    }
    std::string text = "connected to " + joined.name + " in " + Fixed(joined.seconds, 1) + " s";
    if (joined.haveNsp) {
        text += " through base station " + BsidText(joined.nsp.BSID) + " (" + SignalText(joined.nsp.RSSI) +
                ", CINR " + std::to_string(CinrDb(joined.nsp.CINR)) + " dB)";
    }
    return text;
}

void JoinedJson(Json& json, const Joined& joined) {
    json.Begin().Field("operator", joined.name).Field("connected", joined.connected).Field("seconds", joined.seconds);
    json.Field("status", joined.status).Field("status_name", StatusName(joined.status));
    json.Key("base_station");
    if (joined.haveNsp) {
        ConnectedJson(json, joined.nsp);
    } else {
        json.Null();
    }
    json.End();
}

struct Left {
    bool wasConnected = false;
    bool down = false;
    double seconds = 0;
    uint32_t status = 0;
};

Left DisconnectNow(Context& context, double timeout) {
    context.adapter.Require({"ZarnWiMaxDisconnectFromNetwork", "ZarnWiMaxGetDeviceStatus"});
    context.host.Ensure(Level::kDevice);
    Left left;
    uint32_t before = 0;
    context.host.Status(before);
    left.wasConnected = before == kStatusConnected || before == kStatusConnecting;
    size_t firstEvent = EventHub::Get().Count();
    double start = Elapsed();
    ZarnResult result = context.adapter.api().ZarnWiMaxDisconnectFromNetwork(&context.host.device());
    if (result != ZARNWIMAX_OK) throw Failure(kExitFailed, CallFailed("ZarnWiMaxDisconnectFromNetwork", result));
    left.status = before;
    if (!left.wasConnected) {
        left.down = true;
        return left;
    }
    WaitForStatus(context, timeout, left.status, [](uint32_t s) {
        return s != kStatusConnected && s != kStatusConnecting && s != kStatusDisconnecting;
    });
    left.down = left.status != kStatusConnected;
    left.seconds = Elapsed() - start;
    if (left.down) AwaitEvents(context, EventRecord::kDisconnect, left.status, firstEvent);
    return left;
}

std::string LeftText(const Left& left) {
    if (!left.wasConnected) return "not connected; nothing to end";
    if (!left.down) return "still connected after " + Fixed(left.seconds, 1) + " s";
    return "disconnected in " + Fixed(left.seconds, 1) + " s (device " + StatusName(left.status) + ")";
}

// ---- Status ------------------------------------------------------------------------------------

struct StatusReport {
    uint32_t status = 0;
    bool connected = false;
    std::string deviceName;
    Part<ZarnLinkStatusInfo> link;
    Part<ZarnLinkStatistics> statistics;
    Part<uint32_t> speed;
    Part<ZarnIPInfo> ip;
};

// ConnectedTime is counted from the last connect event; a value this large
// means no connect event was ever stamped.
constexpr uint32_t kUnstampedConnectedTime = 10u * 365 * 24 * 3600;

StatusReport GatherStatus(Context& context) {
    context.host.Ensure(Level::kDevice);
    StatusReport report;
    ZarnResult result = context.host.Status(report.status);
    if (result != ZARNWIMAX_OK) throw Failure(kExitFailed, CallFailed("ZarnWiMaxGetDeviceStatus", result));
    report.connected = report.status == kStatusConnected;
    report.deviceName = context.host.DeviceName();
    const Api& api = context.adapter.api();
    ZarnDeviceID* device = &context.host.device();
    if (report.connected) {
        report.link = Ask<ZarnLinkStatusInfo>(context.adapter, "ZarnWiMaxGetLinkStatus",
                                              [&](ZarnLinkStatusInfo& v) { return api.ZarnWiMaxGetLinkStatus(device, &v); });
        report.statistics = Ask<ZarnLinkStatistics>(
            context.adapter, "ZarnWiMaxGetStatistics", [&](ZarnLinkStatistics& v) { return api.ZarnWiMaxGetStatistics(device, &v); });
        report.speed = Ask<uint32_t>(context.adapter, "ZarnWiMaxGetLinkSpeed",
                                     [&](uint32_t& v) { return api.ZarnWiMaxGetLinkSpeed(device, &v); });
    }
    report.ip = Ask<ZarnIPInfo>(context.adapter, "ZarnWiMaxGetIPInfo", [&](ZarnIPInfo& v) { return api.ZarnWiMaxGetIPInfo(device, &v); });
    return report;
}

// Bits per second: the adapter's own figure, or the statistics' (bit rate / 100).
uint64_t LinkBits(const StatusReport& report) {
    if (report.speed.ok && report.speed.value > 0) return report.speed.value;
    if (report.statistics.ok) return static_cast<uint64_t>(report.statistics.value.LinkSpeed) * 100;
    return 0;
}

std::vector<std::string> StatusLines(const StatusReport& report) {
    std::vector<std::string> lines;
    std::string device = report.deviceName.empty() ? "device" : report.deviceName;
    lines.push_back(Labeled("Device", device + ", " + StatusName(report.status) + (report.connected ? "" : " (not connected)")));
    if (report.link.ok) {
        const ZarnLinkStatusInfo& l = report.link.value;
        lines.push_back(Labeled("Operator", Wide(l.NapName)));
        lines.push_back(Labeled("Base station", BsidText(l.BSID) + ", preamble " + std::to_string(l.PreambleIndex) + ", " +
                                                     FrequencyText(l.CenterFrequency)));
        lines.push_back(Labeled("Signal", SignalText(l.RSSI) + ", CINR " + std::to_string(CinrDb(l.CINR)) + " dB"));
        lines.push_back(Labeled("Transmit", Fixed(TxPowerDbm(l.TxPower), 1) + " dBm"));
        lines.push_back(Labeled("Modulation", "downlink " + Wide(l.DLMCS) + ", uplink " + Wide(l.ULMCS)));
    }
    if (report.connected) ProblemLine(lines, "Link", report.link);
    if (report.statistics.ok) {
        const ZarnLinkStatistics& s = report.statistics.value;
        lines.push_back(Labeled("Received", ByteCount(s.Counter1) + " in " + Grouped(s.Counter3) + " packets"));
        lines.push_back(Labeled("Sent", ByteCount(s.Counter2) + " in " + Grouped(s.Counter4) + " packets"));
        lines.push_back(Labeled("Connected for", s.ConnectedTime >= kUnstampedConnectedTime
                                                     ? std::string("not known (no connect event seen)")
                                                     : Duration(s.ConnectedTime)));
    }
    if (report.connected) ProblemLine(lines, "Traffic", report.statistics);
    if (report.statistics.ok || report.speed.ok) lines.push_back(Labeled("Link speed", BitRate(LinkBits(report))));
    if (report.ip.ok) {
        const ZarnIPInfo& ip = report.ip.value;
        lines.push_back(Labeled("IP address", FieldText(ip.IpAddress, sizeof ip.IpAddress) + ", subnet mask " +
                                                   FieldText(ip.SubnetMask, sizeof ip.SubnetMask)));
        lines.push_back(Labeled("Gateway", FieldText(ip.Gateway, sizeof ip.Gateway) + ", DHCP server " +
                                                FieldText(ip.DhcpServer, sizeof ip.DhcpServer)));
        lines.push_back(Labeled("MAC address", MacText(ip.MacAddress)));
    }
    ProblemLine(lines, "IP settings", report.ip);
    return lines;
}

void StatusJson(Json& json, const StatusReport& report) {
    json.Begin();
    json.Key("device").Begin().Field("name", report.deviceName).Field("status", report.status);
    json.Field("status_name", StatusName(report.status)).End();
    json.Field("connected", report.connected);
    json.Key("link");
    if (report.link.ok) {
        const ZarnLinkStatusInfo& l = report.link.value;
        json.Begin()
            .Field("operator", Wide(l.NapName))
            .Field("bsid", BsidText(l.BSID))
            .Field("preamble", l.PreambleIndex)
            .Field("frequency", l.CenterFrequency)
            .Field("rssi_code", static_cast<int>(l.RSSI))
            .Field("rssi_dbm", RssiDbm(l.RSSI))
            .Field("bars", SignalBars(RssiDbm(l.RSSI)))
            .Field("cinr_code", static_cast<int>(l.CINR))
            .Field("cinr_db", CinrDb(l.CINR))
            .Field("tx_power_code", static_cast<int>(l.TxPower))
            .Field("tx_power_dbm", TxPowerDbm(l.TxPower))
            .Field("uplink_modulation", Wide(l.ULMCS))
            .Field("downlink_modulation", Wide(l.DLMCS))
            .End();
    } else {
        json.Null();
    }
    json.Key("statistics");
    if (report.statistics.ok) {
        const ZarnLinkStatistics& s = report.statistics.value;
        json.Begin()
            .Field("received_bytes", s.Counter1)
            .Field("sent_bytes", s.Counter2)
            .Field("received_packets", s.Counter3)
            .Field("sent_packets", s.Counter4)
            .Field("link_speed", s.LinkSpeed)
            .Field("connected_time", s.ConnectedTime)
            .End();
    } else {
        json.Null();
    }
    json.Key("link_speed_bits");
    if (report.statistics.ok || report.speed.ok) {
        json.Unsigned(LinkBits(report));
    } else {
        json.Null();
    }
    json.Key("ip");
    if (report.ip.ok) {
        const ZarnIPInfo& ip = report.ip.value;
        json.Begin()
            .Field("address", FieldText(ip.IpAddress, sizeof ip.IpAddress))
            .Field("subnet_mask", FieldText(ip.SubnetMask, sizeof ip.SubnetMask))
            .Field("gateway", FieldText(ip.Gateway, sizeof ip.Gateway))
            .Field("dhcp_server", FieldText(ip.DhcpServer, sizeof ip.DhcpServer))
            .Field("mac", MacText(ip.MacAddress))
            .End();
    } else {
        json.Null();
    }
    json.Key("problems").BeginArray();
    if (report.connected) {
        ProblemJson(json, "link", report.link);
        ProblemJson(json, "statistics", report.statistics);
    }
    ProblemJson(json, "ip", report.ip);
    json.EndArray();
    json.End();
}

// ---- info ------------------------------------------------------------------------------------------

// The flag bits behind a capability code (the adapter numbers the
// combinations of four flags).
std::string CapabilityText(uint32_t code) {
    static const uint8_t kFlags[16] = {0, 1, 2, 4, 8, 3, 5, 9, 6, 10, 12, 7, 11, 13, 14, 15};
    if (code > 15) return "code " + std::to_string(code);
    std::string bits;
    for (int bit = 0; bit < 4; ++bit) {
        if (kFlags[code] & (1 << bit)) bits += (bits.empty() ? "" : ", ") + std::to_string(bit);
    }
    return "code " + std::to_string(code) + (bits.empty() ? ", no flags" : ", flags " + bits);
}

struct IsoVersion {
    ZarnWChar text[260] = {};
    uint32_t code = 0;
};

std::string MissingText(const Adapter& adapter) {
    std::string text = std::to_string(adapter.ExportCount() - adapter.Missing().size()) + " of " +
                       std::to_string(adapter.ExportCount()) + " bound";
    if (adapter.Missing().empty()) return text;
    std::string names;
    for (const std::string& name : adapter.Missing()) names += (names.empty() ? "" : ", ") + name;
    return text + "; missing: " + names;
}

void PrintInfo(Context& context, const Part<ZarnVersionInfo>& version, const std::string& sdk, const Part<bool>& reached,
               const Part<ZarnDeviceInfo>& info, const Part<IsoVersion>& iso);

void RunInfo(Context& context) {
    ParseArgs(context, "info", {}, 0, 0);
    const Adapter& adapter = context.adapter;
    const Api& api = adapter.api();
    Part<ZarnVersionInfo> version =
        Ask<ZarnVersionInfo>(adapter, "ZarnWiMaxSDKQueryInfo", [&](ZarnVersionInfo& v) {
            v.StructureSize = sizeof v;
            return api.ZarnWiMaxSDKQueryInfo(&v);
        });
    // Without a device the adapter's own part is still shown.
    Part<bool> reached;
    int unreachedCode = kExitOk;
    try {
        context.host.Ensure(Level::kDevice);
        reached.ok = true;
    } catch (const Failure& failure) {
        reached.problem = failure.what();
        unreachedCode = failure.exitCode;
    }
    ZarnDeviceID* device = &context.host.device();
    Part<ZarnDeviceInfo> info;
    Part<IsoVersion> iso;
    if (reached.ok) {
        info = Ask<ZarnDeviceInfo>(adapter, "ZarnWiMaxGetDeviceInformation",
                                   [&](ZarnDeviceInfo& v) { return api.ZarnWiMaxGetDeviceInformation(device, &v); });
        iso = Ask<IsoVersion>(adapter, "ZarnWiMaxGetISOVersion",
                              [&](IsoVersion& v) { return api.ZarnWiMaxGetISOVersion(device, v.text, &v.code); });
    }
    std::string sdk = SdkVersionText(device->SdkVersion);

    if (context.json) {
        Json json;
        json.Begin().Key("adapter").Begin();
        if (version.ok) json.Field("name", Wide(version.value.Name)).Field("version", Wide(version.value.Version));
        json.Field("path", adapter.Path()).End();
        json.Key("exports").Begin().Field("total", static_cast<int>(adapter.ExportCount()));
        json.Field("bound", static_cast<int>(adapter.ExportCount() - adapter.Missing().size()));
        json.Key("missing").BeginArray();
        for (const std::string& name : adapter.Missing()) json.String(name);
        json.EndArray().End();
        json.Key("sdk_version");
        reached.ok ? json.String(sdk) : json.Null();
        json.Key("device");
        if (reached.ok) {
            json.Begin().Field("index", static_cast<int>(device->DeviceIndex));
            json.Field("name", context.host.DeviceName()).End();
        } else {
            json.Null();
        }
        json.Key("device_information");
        if (info.ok) {
            const ZarnDeviceInfo& d = info.value;
            json.Begin().Key("versions").BeginArray();
            for (const ZarnVersionInfo& v : d.Versions) {
                if (v.Name[0]) json.Begin().Field("name", Wide(v.Name)).Field("version", Wide(v.Version)).End();
            }
            json.EndArray();
            json.Field("mac", MacText(d.MacAddress)).Field("text", Wide(d.DeviceText));
            json.Field("extra_text", d.ExtraTextPresent ? Wide(d.ExtraText) : std::string());
            json.Field("capability_code", d.CapabilityCode).End();
        } else {
            json.Null();
        }
        json.Key("iso_version");
        if (iso.ok) {
            json.Begin().Field("text", hostkit::Utf8(iso.value.text, 260)).Field("code", iso.value.code).End();
        } else {
            json.Null();
        }
        json.Key("problems").BeginArray();
        ProblemJson(json, "adapter", version);
        ProblemJson(json, "device", reached);
        if (reached.ok) {
            ProblemJson(json, "device_information", info);
            ProblemJson(json, "iso_version", iso);
        }
        json.EndArray().End();
        Line(json.Text());
    }
    if (!context.json) PrintInfo(context, version, sdk, reached, info, iso);
    if (!reached.ok) throw Failure(unreachedCode, reached.problem);
}

void PrintInfo(Context& context, const Part<ZarnVersionInfo>& version, const std::string& sdk, const Part<bool>& reached,
               const Part<ZarnDeviceInfo>& info, const Part<IsoVersion>& iso) {
    const Adapter& adapter = context.adapter;
    ZarnDeviceID* device = &context.host.device();
    std::vector<std::string> lines;
    if (version.ok) lines.push_back(Labeled("Adapter", Wide(version.value.Name) + " " + Wide(version.value.Version)));
    ProblemLine(lines, "Adapter", version);
    lines.push_back(Labeled("Library", adapter.Path()));
    lines.push_back(Labeled("Exports", MissingText(adapter)));
    if (reached.ok) {
        lines.push_back(Labeled("Vendor SDK", "version " + sdk));
        lines.push_back(Labeled("Device", context.host.DeviceName() + " (index " + std::to_string(device->DeviceIndex) + ")"));
    }
    ProblemLine(lines, "Device", reached);
    if (info.ok) {
        const ZarnDeviceInfo& d = info.value;
        for (const ZarnVersionInfo& v : d.Versions) {
            std::string name = Wide(v.Name);
            if (name.empty()) continue;
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            lines.push_back(Labeled(name, Wide(v.Version)));
        }
        lines.push_back(Labeled("MAC address", MacText(d.MacAddress)));
        lines.push_back(Labeled("Description", Wide(d.DeviceText)));
        if (d.ExtraTextPresent) lines.push_back(Labeled("Details", Wide(d.ExtraText)));
        lines.push_back(Labeled("Capability", CapabilityText(d.CapabilityCode)));
    }
    if (reached.ok) ProblemLine(lines, "Device info", info);
    if (iso.ok) {
        lines.push_back(Labeled("ISO version", hostkit::Utf8(iso.value.text, 260) + " (code " + std::to_string(iso.value.code) + ")"));
    }
    if (reached.ok) ProblemLine(lines, "ISO version", iso);
    for (const std::string& line : lines) Line(line);
}

// ---- devices -----------------------------------------------------------------------------------------

void RunDevices(Context& context) {
    ParseArgs(context, "devices", {}, 0, 0);
    context.host.Ensure(Level::kApi);
    std::vector<ZarnDeviceListEntry> devices;
    ZarnResult result = context.host.ListDevices(devices);
    if (result != ZARNWIMAX_OK) throw Failure(kExitFailed, CallFailed("ZarnWiMaxGetListDevice", result));
    uint32_t status = 0;
    bool haveStatus = false;
    if (!devices.empty() && context.adapter.Has("ZarnWiMaxGetDeviceStatus")) {
        context.host.Ensure(Level::kDevice);
        haveStatus = context.host.Status(status) == ZARNWIMAX_OK;
    }
    uint8_t current = context.host.device().DeviceIndex;
    if (context.json) {
        Json json;
        json.Begin().Key("devices").BeginArray();
        for (const ZarnDeviceListEntry& d : devices) {
            json.Begin().Field("index", static_cast<int>(d.DeviceIndex)).Field("name", Wide(d.DeviceName));
            json.Key("status");
            if (haveStatus && d.DeviceIndex == current) {
                json.Integer(status).Field("status_name", StatusName(status));
            } else {
                json.Null();
            }
            json.End();
        }
        json.EndArray().End();
        Line(json.Text());
        return;
    }
    Line(Plural(devices.size(), "device", "devices") + (devices.empty() ? "." : ":"));
    Table table({"Index", "Name", "Status"});
    for (const ZarnDeviceListEntry& d : devices) {
        bool here = haveStatus && d.DeviceIndex == current;
        table.Add({std::to_string(d.DeviceIndex), Wide(d.DeviceName),
                   here ? StatusName(status) + " (" + std::to_string(status) + ")" : "-"});
    }
    if (!devices.empty()) {
        for (const std::string& line : table.Lines("  ")) Line(line);
    }
}

// ---- scan, connect, disconnect, status ---------------------------------------------------------------

void RunScan(Context& context) {
    ParseArgs(context, "scan", {}, 0, 0);
    Scan scan = ScanNetworks(context);
    if (scan.networks.empty()) {
        throw Failure(kExitFailed, "no base station in range (" + CallFailed("ZarnWiMaxGetNetworkList", scan.result) + ")");
    }
    if (context.json) {
        Json json;
        json.Begin();
        NetworksJson(json, scan);
        json.Key("connected");
        if (scan.connected) {
            ConnectedJson(json, scan.nsp);
        } else {
            json.Null();
        }
        json.End();
        Line(json.Text());
        return;
    }
    for (const std::string& line : NetworkLines(scan)) Line(line);
}

// Refuses an operator that the network list does not show, naming those it does.
void CheckInRange(Context& context, const std::string& name) {
    if (!context.adapter.Has("ZarnWiMaxGetNetworkList")) return;
    Scan scan = ScanNetworks(context);
    std::vector<std::string> names;
    std::string alike;  // a name that differs only in letter case
    auto folded = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    for (const Network& network : scan.networks) {
        if (network.name == name) return;
        if (folded(network.name) == folded(name)) alike = network.name;
        if (std::find(names.begin(), names.end(), network.name) == names.end()) names.push_back(network.name);
    }
    std::string known;
    for (const std::string& n : names) known += (known.empty() ? "" : ", ") + n;
    std::string message = "no base station of \"" + name + "\" in range";
    if (!alike.empty()) {
        message += "; names match exactly: did you mean \"" + alike + "\"?";
    } else if (!known.empty()) {
        message += "; in range: " + known;
    }
    throw Failure(kExitFailed, message);
}

void RunConnect(Context& context) {
    Parsed parsed = ParseArgs(context, "connect", {"--timeout"}, 1, 1);
    double timeout = Seconds(parsed, "--timeout", 10);
    const std::string& name = parsed.positionals[0];
    context.adapter.Require({"ZarnWiMaxConnectToNetwork"});
    CheckInRange(context, name);
    if (!context.json) Line("Connecting to " + name + " ...");
    Joined joined = ConnectTo(context, name, timeout);
    if (context.json) {
        Json json;
        JoinedJson(json, joined);
        Line(json.Text());
    } else {
        Line(Sentence(JoinedText(joined)));
    }
    if (!joined.connected) throw Failure(kExitFailed, "did not connect within " + Fixed(timeout, 1) + " s");
}

void RunDisconnect(Context& context) {
    Parsed parsed = ParseArgs(context, "disconnect", {"--timeout"}, 0, 0);
    Left left = DisconnectNow(context, Seconds(parsed, "--timeout", 10));
    if (context.json) {
        Json json;
        json.Begin().Field("was_connected", left.wasConnected).Field("disconnected", left.down);
        json.Field("seconds", left.seconds).Field("status", left.status).Field("status_name", StatusName(left.status));
        json.End();
        Line(json.Text());
    } else {
        Line(Sentence(LeftText(left)));
    }
    if (!left.down) throw Failure(kExitFailed, "the device is still connected");
}

void RunStatus(Context& context) {
    ParseArgs(context, "status", {}, 0, 0);
    context.adapter.Require({"ZarnWiMaxGetDeviceStatus"});
    StatusReport report = GatherStatus(context);
    if (context.json) {
        Json json;
        StatusJson(json, report);
        Line(json.Text());
        return;
    }
    for (const std::string& line : StatusLines(report)) Line(line);
}

// ---- download ------------------------------------------------------------------------------------------

std::string ProgressBar(uint32_t percent) {
    const uint32_t kWidth = 30;
    uint32_t filled = percent * kWidth / 100;
    return "[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] " +
           (percent < 10 ? "  " : percent < 100 ? " " : "") + std::to_string(percent) + "%";
}

void RunDownload(Context& context) {
    Parsed parsed = ParseArgs(context, "download", {"--type", "--timeout"}, 1, 1);
    double timeout = Seconds(parsed, "--timeout", 300);
    const std::string& image = parsed.positionals[0];
    uint32_t type = ZARNWIMAX_IMAGE_TYPE_DOWNLOAD;
    if (parsed.Has("--type")) {
        const std::string& text = parsed.values["--type"];
        char* end = nullptr;
        unsigned long value = std::strtoul(text.c_str(), &end, 10);
        if (text.empty() || *end || value > 0xFFFFFFFFul) throw Failure(kExitUsage, "--type wants an image type number");
        type = static_cast<uint32_t>(value);
    }
    context.adapter.Require({"ZarnWiMaxCmdDownloadImage", "ZarnWiMaxGetDownloadProgress"});
    if (!hostkit::FileExists(image)) throw Failure(kExitFailed, "cannot find the image file " + image);
    ZarnDownloadImageInfo info{};
    info.imageType = type;
    std::u16string path = hostkit::Utf16(image);
    if (path.size() >= ZARNWIMAX_IMAGE_PATH_MAX) {
        throw Failure(kExitFailed, "the image path is longer than " + std::to_string(ZARNWIMAX_IMAGE_PATH_MAX - 1) + " characters");
    }
    std::copy(path.begin(), path.end(), info.imagePath);
    context.host.Ensure(Level::kDevice);
    const Api& api = context.adapter.api();
    double start = Elapsed();
    ZarnResult result = api.ZarnWiMaxCmdDownloadImage(&context.host.device(), &info);
    if (result != ZARNWIMAX_OK) throw Failure(kExitFailed, CallFailed("ZarnWiMaxCmdDownloadImage", result));
    bool terminal = StdoutIsTerminal() && !context.json;
    if (!context.json) Line("Downloading " + image + " (image type " + std::to_string(type) + ")");
    ZarnDownloadProgress progress{};
    uint32_t shown = 101;  // the last percentage printed
    bool complete = type != ZARNWIMAX_IMAGE_TYPE_DOWNLOAD;  // only type 14 reports progress
    while (!complete) {
        progress = ZarnDownloadProgress{};
        result = api.ZarnWiMaxGetDownloadProgress(&context.host.device(), &progress);
        if (result != ZARNWIMAX_OK) throw Failure(kExitFailed, CallFailed("ZarnWiMaxGetDownloadProgress", result));
        uint32_t total = progress.ProgressValue1 ? progress.ProgressValue1 : 100;
        uint32_t done = std::min(progress.ProgressValue0, total);
        uint32_t percent = static_cast<uint32_t>(uint64_t{done} * 100 / total);
        complete = progress.ProgressValue1 > 0 && progress.ProgressValue0 >= progress.ProgressValue1;
        if (!context.json) {
            if (terminal) {
                Rewrite(ProgressBar(percent));
            } else if (shown > 100 || percent / 10 > shown / 10 || (complete && shown != 100)) {
                Line(ProgressBar(percent));
                shown = percent;
            }
        }
        if (complete) break;
        if (Elapsed() - start > timeout) {
            if (terminal) Line("");
            throw Failure(kExitFailed, "the download did not finish within " + Fixed(timeout, 0) + " s (" +
                                           std::to_string(percent) + "% done)");
        }
        Sleep(0.1);
    }
    if (terminal) Line("");
    double seconds = Elapsed() - start;
    if (context.json) {
        Json json;
        json.Begin().Field("image", image).Field("type", type).Field("complete", true).Field("seconds", seconds);
        json.Field("progress_value0", progress.ProgressValue0).Field("progress_value1", progress.ProgressValue1).End();
        Line(json.Text());
    } else {
        Line("Download complete in " + Fixed(seconds, 1) + " s.");
    }
}

// ---- events -------------------------------------------------------------------------------------------------

std::atomic<bool> g_interrupted{false};
extern "C" void OnInterrupt(int) { g_interrupted = true; }

void EventJson(Json& json, const EventRecord& event) {
    json.Begin().Field("event", EventKindName(event.kind)).Field("value", event.value);
    if (event.kind == EventRecord::kStatus) json.Field("detail", event.detail).Field("status_name", StatusName(event.value));
    json.Field("seconds", event.seconds).Field("text", EventText(event)).End();
}

std::string EventLine(const EventRecord& event) {
    std::string stamp = Fixed(event.seconds, 2);
    return "[" + std::string(stamp.size() < 7 ? 7 - stamp.size() : 0, ' ') + stamp + "s] " + EventText(event);
}

const char* const kSubscribeExports[] = {"ZarnWiMaxSubscribeDeviceStatusChange", "ZarnWiMaxSubscribeDeviceInsertRemove",
                                         "ZarnWiMaxSubscribeConnectToNetwork", "ZarnWiMaxSubscribeDisconnectToNetwork"};

// The subscription exports the adapter lacks, as one text ("" if none).
std::string MissingSubscriptions(const Adapter& adapter) {
    std::string missing;
    for (const char* name : kSubscribeExports) {
        if (!adapter.Has(name)) missing += (missing.empty() ? "" : ", ") + std::string(name);
    }
    return missing;
}

void RunEvents(Context& context) {
    Parsed parsed = ParseArgs(context, "events", {"--for", "--connect", "--timeout"}, 0, 0);
    double duration = Seconds(parsed, "--for", 0);
    bool forever = !parsed.Has("--for");
    double timeout = Seconds(parsed, "--timeout", 10);
    context.host.Ensure(Level::kApi);
    std::vector<std::string> kinds = context.host.Subscribe();
    std::string missing = MissingSubscriptions(context.adapter);
    if (kinds.empty()) throw Failure(missing.empty() ? kExitFailed : kExitAdapter,
                                     missing.empty() ? "no event subscription succeeded" : "the adapter does not export " + missing);
    if (!missing.empty()) ErrorLine("zarncm: events: not subscribed: the adapter does not export " + missing);
    bool json = context.json;
    EventHub::Get().SetListener([json](const EventRecord& event) {
        if (json) {
            Json line;
            EventJson(line, event);
            Line(line.Text());
        } else {
            Line(EventLine(event));
        }
    });
    std::string names;
    for (const std::string& kind : kinds) names += (names.empty() ? "" : ", ") + kind;
    if (!json) {
        Line("Listening for " + names + " events" + (forever ? " until interrupted (Ctrl-C)" : " for " + Fixed(duration, 1) + " s") + ".");
    }
    g_interrupted = false;
    auto previous = std::signal(SIGINT, OnInterrupt);
    double start = Elapsed();
    try {
        context.host.Ensure(Level::kRadio);
        bool connected = false;
        if (parsed.Has("--connect")) {
            Joined joined = ConnectTo(context, parsed.values["--connect"], timeout);
            connected = joined.connected;
            if (!json) Line(Sentence(JoinedText(joined)));
        }
        while (!g_interrupted && (forever || Elapsed() - start < duration)) Sleep(0.05);
        if (connected) {
            Left left = DisconnectNow(context, timeout);
            if (!json) Line(Sentence(LeftText(left)));
        }
    } catch (...) {
        std::signal(SIGINT, previous);
        EventHub::Get().SetListener(nullptr);
        throw;
    }
    std::signal(SIGINT, previous);
    EventHub::Get().SetListener(nullptr);
}

// ---- session --------------------------------------------------------------------------------------------------

// The numbered steps of a session, as lines for people or records for JSON.
class Steps {
public:
    explicit Steps(Context& context) : context_(context), eventMark_(EventHub::Get().Count()) {}

    // Runs one step: `body` returns its outcome line and may add detail
    // lines; a Failure it throws is the step's failure.  Returns whether
    // the step succeeded.
    bool Run(const std::string& title, const std::function<std::string(std::vector<std::string>&)>& body) {
        std::vector<std::string> details;
        std::string outcome;
        bool ok = false;
        std::string state = "ok";
        try {
            outcome = body(details);
            ok = true;
        } catch (const Failure& failure) {
            bool absent = failure.exitCode == kExitAdapter;
            (absent ? missing_ : failed_) += 1;
            state = absent ? "not available" : "failed";
            outcome = state + ": " + failure.what();
        }
        // The events that arrived while the step ran belong to it.
        std::vector<EventRecord> events = EventHub::Get().Since(eventMark_);
        eventMark_ += events.size();
        for (const EventRecord& event : events) details.push_back("event: " + EventText(event));
        Record(title, state, outcome, details);
        return ok;
    }

    void Skip(const std::string& title, const std::string& why) { Record(title, "skipped", "skipped: " + why, {}); }
    // A step that succeeded in part because some export is missing.
    void NoteMissing() { ++missing_; }
    int Failed() const { return failed_; }
    int Missing() const { return missing_; }
    Json& json() { return json_; }

private:
    void Record(const std::string& title, const std::string& state, const std::string& outcome,
                const std::vector<std::string>& details) {
        ++number_;
        if (context_.json) {
            json_.Begin().Field("number", number_).Field("step", title).Field("state", state).Field("outcome", outcome);
            json_.End();
            return;
        }
        std::string head = (number_ < 10 ? " " : "") + std::to_string(number_) + ". " + title + " ";
        if (head.size() < 34) head += std::string(34 - head.size(), '.') + " ";
        Line(head + outcome);
        for (const std::string& line : details) Line("      " + line);
    }

    Context& context_;
    size_t eventMark_;
    Json json_;
    int number_ = 0;
    int failed_ = 0;
    int missing_ = 0;
};

std::string ResultOk(ZarnResult result, const char* exportName) {
    if (result != ZARNWIMAX_OK) throw Failure(kExitFailed, CallFailed(exportName, result));
    return "ok";
}

void RunSession(Context& context) {
    Parsed parsed = ParseArgs(context, "session", {"--operator", "--hold", "--timeout"}, 0, 0);
    double hold = Seconds(parsed, "--hold", 1);
    double timeout = Seconds(parsed, "--timeout", 10);
    Host& host = context.host;
    host.TearDown();  // a session starts from nothing (in the shell too)
    const Adapter& adapter = context.adapter;
    const Api& api = adapter.api();
    bool json = context.json;

    if (!json) {
        std::string name = "the adapter";
        ZarnVersionInfo version{};
        if (api.ZarnWiMaxSDKQueryInfo && api.ZarnWiMaxSDKQueryInfo(&version) == ZARNWIMAX_OK) {
            name = Wide(version.Name) + " " + Wide(version.Version);
        }
        Line("Session with " + name + " (" + adapter.Path() + ")");
        if (!adapter.Missing().empty()) Line("Exports: " + MissingText(adapter));
    }
    size_t firstEvent = EventHub::Get().Count();
    EventHub::Get().SetListener(nullptr);  // each step shows its own events
    Steps steps(context);
    Json& record = steps.json();
    record.Begin().Key("steps").BeginArray();
    Scan scan;
    Joined joined;
    bool scanned = false, haveStatus = false;
    StatusReport status;

    bool up = steps.Run("Initialise the adapter", [&](std::vector<std::string>&) { return ResultOk(host.Init(), "ZarnWiMaxSDKInit"); });
    up = up && steps.Run("Open the API", [&](std::vector<std::string>&) {
        ResultOk(host.OpenApi(), "ZarnWiMaxAPIOpen");
        return "ok, vendor SDK " + SdkVersionText(host.device().SdkVersion);
    });
    if (up) {
        steps.Run("Subscribe to events", [&](std::vector<std::string>&) {
            std::vector<std::string> kinds = host.Subscribe();
            std::string names;
            for (const std::string& kind : kinds) names += (names.empty() ? "" : ", ") + kind;
            std::string missing = MissingSubscriptions(adapter);
            if (kinds.empty()) throw Failure(missing.empty() ? kExitFailed : kExitAdapter, "the adapter does not export " + missing);
            if (!missing.empty()) {
                steps.NoteMissing();
                return names + "; not available: " + missing;
            }
            return names;
        });
    }
    up = up && steps.Run("List the devices", [&](std::vector<std::string>& details) {
        std::vector<ZarnDeviceListEntry> devices;
        ResultOk(host.ListDevices(devices), "ZarnWiMaxGetListDevice");
        if (devices.empty()) throw Failure(kExitFailed, "no WiMAX device");
        for (const ZarnDeviceListEntry& d : devices) {
            details.push_back("device " + std::to_string(d.DeviceIndex) + ": " + Wide(d.DeviceName));
        }
        return Plural(devices.size(), "device", "devices") + ", using " + host.DeviceName();
    });
    up = up && steps.Run("Open the device", [&](std::vector<std::string>&) { return ResultOk(host.OpenDevice(), "ZarnWiMaxDeviceOpen"); });
    up = up && steps.Run("Switch the radio on", [&](std::vector<std::string>&) { return ResultOk(host.PowerOn(), "ZarnWiMaxControlPower"); });
    if (up) {
        scanned = steps.Run("Scan for networks", [&](std::vector<std::string>& details) {
            scan = ScanNetworks(context);
            if (scan.networks.empty()) {
                throw Failure(kExitFailed, "no base station in range (" + CallFailed("ZarnWiMaxGetNetworkList", scan.result) + ")");
            }
            details = NetworkLines(scan);
            return Plural(scan.networks.size(), "base station", "base stations") + " of " +
                   Plural(OperatorCount(scan.networks), "operator", "operators");
        });
    }
    std::string chosen = parsed.Has("--operator") ? parsed.values["--operator"] : std::string();
    if (scanned && chosen.empty()) {
        // The operator of the strongest station in range.
        const Network* best = &scan.networks.front();
        for (const Network& network : scan.networks) {
            if (network.entry.RSSI > best->entry.RSSI) best = &network;
        }
        chosen = best->name;
    }
    bool joinedOk = false;
    std::string connectTitle = "Connect to " + (chosen.empty() ? std::string("an operator") : chosen);
    if (scanned) {
        joinedOk = steps.Run(connectTitle, [&](std::vector<std::string>&) {
            joined = ConnectTo(context, chosen, timeout);
            if (!joined.connected) throw Failure(kExitFailed, JoinedText(joined));
            return JoinedText(joined);
        });
    } else if (up) {
        steps.Skip(connectTitle, "no network list");
    }
    if (joinedOk) {
        steps.Run("Read the link status", [&](std::vector<std::string>& details) {
            Sleep(hold);
            status = GatherStatus(context);
            haveStatus = true;
            details = StatusLines(status);
            if (status.connected && !status.link.ok) throw Failure(kExitAdapter, status.link.problem);
            return status.connected ? std::string("ok") : "the device is " + StatusName(status.status);
        });
        steps.Run("Disconnect", [&](std::vector<std::string>&) {
            Left left = DisconnectNow(context, timeout);
            if (!left.down) throw Failure(kExitFailed, LeftText(left));
            return LeftText(left);
        });
    }
    if (host.level() >= Level::kDevice) {
        steps.Run("Close the device", [&](std::vector<std::string>&) { return ResultOk(host.CloseDevice(), "ZarnWiMaxDeviceClose"); });
    }
    if (host.level() >= Level::kApi) {
        steps.Run("Close the API", [&](std::vector<std::string>&) { return ResultOk(host.CloseApi(), "ZarnWiMaxAPIClose"); });
    }
    if (host.Initialised()) {
        steps.Run("Release the adapter", [&](std::vector<std::string>&) { return ResultOk(host.Uninit(), "ZarnWiMaxSDKUninit"); });
    }
    host.TearDown();

    bool ok = steps.Failed() == 0 && steps.Missing() == 0;
    if (json) {
        record.EndArray();
        if (scanned) NetworksJson(record, scan);
        record.Key("joined");
        if (joinedOk) {
            JoinedJson(record, joined);
        } else {
            record.Null();
        }
        record.Key("status");
        if (haveStatus) {
            StatusJson(record, status);
        } else {
            record.Null();
        }
        record.Key("events").BeginArray();
        for (const EventRecord& event : EventHub::Get().Since(firstEvent)) EventJson(record, event);
        record.EndArray().Field("ok", ok).End();
        Line(record.Text());
    } else if (joinedOk && haveStatus && status.link.ok) {
        const ZarnLinkStatusInfo& l = status.link.value;
        Line("Joined " + Wide(l.NapName) + " through base station " + BsidText(l.BSID) + ": signal " + SignalText(l.RSSI) +
             ", CINR " + std::to_string(CinrDb(l.CINR)) + " dB, downlink " + Wide(l.DLMCS) + ".");
    }
    if (!ok) {
        std::string what;
        if (steps.Failed()) what = Plural(static_cast<size_t>(steps.Failed()), "step failed", "steps failed");
        if (steps.Missing()) {
            what += (what.empty() ? "" : ", ") +
                    Plural(static_cast<size_t>(steps.Missing()), "step not available", "steps not available");
        }
        throw Failure(steps.Failed() ? kExitFailed : kExitAdapter, "session incomplete: " + what);
    }
    if (!json) Line("Session complete.");
}

// ---- shell ----------------------------------------------------------------------------------------------------

// Words of a shell line; "double" or 'single' quotes keep blanks.
std::vector<std::string> SplitWords(const std::string& line, bool& ok) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (char c : line) {
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    ok = quote == 0;
    return words;
}

void ShellHelp() {
    Line("Commands:");
    Table table;
    for (const Command& command : Commands()) {
        if (std::strcmp(command.name, "shell") != 0) table.Add({command.usage, command.summary});
    }
    table.Add({"help", "this list; COMMAND --help tells more"});
    table.Add({"quit", "leave the shell (also: exit, end of input)"});
    for (const std::string& line : table.Lines("  ")) Line(line);
    Line("Add --json to a command for machine-readable output.");
}

void RunShell(Context& context) {
    ParseArgs(context, "shell", {}, 0, 0);
    if (context.shell) throw Failure(kExitUsage, "already in the shell");
    EventHub::Get().SetListener([](const EventRecord& event) { Line("event: " + EventText(event)); });
    try {
        context.host.Ensure(Level::kApi);
        context.host.Subscribe();
    } catch (const Failure& failure) {
        ErrorLine(std::string("zarncm: shell: ") + failure.what());
    }
    bool terminal = StdinIsTerminal();
    Line("zarncm shell with the adapter in " + context.adapter.Directory() + "; \"help\" lists the commands, \"quit\" leaves.");
    std::string line;
    for (;;) {
        if (terminal) {
            std::cout << "zarncm> " << std::flush;
        }
        if (!std::getline(std::cin, line)) break;
        if (!terminal) Line("zarncm> " + line);
        bool ok = true;
        std::vector<std::string> words = SplitWords(line, ok);
        if (!ok) {
            ErrorLine("zarncm: unbalanced quote");
            continue;
        }
        if (words.empty() || words[0][0] == '#') continue;
        const std::string& name = words[0];
        if (name == "quit" || name == "exit") break;
        if (name == "help") {
            ShellHelp();
            continue;
        }
        const Command* command = FindCommand(name);
        if (!command) {
            ErrorLine("zarncm: unknown command \"" + name + "\" (\"help\" lists them)");
            continue;
        }
        Context sub{context.adapter, context.host, false, true, {}};
        bool help = false;
        for (size_t i = 1; i < words.size(); ++i) {
            if (words[i] == "--json") {
                sub.json = true;
            } else if (words[i] == "--help" || words[i] == "-h") {
                help = true;
            } else {
                sub.args.push_back(words[i]);
            }
        }
        if (help) {
            Line(CommandHelp(*command));
            continue;
        }
        try {
            command->run(sub);
        } catch (const Failure& failure) {
            ErrorLine("zarncm: " + name + ": " + failure.what());
        }
        if (std::strcmp(command->name, "session") == 0 || std::strcmp(command->name, "events") == 0) {
            EventHub::Get().SetListener([](const EventRecord& event) { Line("event: " + EventText(event)); });
        }
    }
    EventHub::Get().SetListener(nullptr);
}

}  // namespace

const std::vector<Command>& Commands() {
    static const std::vector<Command> kCommands = {
        {"info", "info", "the adapter, its exports, the device and its versions",
         "Shows the adapter's name and version, which of its exports zarncm could bind, the vendor\n"
         "SDK's version, and the device's information: versions, MAC address, descriptions,\n"
         "capability and ISO version.",
         RunInfo},
        {"devices", "devices", "the WiMAX devices the adapter lists",
         "Lists the devices with their index and network adapter name, and the status of the\n"
         "device the adapter addresses.",
         RunDevices},
        {"scan", "scan", "the base stations in range",
         "Switches the radio on and lists the base stations in range: operator name, BSID, signal\n"
         "in dBm and as bars, CINR, frequency and preamble.  The connected operator is marked *.",
         RunScan},
        {"connect", "connect OPERATOR [--timeout SECONDS]", "connect to an operator",
         "Connects to OPERATOR as the network list names it (the adapter picks the operator's\n"
         "base station with the best CINR) and waits until the device reports the connection,\n"
         "at most --timeout seconds (10).  A base station whose operator has no name is reached\n"
         "by its BSID, such as 9B-07-E2-00-00-31.",
         RunConnect},
        {"disconnect", "disconnect [--timeout SECONDS]", "end the connection",
         "Ends the connection and waits until the device reports it down, at most --timeout\n"
         "seconds (10).",
         RunDisconnect},
        {"status", "status", "link, traffic and IP settings",
         "Shows the device status and, while connected, the operator and base station, signal,\n"
         "CINR, transmit power, modulation, traffic counters, connection time and link speed;\n"
         "then the network adapter's IP settings.",
         RunStatus},
        {"download", "download IMAGE [--type N] [--timeout SECONDS]", "hand an image file to the device",
         "Hands IMAGE to the device (image type 14, a firmware download, unless --type says\n"
         "otherwise) and follows the download with a progress bar until it completes, at most\n"
         "--timeout seconds (300).",
         RunDownload},
        {"events", "events [--for SECONDS] [--connect OPERATOR] [--timeout SECONDS]", "print the adapter's events",
         "Subscribes to status, insert-remove, connect and disconnect events and prints each as\n"
         "it arrives, until interrupted or for --for SECONDS.  With --connect it connects to\n"
         "OPERATOR once subscribed and disconnects before leaving.  With --json each event is one\n"
         "JSON line.",
         RunEvents},
        {"session", "session [--operator NAME] [--hold SECONDS] [--timeout SECONDS]", "a whole session, step by step",
         "Runs a connection manager's session and prints each step: initialise, open the API,\n"
         "subscribe to events, list and open the device, switch the radio on, scan, connect to\n"
         "the strongest base station of an operator (--operator, else the operator of the\n"
         "strongest station in range), read the link status after --hold seconds (1), disconnect,\n"
         "close and release.",
         RunSession},
        {"shell", "shell", "an interactive prompt for these commands",
         "Reads commands from the input, one a line, and runs them on one adapter that stays\n"
         "loaded; events are printed as they arrive.  \"help\" lists the commands, \"quit\" leaves.",
         RunShell},
        {"trace", kTraceUsage, kTraceSummary, kTraceHelp, RunTrace},
    };
    return kCommands;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& command : Commands()) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

std::string CommandHelp(const Command& command) {
    return std::string("usage: zarncm [GLOBAL OPTIONS] ") + command.usage + "\n" + command.summary + ".\n\n" +
           command.help + "\n\nGlobal options: --adapter-dir DIR, --json, --log, --log-mask N (zarncm --help).";
}

}  // namespace zarncm
