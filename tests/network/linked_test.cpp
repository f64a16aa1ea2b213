// Cases that reach inside the adapter: its code is linked into this program
// and driven through its own copies of the exports (the global functions),
// bound to the same simulated modem.  Covers the power-management callback,
// buffers that cannot be allocated, the kept auto-provisioning identity and
// a module directory too long for the configuration file's path.
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <filesystem>
#include <fstream>

#include "memory.h"
#include "module_probe.h"
#include "network_test.h"
#include "state.h"
#include "zarnlib_api.h"

namespace {

struct PowerCall {
    ZarnDeviceID* device;
    uint32_t value;
    bool operator==(const PowerCall& other) const { return device == other.device && value == other.value; }
};
std::vector<PowerCall> g_powerCalls;
void ZARNWIMAX_CALL RecordPower(ZarnDeviceID* device, uint32_t value) { g_powerCalls.push_back({device, value}); }

class LinkedAdapterTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        ASSERT_EQ(::ZarnWiMaxSDKInit(&hostReserved_, nullptr), ZARNWIMAX_OK);
        g_powerCalls.clear();
        sim.SimClearCalls();
        Log();
    }
    void TearDown() override {
        zarn::FailAllocationAfter(-1);
        ::ZarnWiMaxSDKUninit();
        NetworkTest::TearDown();
    }
};

TEST_F(LinkedAdapterTest, ControlPowerTellsTheCallbackAfterVendorSuccess) {
    struct Case {
        uint32_t state;
        int32_t vendorResult;
        ZarnResult result;
        std::vector<PowerCall> calls;
    };
    ZarnDeviceID* host = &device;
    const Case cases[] = {
        {0, 0, ZARNWIMAX_OK, {{host, 0}}},
        {1, 0, ZARNWIMAX_OK, {{host, 1}}},
        {7, 0, ZARNWIMAX_OK, {{host, 1}}},
        {0, 3, ZARNWIMAX_ERR_12007, {}},
        {1, 12, ZARNWIMAX_ERR_FAILED, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + ", vendor " + std::to_string(c.vendorResult));
        zarn::State().onPowerManagement.store(&RecordPower);
        g_powerCalls.clear();
        sim.SimSetResult("CMAPI_PowerControl", c.vendorResult);
        EXPECT_EQ(::ZarnWiMaxControlPower(&device, c.state), c.result);
        EXPECT_EQ(g_powerCalls, c.calls);
    }
    // Without a registered callback nothing is called.
    zarn::State().onPowerManagement.store(nullptr);
    g_powerCalls.clear();
    sim.SimClearResult("CMAPI_PowerControl");
    EXPECT_EQ(::ZarnWiMaxControlPower(&device, 1), ZARNWIMAX_OK);
    EXPECT_TRUE(g_powerCalls.empty());
}

