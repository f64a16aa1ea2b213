// `devices`: the devices the adapter lists, with the status of the one it
// addresses.
#include <vector>

#include "arguments.h"
#include "command_runs.h"
#include "console.h"
#include "format.h"

namespace zarncm {

namespace {

// One answer from the adapter, gathered before anything is printed, so that the JSON and the text
// form show the same state.
struct DeviceList {
    std::vector<ZarnDeviceListEntry> devices;
    bool haveStatus = false;
    uint32_t status = 0;  // of the device at index `current`, if `haveStatus`
    uint8_t current = 0;

    // The status was read for one device only. The other rows must show none rather than borrow
    // it.
    bool HasStatus(const ZarnDeviceListEntry& d) const { return haveStatus && d.DeviceIndex == current; }
};

DeviceList ListDevices(Context& context) {
    context.host.Ensure(Host::Level::kApi);
    DeviceList list;
    ZarnResult result = context.host.ListDevices(list.devices);
    if (result != ZARNWIMAX_OK) throw Failure(kExitFailed, CallFailed("ZarnWiMaxGetListDevice", result));
    // An empty list skips the device level, so having no devices is reported as "0 devices." and
    // not as a failure to open one.
    if (!list.devices.empty() && context.adapter.Has("ZarnWiMaxGetDeviceStatus")) {
        context.host.Ensure(Host::Level::kDevice);
        // A failed status call is not an error here: the list is still shown, with "-" or null for
        // the status.
        list.haveStatus = context.host.Status(list.status) == ZARNWIMAX_OK;
    }
    list.current = context.host.device().DeviceIndex;
    return list;
}

std::string DevicesJson(const DeviceList& list) {
    Json json;
    json.Begin().Key("devices").BeginArray();
    for (const ZarnDeviceListEntry& d : list.devices) {
        json.Begin().Field("index", static_cast<int>(d.DeviceIndex)).Field("name", Wide(d.DeviceName));
        // The callback writes two members, the value for "status" and then "status_name" beside
        // it. Without a status there is a null "status" and no "status_name" at all.
        json.FieldOrNull("status", list.HasStatus(d),
                         [&](Json& j) { j.Integer(list.status).Field("status_name", StatusName(list.status)); });
        json.End();
    }
    json.EndArray().End();
    return json.Text();
}

std::vector<std::string> DeviceLines(const DeviceList& list) {
    std::vector<std::string> lines;
    // Gives "0 devices." alone, or "2 devices:" with the table below it.
    lines.push_back(Plural(list.devices.size(), "device", "devices") + (list.devices.empty() ? "." : ":"));
    if (list.devices.empty()) return lines;
    Table table({"Index", "Name", "Status"});
    for (const ZarnDeviceListEntry& d : list.devices) {
        table.Add({std::to_string(d.DeviceIndex), Displayed(Wide(d.DeviceName)),
                   list.HasStatus(d) ? StatusName(list.status) + " (" + std::to_string(list.status) + ")" : "-"});
    }
    for (const std::string& line : table.Lines("  ")) lines.push_back(line);
    return lines;
}

}  // namespace

void RunDevices(Context& context) {
    ParseArgs(context, "devices", {}, 0, 0);
    DeviceList list = ListDevices(context);
    if (context.json) {
        Line(DevicesJson(list));
        return;
    }
    for (const std::string& line : DeviceLines(list)) Line(line);
}

}  // namespace zarncm
