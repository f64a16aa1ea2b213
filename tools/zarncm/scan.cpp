/*
 * Turns the adapter's network list into a sorted Scan value and shows it as a text table or as
 * JSON. RunScan gets that value from ScanInRange, which builds on ScanNetworks and rejects an
 * empty list. The connected mark, the names and the order are settled while the list is read, so
 * NetworkLines and NetworksJson work from the Scan without calling the adapter again.
 */
#include "scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "arguments.h"
#include "command_runs.h"
#include "console.h"

namespace zarncm {

// The width of four fits -123 as it is and pads -58 to " -58", so the unit and the bars start in
// the same column in both rows.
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

namespace {

void NetworkJson(Json& json, const Network& network) {
    const ZarnNetworkListEntry& e = network.entry;
    json.Begin().Field("operator", network.name).Field("named", network.Named()).Field("bsid", BsidText(e.BSID));
    SignalJson(json, e.RSSI, e.CINR);
    json.Field("frequency", e.CenterFrequency)
        .Field("preamble", e.PreambleIndex)
        .Field("bs_attribute", e.BsAttribute)
        .Field("network_kind", e.NetworkKind)
        .Field("connected", network.connected)
        .End();
}

}  // namespace

bool QueryConnected(Context& context, ZarnConnectedNspInfo& info) {
    // A missing export gives false without touching info; after a failed call info has been
    // cleared but may not hold a station, so callers go by the return value.
    if (!context.adapter.Has("ZarnWiMaxGetConnectedNSP")) return false;
    // The reset comes first because it would wipe StructureSize, which is filled in for the call.
    info = ZarnConnectedNspInfo{};
    info.StructureSize = sizeof info;
    return context.adapter.api().ZarnWiMaxGetConnectedNSP(&context.host.device(), &info) == ZARNWIMAX_OK;
}

Scan ScanNetworks(Context& context) {
    context.adapter.Require({"ZarnWiMaxGetNetworkList"});
    context.host.Ensure(Host::Level::kRadio);
    std::vector<ZarnNetworkListEntry> entries(ZARNWIMAX_MAX_NETWORKS);
    uint32_t count = 0;
    Scan scan;
    // The result is kept and not thrown, so entries that came with an error are still listed;
    // ScanInRange quotes it if there are none.
    scan.result = context.adapter.api().ZarnWiMaxGetNetworkList(&context.host.device(), entries.data(), &count);
    count = std::min<uint32_t>(count, ZARNWIMAX_MAX_NETWORKS);
    scan.connected = QueryConnected(context, scan.nsp);
    for (uint32_t i = 0; i < count; ++i) {
        Network network;
        network.entry = entries[i];
        network.name = Wide(network.entry.NspName);
        // Either sign is enough, so a station can be marked while scan.connected is false. The
        // six-byte comparison needs scan.connected, since nsp holds no answer without it.
        network.connected = network.entry.NetworkKind == 3 ||
                            (scan.connected && std::memcmp(network.entry.BSID, scan.nsp.BSID, 6) == 0);
        scan.networks.push_back(network);
    }
    // Names rank before signal: stations A at code 40, B at 90 and A at 60 come out as A 60, A 40,
    // B 90. The first element is therefore not always the strongest of the scan. Unnamed stations
    // are grouped by three BSID bytes, as OperatorCount groups them, and equal ones keep the
    // adapter's order.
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

Scan ScanInRange(Context& context) {
    Scan scan = ScanNetworks(context);
    if (scan.networks.empty()) {
        throw Failure(kExitFailed, "no base station in range (" + CallFailed("ZarnWiMaxGetNetworkList", scan.result) + ")");
    }
    return scan;
}

size_t OperatorCount(const std::vector<Network>& networks) {
    std::set<std::string> operators;
    // Eight characters of BSID text cover three bytes: two digits each and two separators. The set
    // drops repeats, so five stations with two such prefixes count as 2.
    for (const Network& network : networks) operators.insert(BsidText(network.entry.BSID).substr(0, 8));
    return operators.size();
}

std::vector<std::string> NetworkLines(const Scan& scan) {
    std::vector<std::string> lines;
    lines.push_back(Plural(scan.networks.size(), "base station", "base stations") + " in range, " +
                    Plural(OperatorCount(scan.networks), "operator", "operators") + ":");
    Table table({"", "Operator", "BSID", "Signal", "CINR", "Frequency", "Preamble"});
    bool unnamed = false, connected = false;
    for (const Network& network : scan.networks) {
        const ZarnNetworkListEntry& e = network.entry;
        table.Add({network.connected ? "*" : "", Displayed(network.name), BsidText(e.BSID), SignalCell(e.RSSI),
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

void RunScan(Context& context) {
    ParseArgs(context, "scan", {}, 0, 0);
    Scan scan = ScanInRange(context);
    if (context.json) {
        Json json;
        json.Begin();
        NetworksJson(json, scan);
        // Null here means the connected-station query gave nothing, even if a row above is marked
        // connected by its NetworkKind.
        json.FieldOrNull("connected", scan.connected, [&](Json& j) { ConnectedJson(j, scan.nsp); });
        json.End();
        Line(json.Text());
        return;
    }
    for (const std::string& line : NetworkLines(scan)) Line(line);
}

}  // namespace zarncm