TEST_F(LinkedAdapterTest, DeviceOpenTellsTheCallbackThePowerState) {
    struct Case {
        const char* name;
        int32_t openResult;
        int32_t statusResult;  // -1: CMAPI_GetDeviceStatus missing
        uint32_t status;
        ZarnResult result;
        std::vector<PowerCall> calls;
    };
    ZarnDeviceID* host = &device;
    const Case cases[] = {
        {"status 1", 0, 0, 1, ZARNWIMAX_OK, {{host, 1}}},
        {"status 4", 0, 0, 4, ZARNWIMAX_OK, {{host, 0}}},
        {"status 0", 0, 0, 0, ZARNWIMAX_OK, {{host, 0}}},
        {"status call fails", 0, 2, 1, ZARNWIMAX_OK, {}},
        {"status call missing", 0, -1, 1, ZARNWIMAX_OK, {}},
        {"open refused", 7, 0, 1, ZARNWIMAX_ERR_12010, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zarn::State().onPowerManagement.store(&RecordPower);
        g_powerCalls.clear();
        sim.SimClearCalls();
        sim.SimSetResult("CMAPI_OpenDevice", c.openResult);
        sim.Preset("CMAPI_GetDeviceStatus", c.status);
        if (c.statusResult < 0) {
            ASSERT_EQ(sim.SimSetMissing("CMAPI_GetDeviceStatus", 1), 0);
        } else {
            sim.SimSetResult("CMAPI_GetDeviceStatus", c.statusResult);
        }
        EXPECT_EQ(::ZarnWiMaxDeviceOpen(&device), c.result);
        EXPECT_EQ(g_powerCalls, c.calls);
        bool statusAsked = c.openResult == 0 && c.statusResult >= 0;
        EXPECT_EQ(sim.CallsOf("CMAPI_GetDeviceStatus").size(), statusAsked ? 1u : 0u);
        ASSERT_EQ(sim.SimSetMissing("CMAPI_GetDeviceStatus", 0), 0);
    }
}

// A list buffer that cannot be had ends the export before the vendor is
// reached; the next call, with memory to spare, works.
TEST_F(LinkedAdapterTest, ListBufferThatCannotBeAllocatedFails) {
    sim.Preset("CMAPI_GetNetworkList", NetworkList({Station(kExampleA)}));
    sim.SimSetResult("CMAPI_GetBSInformation", 1);
    std::vector<ZarnNetworkListEntry> entries(ZARNWIMAX_MAX_NETWORKS, Filled<ZarnNetworkListEntry>());
    uint32_t count = 0xDEADBEEF;
    std::u16string name = U16("00-1A-2B-3C-4D-5E");

    zarn::FailAllocationAfter(0);
    EXPECT_EQ(::ZarnWiMaxGetNetworkList(&device, entries.data(), &count), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(count, 0xDEADBEEFu);
    EXPECT_EQ(BytesOf(entries[0]), BytesOf(Filled<ZarnNetworkListEntry>()));
    zarn::FailAllocationAfter(0);
    EXPECT_EQ(::ZarnWiMaxConnectToNetwork(&device, name.c_str()), ZARNWIMAX_ERR_FAILED);
    EXPECT_TRUE(sim.Calls().empty());
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Enter function [ZarnWiMaxGetNetworkList].\r\n",
                                                       "Leave function [ZarnWiMaxGetNetworkList].\r\n",
                                                       "Enter function [ZarnWiMaxConnectToNetwork].\r\n",
                                                       "Leave function [ZarnWiMaxConnectToNetwork].\r\n"}));

    EXPECT_EQ(::ZarnWiMaxGetNetworkList(&device, entries.data(), &count), ZARNWIMAX_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(::ZarnWiMaxConnectToNetwork(&device, name.c_str()), ZARNWIMAX_OK);
}

// The kept identity, byte by byte at the offsets of the auto-provisioning
// record: no EapValue3, no EapText7, no switches.
std::vector<uint8_t> ExpectedKeptIdentity(const std::string& loginId) {
    std::vector<uint8_t> bytes(sizeof(ZarnAutoProvInfo), 0);
    PutNumber(bytes, 0, 0x11111111);
    PutText(bytes, 4, loginId);
    PutText(bytes, 516, "text1");
    PutNumber(bytes, 1028, 0x22222222);
    PutText(bytes, 1032, "text4");
    PutText(bytes, 1544, "text5");
    PutText(bytes, 2056, "text2-longer");
    PutText(bytes, 2568, "text6");
    PutText(bytes, 3080, "text8");
    PutText(bytes, 3592, "text3");
    return bytes;
}

