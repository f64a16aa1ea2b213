// Initialising and releasing the adapter: binding the vendor SDK and every
// way that binding can fail.
#include <stdlib.h>

#include <clocale>
#include <filesystem>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "adapter_test.h"
#include "look_alike_paths.h"

namespace fs = std::filesystem;

namespace {

class LifecycleTest : public AdapterTest {};

// Changes the current directory for a scope, as a host may at any time.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::string& path) : saved_(fs::current_path()) { fs::current_path(path); }
    ~CurrentDirectory() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

void CopyInto(const std::string& fromDirectory, const std::string& name, const std::string& to) {
    std::error_code error;
    fs::copy_file(fs::u8path(hostkit::JoinPath(fromDirectory, name)), fs::u8path(to), error);
    ASSERT_FALSE(error) << to << ": " << error.message();
}

// Makes `directory` (UTF-8 on Windows, through the wide file functions) and
// copies the adapter, the support library and the simulator into it.
void StageIn(const std::string& directory) {
    std::error_code error;
    fs::create_directories(fs::u8path(directory), error);
    ASSERT_FALSE(error) << directory << ": " << error.message();
    for (const char* file : {hostkit::kAdapterFile, hostkit::kSupportLibraryFile, hostkit::kVendorFile}) {
        ASSERT_NO_FATAL_FAILURE(CopyInto(hostkit::ProgramDirectory(), file, hostkit::JoinPath(directory, file)));
    }
}

// Whether `log` holds the load-failure line, whatever path it names.
bool HasLoadFailureLine(const std::vector<std::string>& log) {
    for (const std::string& line : log) {
        if (line.rfind("CreateZarnCommonWOWForMTK load lib ", 0) == 0 && line.find(" failed.\r\n") != std::string::npos)
            return true;
    }
    return false;
}

TEST_F(LifecycleTest, QueryInfoWorksBeforeInitAndKeepsStructureSize) {
    ZarnVersionInfo info;
    memset(&info, 0xAB, sizeof info);
    info.StructureSize = 77;
    EXPECT_EQ(api.ZarnWiMaxSDKQueryInfo(&info), ZARNWIMAX_OK);
    EXPECT_EQ(Text(info.Name), "MTK WiMAX");
    EXPECT_EQ(Text(info.Version), "1.6.2.0");
    EXPECT_EQ(info.StructureSize, 77u);
    EXPECT_EQ(api.ZarnWiMaxSDKQueryInfo(nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_TRUE(ContainsRun(LogMessages(), {"Enter function [ZarnWiMaxSDKQueryInfo].\r\n",
                                            "Leave function [ZarnWiMaxSDKQueryInfo].\r\n",
                                            "Enter function [ZarnWiMaxSDKQueryInfo].\r\n",
                                            "Leave function [ZarnWiMaxSDKQueryInfo].\r\n"}));
}

TEST_F(LifecycleTest, InitCreatesAndInitialisesTheVendorInstance) {
    InitSdk();
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"ZarnCreateInterface(IZarnCommonForMTK)", "Init()"}));
    std::vector<std::string> log = LogMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"Enter function [ZarnWiMaxSDKInit].\r\n",
                                             "Leave function [ZarnWiMaxSDKInit].\r\n"}));
}

TEST_F(LifecycleTest, InitWithNullFirstArgumentLoadsNothing) {
    int second = 0;
    EXPECT_EQ(api.ZarnWiMaxSDKInit(nullptr, &second), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_TRUE(sim.Calls().empty());
    // Nothing is bound: a vendor call answers as for a missing function.
    EXPECT_EQ(api.ZarnWiMaxAPIOpen(&device), ZARNWIMAX_ERR_FAILED);
}

TEST_F(LifecycleTest, UninitEndsTheInstanceAndUnloadsTheLibrary) {
    InitSdk();
    sim.SimClearCalls();
    EXPECT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"Uninit()", "Release()"}));
    // The adapter no longer reaches the vendor.
    Log();
    EXPECT_EQ(api.ZarnWiMaxAPIOpen(&device), ZARNWIMAX_ERR_FAILED);
    EXPECT_TRUE(ContainsRun(LogMessages(), {"function name CMAPI_Open not found.\r\n"}));
    EXPECT_TRUE(sim.CallsOf("CMAPI_Open").empty());
}

