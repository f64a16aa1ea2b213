// The support library, bound by name as the adapter uses it: loading and
// symbols, the module file name, profile files and network adapters.
#include <cstring>

#include "adapter_test.h"
#include "zarnlib_api.h"

namespace {

class SupportLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library_.Open(hostkit::JoinPath(hostkit::ProgramDirectory(), hostkit::kSupportLibraryFile)))
            << library_.Error();
#define ZARN_BIND_SUPPORT(name) \
    name = library_.Bind<decltype(&::name)>(#name); \
    ASSERT_NE(name, nullptr) << #name;
        ZARN_BIND_SUPPORT(zarn_lib_open)
        ZARN_BIND_SUPPORT(zarn_lib_symbol)
        ZARN_BIND_SUPPORT(zarn_lib_close)
        ZARN_BIND_SUPPORT(zarn_get_modulefilename)
        ZARN_BIND_SUPPORT(zarn_get_privateprofilestring)
        ZARN_BIND_SUPPORT(os_net_get_ipinfo)
        ZARN_BIND_SUPPORT(os_net_get_bitrate)
#undef ZARN_BIND_SUPPORT
    }

    // Reads a value of `content` as a profile file; `size` is the buffer's room.
    std::string Profile(const std::string& content, const char* section, const char* key, int size = 260,
                        const char* fallback = "", int* returned = nullptr) {
        dir_.Write("profile.ini", content);
        std::u16string path = U16(dir_.File("profile.ini"));
        std::u16string s = U16(section), k = U16(key), d = U16(fallback);
        std::vector<ZarnWChar> buffer(static_cast<size_t>(size) + 8, u'#');
        int n = zarn_get_privateprofilestring(s.c_str(), k.c_str(), d.c_str(), buffer.data(), size, path.c_str());
        if (returned) *returned = n;
        EXPECT_EQ(buffer[static_cast<size_t>(size)], u'#') << "wrote past the buffer";
        return Text(buffer.data(), static_cast<size_t>(size));
    }

    hostkit::Library library_;
    TempDir dir_;
    decltype(&::zarn_lib_open) zarn_lib_open = nullptr;
    decltype(&::zarn_lib_symbol) zarn_lib_symbol = nullptr;
    decltype(&::zarn_lib_close) zarn_lib_close = nullptr;
    decltype(&::zarn_get_modulefilename) zarn_get_modulefilename = nullptr;
    decltype(&::zarn_get_privateprofilestring) zarn_get_privateprofilestring = nullptr;
    decltype(&::os_net_get_ipinfo) os_net_get_ipinfo = nullptr;
    decltype(&::os_net_get_bitrate) os_net_get_bitrate = nullptr;
};

TEST_F(SupportLibraryTest, OpensLibrariesAndFindsTheirSymbols) {
    void* handle = reinterpret_cast<void*>(1);
    zarn_lib_open(hostkit::JoinPath(dir_.Path(), "absent-library").c_str(), 0, &handle);
    EXPECT_EQ(handle, nullptr);

    std::string vendor = hostkit::JoinPath(hostkit::ProgramDirectory(), hostkit::kVendorFile);
    zarn_lib_open(vendor.c_str(), 0, &handle);
    ASSERT_NE(handle, nullptr);
    void* function = reinterpret_cast<void*>(1);
    zarn_lib_symbol(handle, "ZarnCreateInterface", &function);
    EXPECT_NE(function, nullptr);
    function = reinterpret_cast<void*>(1);
    zarn_lib_symbol(handle, "CMAPI_NoSuchFunction", &function);
    EXPECT_EQ(function, nullptr);
    function = reinterpret_cast<void*>(1);
    zarn_lib_symbol(nullptr, "ZarnCreateInterface", &function);
    EXPECT_EQ(function, nullptr);
    zarn_lib_close(handle);
    EXPECT_FALSE(hostkit::Library::IsLoaded(vendor));
}

TEST_F(SupportLibraryTest, ModuleFileNameIsTheFullPathOfTheModule) {
#if defined(_WIN32)
    // On Windows the module handle is the library handle.
    void* module = nullptr;
    zarn_lib_open(hostkit::JoinPath(hostkit::ProgramDirectory(), hostkit::kSupportLibraryFile).c_str(), 0, &module);
    ASSERT_NE(module, nullptr);
#else
    // On Linux any address inside the module names it.
    void* module = reinterpret_cast<void*>(zarn_lib_open);
#endif
    ZarnWChar buffer[260];
    memset(buffer, 0xFF, sizeof buffer);
    zarn_get_modulefilename(module, buffer, 260);
    std::string path = Text(buffer);
    std::string expectedEnd = std::string(1, hostkit::kPathSeparator) + hostkit::kSupportLibraryFile;
    ASSERT_GE(path.size(), expectedEnd.size());
    EXPECT_EQ(path.substr(path.size() - expectedEnd.size()), expectedEnd) << path;
    EXPECT_TRUE(hostkit::FileExists(path)) << path;
#if defined(_WIN32)
    zarn_lib_close(module);
#endif
    // A small buffer is cut and stays terminated.
    ZarnWChar small[8];
    memset(small, 0xFF, sizeof small);
    zarn_get_modulefilename(module, small, 5);
    EXPECT_EQ(small[4], 0);
    EXPECT_EQ(small[5], 0xFFFF);
}