TEST_F(LinkedAdapterTest, IdentityIsKeptInTheAutoProvisioningBuffer) {
    zarn::AdapterState& state = zarn::State();
    ASSERT_NE(state.pGlobalAutoProvInfo, nullptr);

    // Kept before the vendor is asked: also when it refuses.
    sim.SimSetResult("CMAPI_SetEAPParameters", 3);
    ZarnConnectParameters own = SampleParameters(0, "user1");
    EXPECT_EQ(::ZarnWiMaxSetConnectParamters(&device, &own), ZARNWIMAX_ERR_12007);
    EXPECT_EQ(state.autoProvValid, 0);
    EXPECT_EQ(BytesOf(*state.pGlobalAutoProvInfo), ExpectedKeptIdentity("user1"));

    // The device's own identity: the buffer keeps the last one the host gave.
    sim.SimClearResult("CMAPI_SetEAPParameters");
    ZarnConnectParameters device1 = SampleParameters(5, "user2");
    device1.EapValue1 = 99;
    EXPECT_EQ(::ZarnWiMaxSetConnectParamters(&device, &device1), ZARNWIMAX_OK);
    EXPECT_EQ(state.autoProvValid, 1);
    EXPECT_EQ(BytesOf(*state.pGlobalAutoProvInfo), ExpectedKeptIdentity("user1"));

    // A refused argument changes nothing.
    EXPECT_EQ(::ZarnWiMaxSetConnectParamters(nullptr, &own), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(state.autoProvValid, 1);

    ZarnConnectParameters own2 = SampleParameters(0, "user3");
    EXPECT_EQ(::ZarnWiMaxSetConnectParamters(&device, &own2), ZARNWIMAX_OK);
    EXPECT_EQ(state.autoProvValid, 0);
    EXPECT_EQ(BytesOf(*state.pGlobalAutoProvInfo), ExpectedKeptIdentity("user3"));
}

TEST_F(LinkedAdapterTest, UnterminatedTextsAreKeptCutAsTheVendorGotThem) {
    ZarnConnectParameters params = SampleParameters();
    for (ZarnWChar& c : params.LoginId) c = u'L';
    for (ZarnWChar& c : params.EapText5) c = u'F';
    ASSERT_EQ(::ZarnWiMaxSetConnectParamters(&device, &params), ZARNWIMAX_OK);
    const ZarnAutoProvInfo& kept = *zarn::State().pGlobalAutoProvInfo;
    EXPECT_EQ(Text(kept.LoginId), std::string(127, 'L'));
    EXPECT_EQ(Text(kept.EapText5), std::string(255, 'F'));
    EXPECT_EQ(Text(kept.EapText2), "text2-longer");
}

// ---- The configuration file's path -------------------------------------------------

// The module's directory and the file name must fit the 260-character path,
// and the module's name must not fill its whole buffer: a name cut there
// can end in an ancestor directory, whose file is not the adapter's.
TEST_F(LinkedAdapterTest, ModuleDirectoryTooLongForTheFileReadsAsMissing) {
    TempDir base;
    const std::string probeName = std::string("probe") + (hostkit::kPathSeparator == '\\' ? ".dll" : ".so");
    const size_t ancestorLength = 200;
    ASSERT_LT(base.Path().size() + 2, ancestorLength) << base.Path();
    std::string ancestor =
        hostkit::JoinPath(base.Path(), std::string(ancestorLength - base.Path().size() - 1, 'd'));
    ASSERT_EQ(ancestor.size(), ancestorLength);
    std::filesystem::create_directories(ancestor);
    {
        std::ofstream out(hostkit::JoinPath(ancestor, "MTKSdkConfig.ini"), std::ios::binary);
        out << Config({{"001a2b", "Ancestor Net"}});
    }
    // By the length of the directory with its separator: 243 + 16 characters
    // of the file name fill the path exactly; at 280 the module's name is cut
    // and its last separator is the ancestor's.
    struct Case {
        size_t directoryLength;
        const char* name;
    };
    const Bsid bsid = kExampleA;
    for (const Case& c : {Case{230, "Beside Net"}, Case{243, "Beside Net"}, Case{244, "00-1A-2B-3C-4D-5E"},
                          Case{280, "00-1A-2B-3C-4D-5E"}}) {
        SCOPED_TRACE("directory of " + std::to_string(c.directoryLength) + " characters");
        std::string directory = hostkit::JoinPath(ancestor, std::string(c.directoryLength - ancestorLength - 2, 'e'));
        std::filesystem::create_directories(directory);
        {
            std::ofstream out(hostkit::JoinPath(directory, "MTKSdkConfig.ini"), std::ios::binary);
            out << Config({{"001a2b", "Beside Net"}});
        }
        std::string path = hostkit::JoinPath(directory, probeName);
        std::filesystem::copy_file(hostkit::JoinPath(BinDir(), hostkit::kSupportLibraryFile), path,
                                   std::filesystem::copy_options::overwrite_existing);
        ModuleProbe probe(path);
        ASSERT_NE(probe.Handle(), nullptr) << path;
        ZarnWChar fullName[1024] = {};
        zarn_get_modulefilename(probe.Handle(), fullName, 1024);
        ASSERT_EQ(Text(fullName), path) << "as loaded";

        void* ownModule = zarn::State().moduleHandle;
        zarn::State().moduleHandle = probe.Handle();
        sim.Preset("CMAPI_GetBSInformation", Station(bsid));
        ZarnConnectedNspInfo info{};
        EXPECT_EQ(::ZarnWiMaxGetConnectedNSP(&device, &info), ZARNWIMAX_OK);
        zarn::State().moduleHandle = ownModule;
        EXPECT_EQ(Text(info.NspName), c.name);
    }
}

}  // namespace
