#pragma once

#include <functional>
#include <string>

namespace marvix::bench {

struct Cost {
    double seconds;     ///< by the host's clock
    double cpuSeconds;  ///< of this process, without its children

    [[nodiscard]] double PercentOfCore() const { return 100 * cpuSeconds / seconds; }
};

Cost Measure(const std::function<void()>& work);

/// The seconds of the quickest of some runs, which is the one that was disturbed least.
double BestSeconds(int runs, const std::function<void()>& work);

/// How far the resident memory of this process rose above its start during `work`, in MiB.
double PeakGrowthMiB(const std::function<void()>& work);

/// Prints one figure, with the goal that it is held to.
void Report(const std::string& what, double value, const std::string& unit,
            const std::string& goal);

/// Prints our figure, a peer's, and ours divided by the peer's.
void Compare(const std::string& what, double ours, const std::string& peer, double theirs,
             const std::string& unit, const std::string& goal);

}  // namespace marvix::bench