TEST_F(LifecycleTest, SecondUninitOnlyLogsEnterAndLeave) {
    InitSdk();
    EXPECT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    sim.SimClearCalls();
    Log();
    EXPECT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    EXPECT_TRUE(sim.Calls().empty());
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Enter function [ZarnWiMaxSDKUninit].\r\n",
                                                       "Leave function [ZarnWiMaxSDKUninit].\r\n"}));
}

TEST_F(LifecycleTest, InitReturningZeroGivesUninitReleaseAndClose) {
    sim.SimSetInitResult(0);
    EXPECT_EQ(api.ZarnWiMaxSDKInit(&hostReserved_, nullptr), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(sim.Calls(),
              (std::vector<std::string>{"ZarnCreateInterface(IZarnCommonForMTK)", "Init()", "Uninit()", "Release()"}));
    EXPECT_TRUE(ContainsInOrder(LogMessages(), {"CreateZarnCommonWOWForMTK wow init failed.\r\n",
                                                "-ZarnWiMaxSDKInit failed.\r\n",
                                                "Leave function [ZarnWiMaxSDKInit].\r\n"}));
    // The adapter closed its handle: once the test lets go of its own, the
    // simulator is unloaded.
    std::string path = hostkit::JoinPath(directory_, hostkit::kVendorFile);
    sim = SimControl{};
    simLibrary_.Close();
    EXPECT_FALSE(hostkit::Library::IsLoaded(path));
}

TEST_F(LifecycleTest, NullInstanceClosesTheLibrary) {
    sim.SimSetCreateReturnsNull(1);
    EXPECT_EQ(api.ZarnWiMaxSDKInit(&hostReserved_, nullptr), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"ZarnCreateInterface(IZarnCommonForMTK)"}));
    EXPECT_TRUE(ContainsInOrder(LogMessages(), {"CreateZarnCommonWOWForMTK create wow instance failed.\r\n",
                                                "-ZarnWiMaxSDKInit failed.\r\n"}));
    std::string path = hostkit::JoinPath(directory_, hostkit::kVendorFile);
    sim = SimControl{};
    simLibrary_.Close();
    EXPECT_FALSE(hostkit::Library::IsLoaded(path));
}

TEST_F(LifecycleTest, MissingCreateInterfaceClosesTheLibrary) {
    ASSERT_EQ(sim.SimSetMissing("ZarnCreateInterface", 1), 0);
    EXPECT_EQ(api.ZarnWiMaxSDKInit(&hostReserved_, nullptr), ZARNWIMAX_ERR_FAILED);
    EXPECT_TRUE(sim.Calls().empty());
    EXPECT_TRUE(ContainsInOrder(
        LogMessages(), {"CreateZarnCommonWOW ZarnCreateInterface function is not found in dll.\r\n",
                        "-ZarnWiMaxSDKInit failed.\r\n"}));
    ASSERT_EQ(sim.SimSetMissing("ZarnCreateInterface", 0), 0);
    std::string path = hostkit::JoinPath(directory_, hostkit::kVendorFile);
    sim = SimControl{};
    simLibrary_.Close();
    EXPECT_FALSE(hostkit::Library::IsLoaded(path));
}

