// The adapter's export table, read from the built file itself, holds exactly
// the names of the connection-manager interface.
#include <algorithm>
#include <set>

#include "adapter_test.h"
#include "export_table.h"

namespace {

// The interface's names, by subsystem.
const std::vector<std::string> kCoreExports = {
    "ZarnSetLog", "ZarnWiMaxSDKQueryInfo", "ZarnWiMaxSDKInit", "ZarnWiMaxSDKUninit", "ZarnWiMaxAPIOpen",
    "ZarnWiMaxAPIClose", "ZarnWiMaxAPIGetCurrentDeviceID", "ZarnWiMaxGetListDevice", "ZarnWiMaxDeviceOpen",
    "ZarnWiMaxDeviceClose", "ZarnWiMaxControlPower", "ZarnWiMaxGetDeviceStatus",
};
// Names are matched character by character, so a spelling such as Paramters is part of the
// interface and must stay as it is.
const std::vector<std::string> kNetworkExports = {
    "ZarnWiMaxGetNetworkList", "ZarnWiMaxGetConnectedNSP", "ZarnWiMaxSetConnectParamters", "ZarnWiMaxGetProfileList",
    "ZarnWiMaxSetSelectProfile", "ZarnWiMaxConnectToNetwork", "ZarnWiMaxDisconnectFromNetwork",
};
const std::vector<std::string> kInfoExports = {
    "ZarnWiMaxGetLinkStatus", "ZarnWiMaxGetDeviceInformation", "ZarnWiMaxGetStatistics", "ZarnWiMaxGetLinkSpeed",
    "ZarnWiMaxGetIPInfo", "ZarnWiMaxGetFXMLVersion", "ZarnWiMaxGetISOVersion", "ZarnWiMaxGetAutoProvInfo",
    "ZarnWiMAXGetDeviceRoamingInterface",
};
// The driver install subscription has no Unsubscribe partner in this list; the other five do.
const std::vector<std::string> kEventExports = {
    "ZarnWiMaxSubscribeDeviceStatusChange", "ZarnWiMaxSubscribeDeviceInsertRemove",
    "ZarnWiMaxSubscribeConnectToNetwork", "ZarnWiMaxSubscribeDisconnectToNetwork",
    "ZarnWiMaxSubscribeControlPowerManagement", "ZarnWiMaxSDKSubscribeDriverInstallUninstallStatusChange",
    "ZarnWiMaxUnsubscribeDeviceStatusChange", "ZarnWiMaxUnsubscribeDeviceInsertRemove",
    "ZarnWiMaxUnsubscribeConnectToNetwork", "ZarnWiMaxUnsubscribeDisconnectToNetwork",
    "ZarnWiMaxUnsubscribeControlPowerManagement",
};
const std::vector<std::string> kMaintenanceExports = {
    "ZarnWiMaxCmdDownloadImage", "ZarnWiMaxGetDownloadProgress", "ZarnWiMaxWriteCustomData",
    ZARNWIMAX_MRU_SCAN_PARAM_EXPORT,
};
// The header's list macro applies this one to each of its names, giving a quoted string and a
// comma, so the expansion serves as an initialiser list. A name added to the header's list is then
// expected here too.
#define ZARN_NOT_SUPPORTED_NAME(name) #name,
const std::vector<std::string> kNotSupportedExports = {ZARNWIMAX_NOT_SUPPORTED_EXPORTS(ZARN_NOT_SUPPORTED_NAME)};
#undef ZARN_NOT_SUPPORTED_NAME

// Sorted because the result is compared with the table as a sequence. The order is by character
// code, so the name beginning ZarnWiMAX comes before those beginning ZarnWiMax.
std::vector<std::string> ExpectedExports() {
    std::vector<std::string> all;
    // A new group of names must be added here as well, or its exports would fail the exact
    // comparison as unexpected.
    for (const auto* group : {&kCoreExports, &kNetworkExports, &kInfoExports, &kEventExports, &kMaintenanceExports,
                              &kNotSupportedExports}) {
        all.insert(all.end(), group->begin(), group->end());
    }
    std::sort(all.begin(), all.end());
    return all;
}

class ExportTableTest : public AdapterTest {
protected:
    ExportTable Read() {
        ExportTable table = ReadExportTable(hostkit::JoinPath(BinDir(), hostkit::kAdapterFile));
        // A fatal ASSERT cannot be used in a function that returns a value, so after a read error
        // the caller goes on with whatever table came back.
        EXPECT_TRUE(table.ok) << table.error;
        return table;
    }
};

TEST_F(ExportTableTest, HoldsExactlyTheInterfaceNames) {
    ExportTable table = Read();
    std::vector<std::string> expected = ExpectedExports();
    // A name listed in two groups makes the set smaller than the list, which gives a clearer
    // message than the mismatch that follows.
    EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), expected.size()) << "duplicate names";
    EXPECT_EQ(table.names, expected);
}

// Complements the reading of the file: here each name is resolved through the loaded library, as a
// host would do it.
TEST_F(ExportTableTest, EveryNameBindsFromTheLoadedLibrary) {
    for (const std::string& name : ExpectedExports()) {
        EXPECT_NE(adapterLibrary_.Symbol(name.c_str()), nullptr) << name;
    }
    EXPECT_EQ(adapterLibrary_.Symbol("ZarnWiMaxNotSupported"), nullptr) << "the stub's own name is not exported";
}

TEST_F(ExportTableTest, TheNotSupportedNamesShareOneRoutine) {
    std::set<void*> addresses;
    for (const std::string& name : kNotSupportedExports) addresses.insert(adapterLibrary_.Symbol(name.c_str()));
    EXPECT_EQ(addresses.size(), 1u);
    // Needed beside the size check: if none of the names resolved, the set would hold just the
    // null pointer and its size would still be 1.
    EXPECT_EQ(addresses.count(nullptr), 0u);
}

#if defined(_WIN32)
TEST_F(ExportTableTest, ImportsTheSupportLibraryByName) {
    ExportTable table = Read();
    bool importsSupportLibrary = false;
    // This match is exact, letter case included, unlike the check of the list below.
    for (const std::string& name : table.imports) importsSupportLibrary = importsSupportLibrary || name == "zarnlib.dll";
    EXPECT_TRUE(importsSupportLibrary) << "imports: " << Joined(table.imports);
    // Nothing but system DLLs besides it: the runtimes are linked in.
    for (const std::string& name : table.imports) {
        std::string lower = name;
        // DLL names in an import table may come in mixed case, such as KERNEL32.dll, so they are
        // lowered before comparing. The unsigned char parameter matters because tolower is
        // undefined for negative values other than EOF.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(lower == "zarnlib.dll" || lower == "kernel32.dll" || lower == "msvcrt.dll" ||
                    lower == "user32.dll" || lower == "advapi32.dll")
            << name;
    }
}
#endif

}  // namespace
