/*
 * Collects what the adapter tells about the device into one StatusReport and renders it as
 * labelled lines or as JSON. GatherStatus does the asking and must run first; StatusLines and
 * StatusJson only read the report. The device status is required, while the other queries each
 * keep their own value or problem, so one that fails does not stop the rest. The link, traffic and
 * speed queries are made only for a connected device, and both renderers follow that condition
 * when they list problems.
 */
#include "status.h"

#include "arguments.h"
#include "command_runs.h"
#include "console.h"

namespace zarncm {

namespace {

// ConnectedTime is counted from the last connect event; a value this large
// means no connect event was ever stamped.
constexpr uint32_t kUnstampedConnectedTime = 10u * 365 * 24 * 3600;

// Bits per second: the adapter's own figure, or the statistics' (bit rate / 100).
uint64_t LinkBits(const StatusReport& report) {
    // A speed of zero counts as no figure and falls through to the statistics, where 300000
    // becomes 30000000 bits per second.
    if (report.speed.ok && report.speed.value > 0) return report.speed.value;
    // Widened before the multiplication, as a LinkSpeed of 50000000 gives 5000000000, more than 32
    // bits hold.
    if (report.statistics.ok) return static_cast<uint64_t>(report.statistics.value.LinkSpeed) * 100;
    // Zero covers both no answer and a reported zero, so callers ask HaveLinkSpeed first.
    return 0;
}

bool HaveLinkSpeed(const StatusReport& report) { return report.statistics.ok || report.speed.ok; }

void LinkJson(Json& json, const ZarnLinkStatusInfo& l) {
    json.Begin()
        .Field("operator", Wide(l.NapName))
        .Field("bsid", BsidText(l.BSID))
        .Field("preamble", l.PreambleIndex)
        .Field("frequency", l.CenterFrequency);
    SignalJson(json, l.RSSI, l.CINR);
    json.Field("tx_power_code", static_cast<int>(l.TxPower))
        .Field("tx_power_dbm", TxPowerDbm(l.TxPower))
        .Field("uplink_modulation", Wide(l.ULMCS))
        .Field("downlink_modulation", Wide(l.DLMCS))
        .End();
}

// Values go out as the adapter gives them: link_speed is not multiplied by 100, unlike
// link_speed_bits in StatusJson, and connected_time is not checked against
// kUnstampedConnectedTime, so a reader may see a very large number there.
void StatisticsJson(Json& json, const ZarnLinkStatistics& s) {
    json.Begin()
        .Field("received_bytes", s.Counter1)
        .Field("sent_bytes", s.Counter2)
        .Field("received_packets", s.Counter3)
        .Field("sent_packets", s.Counter4)
        .Field("link_speed", s.LinkSpeed)
        .Field("connected_time", s.ConnectedTime)
        .End();
}

void IpJson(Json& json, const ZarnIPInfo& ip) {
    json.Begin()
        .Field("address", FieldText(ip.IpAddress, sizeof ip.IpAddress))
        .Field("subnet_mask", FieldText(ip.SubnetMask, sizeof ip.SubnetMask))
        .Field("gateway", FieldText(ip.Gateway, sizeof ip.Gateway))
        .Field("dhcp_server", FieldText(ip.DhcpServer, sizeof ip.DhcpServer))
        .Field("mac", MacText(ip.MacAddress))
        .End();
}

}  // namespace

StatusReport GatherStatus(Context& context) {
    // An open device is enough; the radio level that a scan needs is not asked for.
    context.host.Ensure(Host::Level::kDevice);
    StatusReport report;
    ZarnResult result = context.host.Status(report.status);
    // Without a status there is no telling which queries apply, so a failure here ends the report,
    // unlike one in the queries below.
    if (result != ZARNWIMAX_OK) throw Failure(kExitFailed, CallFailed("ZarnWiMaxGetDeviceStatus", result));
    report.connected = report.status == kStatusConnected;
    report.deviceName = context.host.DeviceName();
    const Api& api = context.adapter.api();
    ZarnDeviceID* device = &context.host.device();
    // On a device that is not connected these three are not asked, and their entries keep their
    // initial state.
    if (report.connected) {
        report.link = Ask<ZarnLinkStatusInfo>(context.adapter, "ZarnWiMaxGetLinkStatus",
                                              [&](ZarnLinkStatusInfo& v) { return api.ZarnWiMaxGetLinkStatus(device, &v); });
        report.statistics = Ask<ZarnLinkStatistics>(
            context.adapter, "ZarnWiMaxGetStatistics", [&](ZarnLinkStatistics& v) { return api.ZarnWiMaxGetStatistics(device, &v); });
        report.speed = Ask<uint32_t>(context.adapter, "ZarnWiMaxGetLinkSpeed",
                                     [&](uint32_t& v) { return api.ZarnWiMaxGetLinkSpeed(device, &v); });
    }
    // Asked in either state, so StatusLines and StatusJson also pass on its problem in either
    // state.
    report.ip = Ask<ZarnIPInfo>(context.adapter, "ZarnWiMaxGetIPInfo", [&](ZarnIPInfo& v) { return api.ZarnWiMaxGetIPInfo(device, &v); });
    return report;
}

std::vector<std::string> StatusLines(const StatusReport& report) {
    std::vector<std::string> lines;
    std::string device = report.deviceName.empty() ? "device" : Displayed(report.deviceName);
    lines.push_back(Labeled("Device", device + ", " + StatusName(report.status) + (report.connected ? "" : " (not connected)")));
    if (report.link.ok) {
        const ZarnLinkStatusInfo& l = report.link.value;
        lines.push_back(Labeled("Operator", Displayed(Wide(l.NapName))));
        lines.push_back(Labeled("Base station", BsidText(l.BSID) + ", preamble " + std::to_string(l.PreambleIndex) + ", " +
                                                     FrequencyText(l.CenterFrequency)));
        lines.push_back(Labeled("Signal", SignalText(l.RSSI) + ", CINR " + std::to_string(CinrDb(l.CINR)) + " dB"));
        lines.push_back(Labeled("Transmit", Fixed(TxPowerDbm(l.TxPower), 1) + " dBm"));
        lines.push_back(Labeled("Modulation", "downlink " + Displayed(Wide(l.DLMCS)) + ", uplink " + Displayed(Wide(l.ULMCS))));
    }
    // Without the condition a disconnected device could get a problem line for a query that was
    // not made.
    if (report.connected) ProblemLine(lines, "Link", report.link);
    if (report.statistics.ok) {
        const ZarnLinkStatistics& s = report.statistics.value;
        lines.push_back(Labeled("Received", ByteCount(s.Counter1) + " in " + Grouped(s.Counter3) + " packets"));
        lines.push_back(Labeled("Sent", ByteCount(s.Counter2) + " in " + Grouped(s.Counter4) + " packets"));
        // The limit is 315360000 seconds, ten years of 365 days: 90 is shown as a duration,
        // 400000000 as not known.
        lines.push_back(Labeled("Connected for", s.ConnectedTime >= kUnstampedConnectedTime
                                                     ? std::string("not known (no connect event seen)")
                                                     : Duration(s.ConnectedTime)));
    }
    if (report.connected) ProblemLine(lines, "Traffic", report.statistics);
    if (HaveLinkSpeed(report)) lines.push_back(Labeled("Link speed", BitRate(LinkBits(report))));
    if (report.ip.ok) {
        const ZarnIPInfo& ip = report.ip.value;
        lines.push_back(Labeled("IP address", Displayed(FieldText(ip.IpAddress, sizeof ip.IpAddress)) + ", subnet mask " +
                                                   Displayed(FieldText(ip.SubnetMask, sizeof ip.SubnetMask))));
        lines.push_back(Labeled("Gateway", Displayed(FieldText(ip.Gateway, sizeof ip.Gateway)) + ", DHCP server " +
                                                Displayed(FieldText(ip.DhcpServer, sizeof ip.DhcpServer))));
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
    // The key is present in either case, with null when there is no link data. For a connected
    // device the reason then stands under problems.
    json.FieldOrNull("link", report.link.ok, [&](Json& j) { LinkJson(j, report.link.value); });
    json.FieldOrNull("statistics", report.statistics.ok, [&](Json& j) { StatisticsJson(j, report.statistics.value); });
    json.FieldOrNull("link_speed_bits", HaveLinkSpeed(report), [&](Json& j) { j.Unsigned(LinkBits(report)); });
    json.FieldOrNull("ip", report.ip.ok, [&](Json& j) { IpJson(j, report.ip.value); });
    json.Key("problems").BeginArray();
    // The same condition as in StatusLines keeps both outputs agreed on which queries were made.
    // The speed query has no entry of its own; without it the figure comes from the statistics.
    if (report.connected) {
        ProblemJson(json, "link", report.link);
        ProblemJson(json, "statistics", report.statistics);
    }
    ProblemJson(json, "ip", report.ip);
    json.EndArray();
    json.End();
}

void RunStatus(Context& context) {
    ParseArgs(context, "status", {}, 0, 0);
    // Checked before GatherStatus so that a missing export is reported before the device is
    // opened.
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

}  // namespace zarncm
