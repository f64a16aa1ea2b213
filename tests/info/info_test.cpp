#include "info_test.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
// Differs from the support library's own name, so that both files can lie in one directory.
constexpr const char* kRealSupportCopy = "zarnlib_real.dll";
#else
constexpr const char* kRealSupportCopy = "zarnlib_real.so";
#endif

}  // namespace

std::string FakeSupportControl::LastName() const {
    char name[300] = {};
    int length = FakeLastName(name, sizeof name);
    if (length == -2) return "<none>";
    if (length == -1) return "<unterminated>";
    return name;
}

void InfoTest::TearDown() {
    AdapterTest::TearDown();
    if (fakeLibrary_.IsOpen()) {
        fake.FakeRelease();
        fakeLibrary_.Close();
    }
}

// The preset has room for 24 devices, and Add does not check the count.
void InfoTest::PresetDevices(std::initializer_list<std::pair<uint8_t, const char*>> devices) {
    DeviceListPreset list;
    for (const auto& device : devices) list.Add(device.first, device.second);
    sim.Preset("CMAPI_GetDeviceList", list);
}

void InfoTest::UseFakeSupportLibrary() {
    // Nothing of the build directory's adapter may stay loaded: its support
    // library would be the one the copy binds to.
    Unload();
    StageAdapter(fakeDir_);
    std::error_code error;
    // The name must be free before the copy, because copy_file fails on an existing target.
    fs::rename(fakeDir_.File(hostkit::kSupportLibraryFile), fakeDir_.File(kRealSupportCopy), error);
    ASSERT_FALSE(error) << error.message();
    std::string standIn = hostkit::JoinPath(hostkit::JoinPath(BinDir(), "fake_zarnlib"), hostkit::kSupportLibraryFile);
    fs::copy_file(standIn, fakeDir_.File(hostkit::kSupportLibraryFile), error);
    ASSERT_FALSE(error) << error.message();

    // Loaded first, under the support library's name: the adapter's import of
    // that name binds to the module already loaded (on Windows the loader
    // would otherwise look in the program's directory first).
    ASSERT_TRUE(fakeLibrary_.Open(fakeDir_.File(hostkit::kSupportLibraryFile))) << fakeLibrary_.Error();
// A failed assertion returns from this method only, not from the test that called it.
#define ZARN_BIND_FAKE(name) \
    fake.name = fakeLibrary_.Bind<decltype(fake.name)>(#name); \
    ASSERT_NE(fake.name, nullptr) << #name;
    ZARN_BIND_FAKE(FakeForwardTo)
    ZARN_BIND_FAKE(FakeRelease)
    ZARN_BIND_FAKE(FakeSetBitRate)
    ZARN_BIND_FAKE(FakeSetIpInfo)
    ZARN_BIND_FAKE(FakeLastName)
    ZARN_BIND_FAKE(FakeReceivedIpInfo)
    ZARN_BIND_FAKE(FakeBitRateCalls)
#undef ZARN_BIND_FAKE
    ASSERT_EQ(fake.FakeForwardTo(fakeDir_.File(kRealSupportCopy).c_str()), 0);

    LoadFrom(fakeDir_.Path());
    ASSERT_TRUE(hostkit::Library::IsLoaded(fakeDir_.File(hostkit::kSupportLibraryFile)));
    ASSERT_FALSE(hostkit::Library::IsLoaded(hostkit::JoinPath(BinDir(), hostkit::kSupportLibraryFile)))
        << "the adapter bound the build directory's support library";
}

NetIpInfo IpInfoReply(const std::string& text) {
    NetIpInfo reply{};
    for (char* field : {reply.IpAddress, reply.SubnetMask, reply.Gateway, reply.DhcpServer, reply.ExtraAddress1,
                        reply.ExtraAddress2}) {
        // Leaves the last byte of the zeroed field alone, so a cut text is still terminated.
        strncpy(field, text.c_str(), sizeof reply.IpAddress - 1);
    }
    return reply;
}

NetIpInfo AddressedReply() {
    NetIpInfo reply{};
    memcpy(reply.MacAddress, kAdapterMac, sizeof reply.MacAddress);
    strcpy(reply.IpAddress, "10.1.2.3");
    strcpy(reply.SubnetMask, "255.255.255.0");
    strcpy(reply.Gateway, "10.1.2.1");
    strcpy(reply.DhcpServer, "10.1.2.254");
    strcpy(reply.ExtraAddress1, "8.8.8.8");
    strcpy(reply.ExtraAddress2, "8.8.4.4");
    reply.ExtraValue = 0xC0FFEE;
    return reply;
}
