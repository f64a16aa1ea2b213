// The adapter's cost against the floor it cannot avoid, natively (Google
// Benchmark): each case's adapter side and floor side run in the same
// process, their repetitions interleaved, and one table gives the least CPU
// time per call of each side and their ratio.
//
//   zarn_bench [Google Benchmark flags]     the table of times
//   zarn_bench --instructions               under callgrind: one dump per
//                                           case and side (scripts/bench-callgrind.sh)
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

#include "bench_env.h"
#include "log.h"

namespace {

// One line the mask filters out, as the adapter's call sites write it (the
// adapter's code is linked into this program for it).
bench::Case SuppressedLine() {
    bench::Case c;
    c.exportName = "WriteLogW, a line the mask filters out";
    c.caseName = "at the call site";
    c.prepare = [] { ZarnSetLog(0, ZARNWIMAX_LOG_SINK_DEBUGGER); };
    c.adapter = [] {
        static int value = 0;
        zarn::WriteLogW(zarn::LOG_LEVEL_DETAIL, u"ZarnWiMaxGetNetworkList RSSI = [%d] \r\n", ++value);
    };
    c.floor = [] {
        static int value = 0;
        benchmark::DoNotOptimize(++value);
    };
    c.instructionRuns = 100000;
    return c;
}

std::vector<bench::Case> AllCases(bench::Env& env) {
    std::vector<bench::Case> cases = bench::ExportCases(env);
    for (bench::Case& c : bench::NetworkListCases(env, {1, 5, 20}, true)) cases.push_back(c);
    cases.push_back(SuppressedLine());
    for (bench::Case& c : bench::ProfileCases(env)) cases.push_back(c);
    return cases;
}

// Keeps the least CPU time per iteration of every benchmark run.
class LeastTimes : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            double perIteration = run.cpu_accumulated_time / static_cast<double>(run.iterations) * 1e9;
            std::string name = run.run_name.function_name;
            auto it = least.find(name);
            if (it == least.end() || perIteration < it->second) least[name] = perIteration;
        }
    }
    std::map<std::string, double> least;
};

void RunSide(benchmark::State& state, const bench::Case& c, bool adapter) {
    if (c.prepare) c.prepare();
    const std::function<void()>& op = adapter ? c.adapter : c.floor;
    for (auto _ : state) op();
}

int MeasureTimes(std::vector<bench::Case>& cases, int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                                         "--benchmark_min_time=0.1"};
    for (std::string& flag : defaults) {
        std::string name = flag.substr(0, flag.find('='));
        bool given = false;
        for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind(name, 0) == 0;
        if (!given) args.push_back(&flag[0]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    for (size_t i = 0; i < cases.size(); ++i) {
        for (bool adapter : {true, false}) {
            std::string name = std::to_string(i) + (adapter ? "/adapter" : "/floor");
            benchmark::RegisterBenchmark(name.c_str(), [&cases, i, adapter](benchmark::State& state) {
                RunSide(state, cases[i], adapter);
            });
        }
    }
    LeastTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintHeader();
    for (size_t i = 0; i < cases.size(); ++i) {
        auto a = reporter.least.find(std::to_string(i) + "/adapter");
        auto f = reporter.least.find(std::to_string(i) + "/floor");
        if (a == reporter.least.end() || f == reporter.least.end()) continue;
        bench::PrintRow(cases[i].exportName, "native, " + cases[i].caseName, a->second, f->second, "ns");
    }
    return 0;
}

// Under callgrind (--collect-atstart=no): for each case and side, a few
// calls to warm up, then instructionRuns calls collected and dumped as
// "case <i> <side> <runs>".  Prints what each case is.
int MeasureInstructions(bench::Env& env, std::vector<bench::Case>& cases) {
    env.clearCalls = false;
    for (size_t i = 0; i < cases.size(); ++i) {
        const bench::Case& c = cases[i];
        for (bool adapter : {true, false}) {
            const std::function<void()>& op = adapter ? c.adapter : c.floor;
            if (c.prepare) c.prepare();
            op();
            op();
            env.sim.SimClearCalls();
            CALLGRIND_TOGGLE_COLLECT;
            for (int run = 0; run < c.instructionRuns; ++run) op();
            CALLGRIND_TOGGLE_COLLECT;
            std::string dump = "case " + std::to_string(i) + (adapter ? " adapter " : " floor ") +
                               std::to_string(c.instructionRuns);
            CALLGRIND_DUMP_STATS_AT(dump.c_str());
        }
        printf("case\t%zu\t%s\tnative, %s\n", i, c.exportName.c_str(), c.caseName.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bench::Env env;
    std::string problem;
    if (!env.Start(problem)) {
        fprintf(stderr, "zarn_bench: %s\n", problem.c_str());
        return 1;
    }
    std::vector<bench::Case> cases = AllCases(env);
    if (argc > 1 && strcmp(argv[1], "--instructions") == 0) return MeasureInstructions(env, cases);
    return MeasureTimes(cases, argc, argv);
}
