#include <marvix/platform/loop/Application.h>
#include <marvix/platform/loop/Windows.h>

#include <bench/Figures.h>

int main() {
    using namespace marvix;
    const UniqueWindow window([](TMessage&) {});
    const bench::Cost idle = bench::Measure([] { Application.RunFor(2s); });
    bench::Report("an idle loop", idle.PercentOfCore(), "% core", "none");
}