struct ProfileCase {
    const char* name;
    const char* content;
    const char* section;
    const char* key;
    const char* expected;
};

class ProfileTest : public SupportLibraryTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ProfileTest, ReadsLikeTheWindowsProfileLookup) {
    const ProfileCase& c = GetParam();
    EXPECT_EQ(Profile(c.content, c.section, c.key, 260, "fallback"), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileTest,
    ::testing::Values(
        ProfileCase{"plain", "[NAPIDList]\r\n001a2b=Example Net\r\n", "NAPIDList", "001a2b", "Example Net"},
        ProfileCase{"section case", "[napidlist]\n001a2b=A\n", "NAPIDList", "001a2b", "A"},
        ProfileCase{"key case", "[NAPIDList]\n001A2B=B\n", "NAPIDList", "001a2b", "B"},
        ProfileCase{"blanks trimmed", "[NAPIDList]\n  001a2b  =   Spaced Out Net   \n", "NAPIDList", "001a2b",
                    "Spaced Out Net"},
        ProfileCase{"quotes stripped", "[NAPIDList]\n001a2b=\"Quoted Net\"\n", "NAPIDList", "001a2b", "Quoted Net"},
        ProfileCase{"semicolon kept", "[NAPIDList]\n001a2b=v ; x\n", "NAPIDList", "001a2b", "v ; x"},
        ProfileCase{"other section", "[Other]\n001a2b=No\n[NAPIDList]\n001a2c=No\n", "NAPIDList", "001a2b",
                    "fallback"},
        ProfileCase{"first key wins", "[NAPIDList]\n001a2b=First\n001a2b=Second\n", "NAPIDList", "001a2b", "First"},
        ProfileCase{"missing section", "001a2b=Nothing\n", "NAPIDList", "001a2b", "fallback"},
        ProfileCase{"empty value", "[NAPIDList]\n001a2b=\n", "NAPIDList", "001a2b", ""},
        ProfileCase{"key after other section", "[NAPIDList]\nx=1\n[Next]\n001a2b=Later\n", "NAPIDList", "001a2b",
                    "fallback"}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(SupportLibraryTest, ValueIsCutToTheBufferAndCounted) {
    int returned = -1;
    EXPECT_EQ(Profile("[S]\nk=abcdefghij\n", "S", "k", 5, "", &returned), "abcd");
    EXPECT_EQ(returned, 4);
    EXPECT_EQ(Profile("[S]\nk=abcdefghij\n", "S", "k", 260, "", &returned), "abcdefghij");
    EXPECT_EQ(returned, 10);
}

TEST_F(SupportLibraryTest, MissingFileGivesTheDefaultWithoutTrailingBlanks) {
    std::u16string path = U16(dir_.File("absent.ini"));
    ZarnWChar buffer[32];
    int n = zarn_get_privateprofilestring(u"S", u"k", u"dflt  ", buffer, 32, path.c_str());
    EXPECT_EQ(Text(buffer), "dflt");
    EXPECT_EQ(n, 4);
}

TEST_F(SupportLibraryTest, LoopbackAdapterAnswersWithItsAddress) {
    NetIpInfo info{};
    info.StructureSize = sizeof info;
    strcpy(info.IpAddress, "0.0.0.0");
    strcpy(info.SubnetMask, "0.0.0.0");
    os_net_get_ipinfo("lo", &info);
    EXPECT_STREQ(info.IpAddress, "127.0.0.1");
    EXPECT_STREQ(info.SubnetMask, "255.0.0.0");
    uint32_t rate = 0xDEADBEEF;
    EXPECT_GE(os_net_get_bitrate("lo", &rate), 0);
    EXPECT_NE(rate, 0xDEADBEEFu);
}

TEST_F(SupportLibraryTest, UnknownAdapterIsAFailureAndTouchesNothing) {
    NetIpInfo info{};
    strcpy(info.IpAddress, "0.0.0.0");
    os_net_get_ipinfo("zarn-no-such-adapter", &info);
    EXPECT_STREQ(info.IpAddress, "0.0.0.0");
    uint32_t rate = 7;
    EXPECT_LT(os_net_get_bitrate("zarn-no-such-adapter", &rate), 0);
    EXPECT_EQ(rate, 7u);
}

}  // namespace
