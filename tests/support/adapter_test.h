// A host's view for tests: the adapter loaded from a directory that holds the
// simulated modem, its exports bound by name, the simulator's control
// interface bound from the same file, and the log lines read back from the
// debugger output.  Every test starts from freshly loaded libraries.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api.h"
#include "hostkit.h"
#include "log_capture.h"
#include "sim_control.h"
#include "through_recorder.h"

// Text helpers for UTF-16 fields.
std::string Text(const ZarnWChar* field, size_t room = static_cast<size_t>(-1));
template <size_t N>
std::string Text(const ZarnWChar (&field)[N]) {
    return Text(field, N);
}
std::u16string U16(const std::string& utf8);

// A directory of its own for a test: removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return hostkit::JoinPath(path_, name); }
    void Write(const std::string& name, const std::string& content) const;
    bool CopyFrom(const std::string& directory, const std::string& name) const;

private:
    std::string path_;
};

class AdapterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Directory of the built binaries (the test programs live there too).
    static std::string BinDir();
    // A directory holding copies of the adapter, support library and
    // simulator (the simulator left out if `withSimulator` is false; through
    // the recorder, the recorder in front of the simulator).
    static void StageAdapter(const TempDir& dir, bool withSimulator = true);

    // Loads the adapter (and binds the simulator) from `directory`.  Through
    // the recorder, the build's own directory stands for a staged copy of it.
    void LoadFrom(const std::string& directory, bool bindSimulator = true);
    void Unload();

    // ZarnWiMaxSDKInit, expected to succeed.
    void InitSdk();
    // ZarnWiMaxAPIOpen with `device`, expected to succeed.
    void OpenApi(uint32_t hostContext = 0x600DF00D);

    // The log lines written since the last call.
    std::vector<LogLine> Log() { return TakeLog(); }
    std::vector<std::string> LogMessages() { return Messages(TakeLog()); }

    std::string directory_;
    std::unique_ptr<TempDir> recordedBin_;  // the staged copy of BinDir() through the recorder
    hostkit::Library adapterLibrary_;
    hostkit::Library simLibrary_;     // the vendor SDK: the simulator, or the recorder in front of it
    hostkit::Library targetLibrary_;  // through the recorder: the simulator behind it
    AdapterApi api;
    SimControl sim;
    ZarnDeviceID device{};
    int hostReserved_ = 0;
};

// Whether `lines` holds `expected` as a contiguous run, in order.
::testing::AssertionResult ContainsRun(const std::vector<std::string>& lines, const std::vector<std::string>& expected);
// Whether `lines` holds every entry of `expected` in this order (others may lie between).
::testing::AssertionResult ContainsInOrder(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& expected);
std::string Joined(const std::vector<std::string>& lines);
