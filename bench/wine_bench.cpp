// The win32 build under Wine: the network list with the system's profile
// reader (GetPrivateProfileStringW through zarnlib.dll), and that reader
// against the portable one compiled into this program, on the same files.
// Google Benchmark is native only, so this program keeps its own timing: each
// side runs in batches of about 20 ms, the two sides of a case alternating,
// and the least wall time per call of five batches counts.  Prints the same
// table as the native benchmarks.
#include <stdio.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_env.h"
#include "profile_reader.h"

namespace {

double LeastNanoseconds(const std::function<void()>& op, double& least) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    long calls = 0;
    double elapsed = 0;
    do {
        op();
        ++calls;
        elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    } while (elapsed < 20e6);
    double perCall = elapsed / static_cast<double>(calls);
    if (least == 0 || perCall < least) least = perCall;
    return least;
}

}  // namespace

int main() {
    bench::Env env;
    std::string problem;
    if (!env.Start(problem)) {
        fprintf(stderr, "zarn_wine_bench: %s\n", problem.c_str());
        return 1;
    }
    std::vector<bench::Case> cases = bench::NetworkListCases(env, {20}, false);
    for (const bench::ProfileFile& file : env.profiles) {
        std::string keys = std::to_string(file.keys) + " keys, kept file";
        auto system = [&env, &file] {
            ZarnWChar value[260];
            env.profileString(u"NAPIDList", file.lastKey.c_str(), u"", value, 260, file.widePath.c_str());
        };
        auto portable = [&file] {
            ZarnWChar value[260];
            zarnlib::ReadProfileString(u"NAPIDList", file.lastKey.c_str(), u"", value, 260, file.widePath.c_str());
        };
        auto floor = [&file] { bench::Env::ReadAndScan(file.path, file.lastKeyBytes); };
        cases.push_back(bench::Case{"GetPrivateProfileStringW (zarnlib.dll)", keys, nullptr, system, floor});
        cases.push_back(bench::Case{"portable profile reader", keys, nullptr, portable, floor});
        cases.push_back(
            bench::Case{"portable profile reader", keys + ", against GetPrivateProfileStringW", nullptr, portable, system});
    }
    bench::PrintHeader();
    for (const bench::Case& c : cases) {
        double adapter = 0, floor = 0;
        for (int round = 0; round < 5; ++round) {
            if (c.prepare) c.prepare();
            LeastNanoseconds(c.adapter, adapter);
            LeastNanoseconds(c.floor, floor);
        }
        bench::PrintRow(c.exportName, "Wine, " + c.caseName, adapter, floor, "ns");
    }
    return 0;
}
