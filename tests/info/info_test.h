// Fixture of the link and device information tests: device-list presets,
// host records filled with a marker to show what the adapter left alone, and
// the adapter reloaded beside a stand-in support library whose network
// answers the test sets.
#pragma once

#include <stdint.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "adapter_test.h"
#include "records.h"
#include "vendor_records.h"
#include "zarnlib_api.h"


// The buffer CMAPI_GetDeviceList fills: a count, then 100-byte entries.
struct DeviceListPreset {
    int32_t count = 0;
    VendorDeviceListEntry entries[24] = {};

    DeviceListPreset& Add(uint8_t index, const std::string& name) {
        VendorDeviceListEntry& entry = entries[count++];
        entry.Index = index;
        strncpy(entry.Name, name.c_str(), sizeof entry.Name - 1);
        return *this;
    }
};

// The stand-in support library's control interface (tests/info/fake_zarnlib.cpp).
struct FakeSupportControl {
    int (*FakeForwardTo)(const char*) = nullptr;
    void (*FakeRelease)() = nullptr;
    void (*FakeSetBitRate)(uint32_t, int) = nullptr;
    void (*FakeSetIpInfo)(const NetIpInfo*, int) = nullptr;
    int (*FakeLastName)(char*, int) = nullptr;
    int (*FakeReceivedIpInfo)(NetIpInfo*) = nullptr;
    int (*FakeBitRateCalls)() = nullptr;

    // The adapter name the platform was last asked about; "<unterminated>"
    // when it lacked a terminator within 256 bytes, "<none>" without a call.
    std::string LastName() const;
};

class InfoTest : public AdapterTest {
protected:
    void TearDown() override;

    // CMAPI_GetDeviceList answers these (index, name) devices.
    void PresetDevices(std::initializer_list<std::pair<uint8_t, const char*>> devices);

    // Reloads the adapter and the simulator from a directory of their own in
    // which the support library is the stand-in, forwarding to a copy of the
    // real one; checks that the stand-in is the one in use.
    void UseFakeSupportLibrary();

    FakeSupportControl fake;

private:
    TempDir fakeDir_;
    hostkit::Library fakeLibrary_;
};

// A NetIpInfo with every text set to `text` (cut to its field).
NetIpInfo IpInfoReply(const std::string& text);

// A NetIpInfo of a configured adapter: MAC kAdapterMac, address 10.1.2.3,
// mask 255.255.255.0, gateway 10.1.2.1, DHCP server 10.1.2.254, name
// servers 8.8.8.8 and 8.8.4.4, ExtraValue 0xC0FFEE.
constexpr uint8_t kAdapterMac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
NetIpInfo AddressedReply();