TEST_F(LifecycleTest, AbsentVendorLibraryFailsInitAndEveryVendorCall) {
    TempDir dir;
    StageAdapter(dir, /*withSimulator=*/false);
    LoadFrom(dir.Path(), /*bindSimulator=*/false);
    EXPECT_EQ(api.ZarnWiMaxSDKInit(&hostReserved_, nullptr), ZARNWIMAX_ERR_FAILED);
    std::vector<std::string> log = LogMessages();
    std::string expectedPath = hostkit::JoinPath(dir.Path(), hostkit::kVendorFile);
    EXPECT_TRUE(ContainsInOrder(log, {"Enter function [ZarnWiMaxSDKInit].\r\n",
                                      "CreateZarnCommonWOWForMTK load lib " + expectedPath + " failed.\r\n",
                                      "-ZarnWiMaxSDKInit failed.\r\n", "Leave function [ZarnWiMaxSDKInit].\r\n"}));
    EXPECT_EQ(api.ZarnWiMaxAPIOpen(&device), ZARNWIMAX_ERR_FAILED);
    EXPECT_TRUE(ContainsRun(LogMessages(), {"Enter function [ZarnWiMaxAPIOpen].\r\n",
                                            "function name CMAPI_Open not found.\r\n",
                                            "__ZARNWIMAX_RETURN Return value = [12] \r\n",
                                            "Leave function [ZarnWiMaxAPIOpen].\r\n"}));
    Unload();
}

TEST_F(LifecycleTest, VendorPathWhoseNarrowFormDoesNotFitIsALoadFailure) {
    // A directory of about 200 characters that need two bytes each in UTF-8
    // and have no form at all in a Western code page: its narrow path cannot
    // be held by the 256-byte conversion.  The adapter must neither cut the
    // path (which could name another file) nor overrun its buffer.
    TempDir base;
    std::string cyrillic;
    for (int i = 0; i < 40; ++i) cyrillic += "\xD0\x96";  // U+0416
    std::string deep = base.Path();
    for (int level = 0; level < 4; ++level) deep = hostkit::JoinPath(deep, cyrillic);
    ASSERT_NO_FATAL_FAILURE(StageIn(deep));
    Unload();
    hostkit::Library adapter;
    ASSERT_TRUE(adapter.Open(hostkit::JoinPath(deep, hostkit::kAdapterFile))) << adapter.Error();
    auto init = adapter.Bind<decltype(&ZarnWiMaxSDKInit)>("ZarnWiMaxSDKInit");
    auto uninit = adapter.Bind<decltype(&ZarnWiMaxSDKUninit)>("ZarnWiMaxSDKUninit");
    Log();
    EXPECT_EQ(init(&hostReserved_, nullptr), ZARNWIMAX_ERR_FAILED);
    std::vector<std::string> log = LogMessages();
    EXPECT_TRUE(HasLoadFailureLine(log)) << Joined(log);
    EXPECT_FALSE(hostkit::Library::IsLoaded(hostkit::JoinPath(deep, hostkit::kVendorFile)));
    uninit();
}

#if defined(_WIN32)
// The directory a conversion that substitutes (the ANSI code page, best fit
// and default character allowed) names in place of `name`: the premise of
// each row of LookAlikeDirectories on this code page.
std::string SubstitutedName(const std::string& name) {
    std::u16string wide = hostkit::Utf16(name);
    const wchar_t* text = reinterpret_cast<const wchar_t*>(wide.c_str());
    char narrow[256] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
    wchar_t back[256] = {};
    MultiByteToWideChar(CP_ACP, 0, narrow, -1, back, 255);
    return hostkit::Utf8(reinterpret_cast<const ZarnWChar*>(back));
}
#endif

