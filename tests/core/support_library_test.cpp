// The support library, bound by name as the adapter uses it: loading and
// symbols, the module file name, profile files and network adapters.
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "adapter_test.h"
#include "look_alike_paths.h"
#include "module_probe.h"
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

// The module's name is given exactly or not at all: on Linux a path that is
// not well-formed UTF-8 gives an empty name and 0, never one with a
// substitute in place of a byte; on Windows the wide name is the path.
TEST_F(SupportLibraryTest, ModuleFileNameIsExactOrEmpty) {
    struct Case {
        std::string what;
        std::string directory;
        bool nameGiven;
    };
    std::vector<Case> cases{{"characters the narrow form holds", kExactNonAsciiDirectory, true}};
    for (const LookAlikeDirectory& c : LookAlikeDirectories()) cases.push_back({c.what, c.name, c.nameGiven});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string directory = hostkit::JoinPath(dir_.Path(), c.directory);
        const std::string path = hostkit::JoinPath(directory, hostkit::kSupportLibraryFile);
        std::filesystem::create_directories(std::filesystem::u8path(directory));
        std::filesystem::copy_file(
            std::filesystem::u8path(hostkit::JoinPath(hostkit::ProgramDirectory(), hostkit::kSupportLibraryFile)),
            std::filesystem::u8path(path));
        ModuleProbe probe(path);
        ASSERT_NE(probe.Handle(), nullptr) << path;
        ZarnWChar buffer[260];
        memset(buffer, 0xFF, sizeof buffer);
        int n = zarn_get_modulefilename(probe.Handle(), buffer, 260);
        if (c.nameGiven) {
            EXPECT_EQ(Text(buffer), path);
            EXPECT_EQ(static_cast<size_t>(n), U16(path).size());
        } else {
            EXPECT_EQ(buffer[0], 0);
            EXPECT_EQ(n, 0);
        }
    }
}

struct ProfileCase {
    const char* name;
    std::string content;
    const char* section;
    const char* key;
    const char* expected;
};

// A UTF-16LE file with its byte order mark.
std::string Utf16File(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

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
                    "fallback"},
        ProfileCase{"blanks inside a key", "[S]\n\t a  b \t= tabbed\t\n", "S", "a  b", "tabbed"},
        ProfileCase{"blanks around a section name", "[  S  ]\r\nk=v\r\n", "S", "k", "v"},
        ProfileCase{"utf-8 byte order mark", "\xEF\xBB\xBF[S]\r\nk=v\r\n", "S", "k", "v"},
        ProfileCase{"utf-16 with byte order mark", Utf16File(u"[S]\r\n  k = val \r\n"), "S", "k", "val"},
        ProfileCase{"prefix of a longer key", "[S]\nkey1=long\nkey=short\n", "S", "key", "short"},
        ProfileCase{"longer than the key", "[S]\nke=short\nkey=right\n", "S", "key", "right"}),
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

// A file of many keys: "%06x=Operator %d" for 0 .. count - 1, in CRLF lines.
std::string ManyKeys(int count) {
    std::string content = "[Other]\r\n000001=Not this one\r\n[NAPIDList]\r\n";
    char line[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "%06x=Operator %d\r\n", i, i);
        content += line;
    }
    return content;
}

TEST_F(SupportLibraryTest, FindsEveryKeyOfALargeFile) {
    const std::string content = ManyKeys(3000);
    const struct {
        const char* key;
        const char* expected;
    } lookups[] = {{"000000", "Operator 0"}, {"000001", "Operator 1"}, {"0005DC", "Operator 1500"},
                   {"000bb7", "Operator 2999"}, {"000bb8", "none"}, {"00000", "none"}};
    for (const auto& lookup : lookups) {
        EXPECT_EQ(Profile(content, "NAPIDList", lookup.key, 260, "none"), lookup.expected) << lookup.key;
    }
}

// The same file read again and again while it changes: every value read is
// the file's as it stands at the call.  The file is first left unchanged for
// longer than a reader waits before it keeps a file, so that the reads after
// it meet a kept file.
TEST_F(SupportLibraryTest, SeesEveryEditOfAFileItKept) {
    std::string path = dir_.File("kept.ini");
    std::u16string widePath = U16(path);
    auto read = [&] {
        ZarnWChar buffer[64];
        zarn_get_privateprofilestring(u"S", u"k", u"", buffer, 64, widePath.c_str());
        return Text(buffer);
    };
    dir_.Write("kept.ini", "[S]\nk=first\n");
    EXPECT_EQ(read(), "first");
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(read(), "first");
    EXPECT_EQ(read(), "first");
    // Two edits of the same size right after each other, each read at once.
    dir_.Write("kept.ini", "[S]\nk=again\n");
    EXPECT_EQ(read(), "again");
    dir_.Write("kept.ini", "[S]\nk=third\n");
    EXPECT_EQ(read(), "third");
    // A file put in its place by renaming another.
    dir_.Write("other.ini", "[S]\nk=other\n");
    std::filesystem::rename(dir_.File("other.ini"), path);
    EXPECT_EQ(read(), "other");
    // Gone: the default.
    std::filesystem::remove(path);
    EXPECT_EQ(read(), "");
}

// Several threads read one file while another rewrites it: each read gives
// one of the values the file held.
TEST_F(SupportLibraryTest, ReadsFromSeveralThreadsWhileTheFileChanges) {
    std::u16string path = U16(dir_.File("shared.ini"));
    dir_.Write("shared.ini", ManyKeys(200) + "ffffff=first\r\n");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                ZarnWChar buffer[32];
                zarn_get_privateprofilestring(u"NAPIDList", u"ffffff", u"", buffer, 32, path.c_str());
                std::string value = Text(buffer);
                if (value != "first" && value != "again") ++wrong;
            }
        });
    }
    std::thread writer([&] {
        for (int i = 0; i < 20 && !stop; ++i) {
            // Replaced whole, so that no reader meets a half-written file.
            // (Windows refuses the replacement while a reader has the file
            // open; that round then leaves it as it is.)
            dir_.Write("next.ini", ManyKeys(200) + (i % 2 ? "ffffff=first\r\n" : "ffffff=again\r\n"));
            std::error_code refused;
            std::filesystem::rename(dir_.File("next.ini"), dir_.File("shared.ini"), refused);
        }
    });
    for (std::thread& reader : readers) reader.join();
    stop = true;
    writer.join();
    EXPECT_EQ(wrong.load(), 0);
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
