#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pos::bench {

// Passes everything on to the console and keeps the median (or the only run) of each benchmark, by its
// function name and its one argument ("10" or "lines:10"; 0 when it has none).
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::pair<std::string, int>, double> medians;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!median && r.run_type == Run::RT_Aggregate) continue;
            const std::string name = r.run_name.function_name;
            const std::string& args = r.run_name.args;
            const int arg = args.empty() ? 0 : std::stoi(args.substr(args.find(':') + 1));
            if (median || !medians.count({ name, arg })) medians[{ name, arg }] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace pos::bench