// An adapter in a directory whose name has no exact narrow form, with the
// simulator beside it, and a vendor SDK and a configuration file planted in
// the directory that a substituted path names: nothing is loaded, with the
// load-failure line; neither the planted SDK nor the one beside the adapter.
TEST_F(LifecycleTest, DirectoryWithoutAnExactNarrowPathLoadsNoPlantedSdk) {
    for (const LookAlikeDirectory& c : LookAlikeDirectories()) {
        SCOPED_TRACE(c.what);
#if defined(_WIN32)
        ASSERT_EQ(SubstitutedName(c.name), c.lookAlike) << "the code page does not substitute as this row assumes";
#endif
        TempDir base;
        const std::string adapterDir = hostkit::JoinPath(base.Path(), c.name);
        ASSERT_NO_FATAL_FAILURE(StageIn(adapterDir));
        std::string planted;
        if (c.plantable) {
            const std::string plantedDir = hostkit::JoinPath(base.Path(), c.lookAlike);
            fs::create_directories(fs::u8path(plantedDir));
            planted = hostkit::JoinPath(plantedDir, hostkit::kVendorFile);
            ASSERT_NO_FATAL_FAILURE(CopyInto(BinDir(), hostkit::kVendorFile, planted));
            std::ofstream(fs::u8path(hostkit::JoinPath(plantedDir, "MTKSdkConfig.ini")))
                << "[NAPIDList]\n001a2b=Planted Net\n";
        }
        LoadFrom(adapterDir, /*bindSimulator=*/false);
        EXPECT_EQ(api.ZarnWiMaxSDKInit(&hostReserved_, nullptr), ZARNWIMAX_ERR_FAILED);
        std::vector<std::string> log = LogMessages();
        EXPECT_TRUE(HasLoadFailureLine(log)) << Joined(log);
        EXPECT_TRUE(ContainsInOrder(log, {"-ZarnWiMaxSDKInit failed.\r\n"}));
        if (c.plantable) {
            EXPECT_FALSE(hostkit::Library::IsLoaded(planted)) << "the planted SDK was loaded";
        }
        EXPECT_FALSE(hostkit::Library::IsLoaded(hostkit::JoinPath(adapterDir, hostkit::kVendorFile)));
        Unload();
    }
}

// A directory name with characters the narrow form holds loads the SDK
// beside the adapter, as an ASCII one does.
TEST_F(LifecycleTest, DirectoryWithAnExactNonAsciiNarrowPathLoadsTheSdkBesideTheAdapter) {
    TempDir base;
    const std::string adapterDir = hostkit::JoinPath(base.Path(), kExactNonAsciiDirectory);
    ASSERT_NO_FATAL_FAILURE(StageIn(adapterDir));
    LoadFrom(adapterDir);
    InitSdk();
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"ZarnCreateInterface(IZarnCommonForMTK)", "Init()"}));
    Unload();
}

TEST_F(LifecycleTest, SecondInitReleasesTheFirstBinding) {
    InitSdk();
    sim.SimClearCalls();
    InitSdk();
    // The earlier instance is ended before the new one is made.
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"Uninit()", "Release()", "ZarnCreateInterface(IZarnCommonForMTK)",
                                                     "Init()"}));
    EXPECT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    // Only the test's own reference is left.
    std::string path = hostkit::JoinPath(directory_, hostkit::kVendorFile);
    sim = SimControl{};
    simLibrary_.Close();
    EXPECT_FALSE(hostkit::Library::IsLoaded(path));
}

// The vendor SDK's own dependencies come from its directory, not from the
// host's current directory, where a library of the same name may be planted.
TEST_F(LifecycleTest, VendorSdkDependenciesComeFromItsOwnDirectory) {
#if defined(_WIN32)
    const std::string dependency = "zarnprobedependency.dll";
#else
    const std::string dependency = "zarnprobedependency.so";
#endif
    const std::string probes = hostkit::JoinPath(BinDir(), "probe_sdk");
    TempDir adapterDir, hostDir;
    StageAdapter(adapterDir, /*withSimulator=*/false);
    CopyInto(probes, hostkit::kVendorFile, adapterDir.File(hostkit::kVendorFile));
    CopyInto(probes, dependency, adapterDir.File(dependency));
    CopyInto(probes, dependency, hostDir.File(dependency));
    LoadFrom(adapterDir.Path(), /*bindSimulator=*/false);
    {
        CurrentDirectory inHostDir(hostDir.Path());
        EXPECT_EQ(api.ZarnWiMaxSDKInit(&hostReserved_, nullptr), ZARNWIMAX_OK) << Joined(LogMessages());
        EXPECT_TRUE(hostkit::Library::IsLoaded(adapterDir.File(dependency)));
        EXPECT_FALSE(hostkit::Library::IsLoaded(hostDir.File(dependency))) << "loaded from the current directory";
        EXPECT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    }
    Unload();
}

