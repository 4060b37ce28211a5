#pragma once

// Passes every run to the usual reporter and keeps each benchmark's time per iteration, so that
// after the run each operation's time can be set beside its baseline's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quillary {

// Which time of a run a goal compares: the time on the clock, or the processor time spent by the
// benchmark's thread (its own work and the kernel's on its behalf, without waiting for a device).
enum class Clock { Real, Cpu };

struct Goal {
    const char* operation;
    double ratio;                    // 0: the ratio is shown, with no goal
    const char* baseline = nullptr;  // nullptr: the operation's name with "_Baseline"
    Clock clock = Clock::Real;
    double withinMs = 0;  // above 0: the operation's time must also stay within this
};

class RatioReporter : public benchmark::BenchmarkReporter {
public:
    RatioReporter(benchmark::BenchmarkReporter* inner, std::vector<Goal> goals)
        : m_inner(inner), m_goals(std::move(goals)) {}

    bool ReportContext(const Context& context) override { return m_inner->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions the median stands for the benchmark; otherwise the single run.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const double toNanoseconds = benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                         benchmark::GetTimeUnitMultiplier(run.time_unit);
            const Times time{run.GetAdjustedRealTime() * toNanoseconds,
                             run.GetAdjustedCPUTime() * toNanoseconds};
            // A goal names a benchmark alone, or with its argument ("Summary/3").
            std::vector<std::string> names{run.run_name.function_name};
            if (!run.run_name.args.empty()) {
                names.push_back(run.run_name.function_name + "/" + run.run_name.args);
            }
            for (const std::string& name : names) {
                if (run.run_type == Run::RT_Aggregate) {
                    m_times[name] = time;
                    m_aggregated[name] = true;
                } else if (!m_aggregated.count(name)) {
                    m_times[name] = time;
                }
            }
        }
        m_inner->ReportRuns(runs);
    }
    void Finalize() override { m_inner->Finalize(); }

    // Prints the table of ratios; false when an operation misses its goal.
    bool printRatios(std::ostream& out) const {
        bool allMet = true;
        char line[200];
        out << "\nOperation      time (ns)      baseline (ns)  ratio   goal   \n";
        for (const Goal& g : m_goals) {
            const std::string baseline =
                g.baseline ? std::string(g.baseline) : std::string(g.operation) + "_Baseline";
            const auto op = m_times.find(g.operation);
            const auto base = m_times.find(baseline);
            if (op == m_times.end() || base == m_times.end()) continue;
            const double opTime = op->second.of(g.clock);
            const double baseTime = base->second.of(g.clock);
            if (baseTime <= 0) continue;
            const double ratio = opTime / baseTime;
            const bool met = ratio <= g.ratio;
            if (g.ratio > 0) allMet = allMet && met;
            char goal[16] = "-";
            if (g.ratio > 0) std::snprintf(goal, sizeof goal, "%.1f", g.ratio);
            std::snprintf(line, sizeof line, "%-14s %-14.0f %-14.0f %-7.2f %-6s %s%s%s%s\n",
                          g.operation, opTime, baseTime, ratio, goal,
                          g.ratio <= 0 ? "shown"
                          : met        ? "met"
                                       : "MISSED",
                          g.baseline ? "  beside " : "", g.baseline ? g.baseline : "",
                          g.clock == Clock::Cpu ? " (processor time)" : "");
            out << line;
            if (g.withinMs > 0) {
                const bool inTime = opTime <= g.withinMs * 1e6;
                allMet = allMet && inTime;
                std::snprintf(line, sizeof line, "%-14s %.2f ms, goal within %.0f ms: %s\n",
                              g.operation, opTime / 1e6, g.withinMs, inTime ? "met" : "MISSED");
                out << line;
            }
        }
        return allMet;
    }

    // A benchmark's time per iteration in nanoseconds; 0 when it did not run.
    double timeOf(const std::string& name, Clock clock = Clock::Real) const {
        const auto found = m_times.find(name);
        return found == m_times.end() ? 0 : found->second.of(clock);
    }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_inner;
    std::vector<Goal> m_goals;
    struct Times {
        double real = 0, cpu = 0;
        double of(Clock clock) const { return clock == Clock::Cpu ? cpu : real; }
    };
    std::map<std::string, Times> m_times;
    std::map<std::string, bool> m_aggregated;
};

// The main of a benchmark program with goals: runs what the command line asks, then prints each
// operation's ratio to its baseline beside its goal.
inline int runBenchmarksWithGoals(int argc, char** argv, std::vector<Goal> goals) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(benchmark::CreateDefaultDisplayReporter(), std::move(goals));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::cout.flush();
    reporter.printRatios(std::cerr);
    return 0;
}

}  // namespace quillary
