#include <bench/Figures.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace marvix::bench {
namespace {

double StatusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field)) return std::stod(line.substr(field.size())) / 1024;
    }
    throw std::runtime_error("The kernel does not report " + field);
}

}  // namespace

Cost Measure(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC};
}

double BestSeconds(int runs, const std::function<void()>& work) {
    double best = Measure(work).seconds;
    while (--runs > 0) best = std::min(best, Measure(work).seconds);
    return best;
}

double PeakGrowthMiB(const std::function<void()>& work) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const double before = StatusMiB("VmRSS:");
    work();
    return StatusMiB("VmHWM:") - before;
}

void Report(const std::string& what, double value, const std::string& unit,
            const std::string& goal) {
    std::printf("%-52s %9.3f %-6s (goal: %s)\n", what.c_str(), value, unit.c_str(), goal.c_str());
    std::fflush(stdout);
}

void Compare(const std::string& what, double ours, const std::string& peer, double theirs,
             const std::string& unit, const std::string& goal) {
    std::printf("%-52s %9.3f %-6s %s %.3f, ratio %.2f (goal: %s)\n", what.c_str(), ours,
                unit.c_str(), peer.c_str(), theirs, ours / theirs, goal.c_str());
    std::fflush(stdout);
}

}  // namespace marvix::bench