#if !defined(_WIN32)
// A host that loaded the adapter by a relative name and has changed
// directory since: the vendor SDK still comes from the adapter's directory,
// never from the same relative name under the new current directory.
TEST_F(LifecycleTest, RelativeModuleNameIsNotResolvedAgainstALaterCurrentDirectory) {
    TempDir hostDir, plantedDir;
    const std::string stage = hostkit::JoinPath(hostDir.Path(), "stage");
    ASSERT_NO_FATAL_FAILURE(StageIn(stage));
    fs::create_directories(hostkit::JoinPath(plantedDir.Path(), "stage"));
    const std::string planted = hostkit::JoinPath(hostkit::JoinPath(plantedDir.Path(), "stage"), hostkit::kVendorFile);
    CopyInto(BinDir(), hostkit::kVendorFile, planted);
    // Only the adapter is loaded by the relative name: the loader would
    // answer a later load of a name it already holds with that library.
    Unload();
    {
        CurrentDirectory inHostDir(hostDir.Path());
        ASSERT_TRUE(adapterLibrary_.Open(hostkit::JoinPath("stage", hostkit::kAdapterFile))) << adapterLibrary_.Error();
    }
    api.Bind(adapterLibrary_);
    CurrentDirectory inPlantedDir(plantedDir.Path());
    InitSdk();
    EXPECT_FALSE(hostkit::Library::IsLoaded(planted)) << "the vendor SDK came from the current directory";
    // The simulator beside the adapter is the one bound: opened by its
    // absolute name it is the same library, with the calls of the binding.
    ASSERT_TRUE(simLibrary_.Open(hostkit::JoinPath(stage, hostkit::kVendorFile))) << simLibrary_.Error();
    ASSERT_TRUE(sim.Bind(simLibrary_));
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"ZarnCreateInterface(IZarnCommonForMTK)", "Init()"}));
    Unload();
}

// Under a UTF-8 locale a path whose multi-byte character crosses the
// 256-byte limit would be cut just before it, naming the shorter path: a
// library planted there must not be loaded.
TEST_F(LifecycleTest, LibraryPathCutBeforeAMultiByteCharacterLoadsNothing) {
    // The directory's wide form stays short (the module name must not fill
    // its 260 characters), so most of its bytes come from three-byte
    // characters: U+4E00 repeated, then ASCII up to byte 255.
    TempDir base;
    const size_t cutLength = 255;  // the bytes before the crossing character
    std::string cutPath = base.Path() + "/";
    for (int i = 0; i < 60; ++i) cutPath += "\xE4\xB8\x80";
    ASSERT_LT(cutPath.size(), cutLength);
    cutPath += std::string(cutLength - cutPath.size(), 'p');
    const std::string adapterDir = cutPath + "\xD0\x96";  // U+0416: two bytes, bytes 255 and 256
    ASSERT_LT(hostkit::Utf16(hostkit::JoinPath(adapterDir, hostkit::kAdapterFile)).size(), 259u);
    ASSERT_NO_FATAL_FAILURE(StageIn(adapterDir));
    CopyInto(BinDir(), hostkit::kVendorFile, cutPath);  // the planted library, named by the cut path

    const char* previous = getenv("LC_ALL");
    const std::string saved = previous ? previous : "";
    ASSERT_EQ(setenv("LC_ALL", "C.UTF-8", 1), 0);
    LoadFrom(adapterDir, /*bindSimulator=*/false);
    EXPECT_EQ(api.ZarnWiMaxSDKInit(&hostReserved_, nullptr), ZARNWIMAX_ERR_FAILED);
    EXPECT_FALSE(hostkit::Library::IsLoaded(cutPath)) << "the library at the cut path was loaded";
    EXPECT_TRUE(ContainsInOrder(LogMessages(), {"-ZarnWiMaxSDKInit failed.\r\n"}));
    Unload();
    if (previous) setenv("LC_ALL", saved.c_str(), 1);
    else unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
}
#endif

}  // namespace
