// `info`: the adapter, its exports and the device's own information.
#include "info.h"

#include <cctype>
#include <vector>

#include "answer.h"
#include "arguments.h"
#include "command_runs.h"
#include "console.h"

namespace zarncm {

namespace {

// Holds both outputs of ZarnWiMaxGetISOVersion, so that one Ask can return them as a single value.
struct IsoVersion {
    ZarnWChar text[260] = {};
    uint32_t code = 0;
};

// Everything `info` shows, collected before printing. Each part succeeds or fails by itself, so
// one failed call does not hide the others.
struct InfoReport {
    Answer<ZarnVersionInfo> version;  // the adapter's name and version
    Answer<bool> reached;             // whether the device could be opened
    int unreachedCode = kExitOk;      // the exit code when it could not
    Answer<ZarnDeviceInfo> device;
    Answer<IsoVersion> iso;
    std::string sdk;  // the vendor SDK's version
};

// The flag bits behind a capability code (the adapter numbers the
// combinations of four flags).
std::string CapabilityText(uint32_t code) {
    static const uint8_t kFlags[16] = {0, 1, 2, 4, 8, 3, 5, 9, 6, 10, 12, 7, 11, 13, 14, 15};
    // Keeps codes outside the table from indexing past its end; they are shown as a bare number.
    if (code > 15) return "code " + std::to_string(code);
    std::vector<std::string> bits;
    for (int bit = 0; bit < 4; ++bit) {
        // The code selects a table entry, and the entry's bits are the flags: code 5 selects 3,
        // which reads "code 5, flags 0, 1".
        if (kFlags[code] & (1 << bit)) bits.push_back(std::to_string(bit));
    }
    return "code " + std::to_string(code) + (bits.empty() ? ", no flags" : ", flags " + ListText(bits));
}

InfoReport GatherInfo(Context& context) {
    const Adapter& adapter = context.adapter;
    const Api& api = adapter.api();
    InfoReport report;
    report.version = Ask<ZarnVersionInfo>(adapter, "ZarnWiMaxSDKQueryInfo", [&](ZarnVersionInfo& v) {
        // The structure carries its own size, which must be set before the call.
        v.StructureSize = sizeof v;
        return api.ZarnWiMaxSDKQueryInfo(&v);
    });
    // Without a device the adapter's own part is still shown.
    try {
        context.host.Ensure(Host::Level::kDevice);
        // This answer does not come from Ask, so it is filled by hand, and only once Ensure has
        // returned without throwing.
        report.reached.ok = true;
    } catch (const Failure& failure) {
        report.reached.problem = failure.what();
        // Kept so that RunInfo can fail with the same code after the report has been printed.
        report.unreachedCode = failure.exitCode;
    }
    ZarnDeviceID* device = &context.host.device();
    // With no device open these questions are not asked, and their answers stay as they were
    // constructed.
    if (report.reached.ok) {
        report.device = Ask<ZarnDeviceInfo>(adapter, "ZarnWiMaxGetDeviceInformation",
                                            [&](ZarnDeviceInfo& v) { return api.ZarnWiMaxGetDeviceInformation(device, &v); });
        report.iso = Ask<IsoVersion>(adapter, "ZarnWiMaxGetISOVersion",
                                     [&](IsoVersion& v) { return api.ZarnWiMaxGetISOVersion(device, v.text, &v.code); });
    }
    // Computed in either case, but both outputs show it only when the device was reached.
    report.sdk = SdkVersionText(device->SdkVersion);
    return report;
}

void DeviceInformationJson(Json& json, const ZarnDeviceInfo& d) {
    json.Begin().Key("versions").BeginArray();
    for (const ZarnVersionInfo& v : d.Versions) {
        // Entries without a name are left out, so the array may be shorter than `Versions`.
        if (v.Name[0]) json.Begin().Field("name", Wide(v.Name)).Field("version", Wide(v.Version)).End();
    }
    json.EndArray();
    json.Field("mac", MacText(d.MacAddress)).Field("text", Wide(d.DeviceText));
    // The key is always present: without the extra text its value is an empty string, not null.
    json.Field("extra_text", d.ExtraTextPresent ? Wide(d.ExtraText) : std::string());
    // JSON gets the bare code; only the text form spells out the flags.
    json.Field("capability_code", d.CapabilityCode).End();
}

std::string InfoJson(Context& context, const InfoReport& report) {
    const Adapter& adapter = context.adapter;
    const ZarnDeviceID& device = context.host.device();
    Json json;
    json.Begin().Key("adapter").Begin();
    // When the query failed, "name" and "version" are left out of this object, unlike the later
    // parts, which turn into null. "path" is there in both cases.
    if (report.version.ok) {
        json.Field("name", Wide(report.version.value.Name)).Field("version", Wide(report.version.value.Version));
    }
    json.Field("path", adapter.Path()).End();
    json.Key("exports").Begin().Field("total", static_cast<int>(adapter.ExportCount()));
    // The total less the missing ones, the same sum as in ExportsText.
    json.Field("bound", static_cast<int>(adapter.ExportCount() - adapter.Missing().size()));
    json.Key("missing").BeginArray();
    for (const std::string& name : adapter.Missing()) json.String(name);
    json.EndArray().End();
    json.FieldOrNull("sdk_version", report.reached.ok, [&](Json& j) { j.String(report.sdk); });
    // Depends on the device having been reached, not on its information call, so the index and
    // name remain even when "device_information" is null.
    json.FieldOrNull("device", report.reached.ok, [&](Json& j) {
        j.Begin().Field("index", static_cast<int>(device.DeviceIndex));
        j.Field("name", context.host.DeviceName()).End();
    });
    json.FieldOrNull("device_information", report.device.ok,
                     [&](Json& j) { DeviceInformationJson(j, report.device.value); });
    json.FieldOrNull("iso_version", report.iso.ok, [&](Json& j) {
        j.Begin().Field("text", Wide(report.iso.value.text)).Field("code", report.iso.value.code).End();
    });
    json.Key("problems").BeginArray();
    ProblemJson(json, "adapter", report.version);
    ProblemJson(json, "device", report.reached);
    // When the device was not reached, its one problem explains the rest. The two calls were never
    // made, so they have no problem of their own to list.
    if (report.reached.ok) {
        ProblemJson(json, "device_information", report.device);
        ProblemJson(json, "iso_version", report.iso);
    }
    json.EndArray().End();
    return json.Text();
}

void DeviceInformationLines(std::vector<std::string>& lines, const ZarnDeviceInfo& d) {
    for (const ZarnVersionInfo& v : d.Versions) {
        std::string name = Wide(v.Name);
        // Skips unused entries, and must come before the next line, which writes to the first
        // character.
        if (name.empty()) continue;
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        // These texts come from the adapter, so they go through Displayed before reaching a
        // person; the JSON form holds them as they are.
        lines.push_back(Labeled(Displayed(name), Displayed(Wide(v.Version))));
    }
    lines.push_back(Labeled("MAC address", MacText(d.MacAddress)));
    lines.push_back(Labeled("Description", Displayed(Wide(d.DeviceText))));
    // The line is dropped when the extra text is absent, whereas the JSON keeps an empty member.
    if (d.ExtraTextPresent) lines.push_back(Labeled("Details", Displayed(Wide(d.ExtraText))));
    lines.push_back(Labeled("Capability", CapabilityText(d.CapabilityCode)));
}

std::vector<std::string> InfoLines(Context& context, const InfoReport& report) {
    const Adapter& adapter = context.adapter;
    const ZarnDeviceID& device = context.host.device();
    std::vector<std::string> lines;
    if (report.version.ok) {
        lines.push_back(Labeled("Adapter", Displayed(Wide(report.version.value.Name)) + " " +
                                               Displayed(Wide(report.version.value.Version))));
    }
    ProblemLine(lines, "Adapter", report.version);
    lines.push_back(Labeled("Library", adapter.Path()));
    lines.push_back(Labeled("Exports", ExportsText(adapter)));
    if (report.reached.ok) {
        lines.push_back(Labeled("Vendor SDK", "version " + report.sdk));
        lines.push_back(Labeled("Device", Displayed(context.host.DeviceName()) + " (index " +
                                              std::to_string(device.DeviceIndex) + ")"));
    }
    ProblemLine(lines, "Device", report.reached);
    if (report.device.ok) DeviceInformationLines(lines, report.device.value);
    // The same rule as in InfoJson: no word about calls that were not made because the device
    // could not be opened.
    if (report.reached.ok) ProblemLine(lines, "Device info", report.device);
    if (report.iso.ok) {
        lines.push_back(Labeled("ISO version", Displayed(Wide(report.iso.value.text)) + " (code " +
                                                   std::to_string(report.iso.value.code) + ")"));
    }
    if (report.reached.ok) ProblemLine(lines, "ISO version", report.iso);
    return lines;
}

}  // namespace

// Reads like "28 of 30 bound; missing: A, B", and stops after "bound" when nothing is missing.
std::string ExportsText(const Adapter& adapter) {
    std::string text = std::to_string(adapter.ExportCount() - adapter.Missing().size()) + " of " +
                       std::to_string(adapter.ExportCount()) + " bound";
    if (adapter.Missing().empty()) return text;
    return text + "; missing: " + ListText(adapter.Missing());
}

void RunInfo(Context& context) {
    ParseArgs(context, "info", {}, 0, 0);
    InfoReport report = GatherInfo(context);
    if (context.json) {
        Line(InfoJson(context, report));
    } else {
        for (const std::string& line : InfoLines(context, report)) Line(line);
    }
    // Comes after the printing on purpose: the adapter's part of the report is shown even without
    // a device, and the command still ends with the exit code of the failure to open it.
    if (!report.reached.ok) throw Failure(report.unreachedCode, report.reached.problem);
}

}  // namespace zarncm
