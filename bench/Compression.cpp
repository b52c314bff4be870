#include <marvix/filetransfer/UnitQXFile.h>

#include <bench/Figures.h>
#include <tests/peers/Lha.h>
#include <tests/support/Process.h>
#include <tests/support/Require.h>

namespace {

using namespace marvix;
using namespace marvix::test;

constexpr int Runs = 3;

}  // namespace

int main() {
    const ScratchFolder folder;
    const auto shell = [&](const std::string& command) {
        OutputOf({"sh", "-c", command}, {.folder = folder.Path()});
    };
    const auto timeOf = [&](const std::string& command) {
        return bench::BestSeconds(Runs, [&] { shell(command); });
    };
    shell(
        "find /usr/include -name '*.h' | sort | xargs cat | head -c 15000000 >mix; "
        "find /usr/bin -type f -size +200k | sort | xargs cat | head -c 15000000 >>mix");
    Bytes twoSymbols = RandomBytes(1000000);
    for (Byte& byte : twoSymbols) byte %= 2;
    folder.Write("two", twoSymbols);

    QXFile file;
    const auto compress = [&] { Check(file.FileCompCompress(folder / "mix", 0, "", "")); };
    const auto expand = [&] { Check(file.FileCompExpand(folder / "mix.BKP", "", "again")); };
    const double growth = bench::PeakGrowthMiB([&] { compress(), expand(); });
    bench::Report("memory for 30 MB, there and back", growth, "MiB", "does not grow with the file");

    const double compressing = bench::BestSeconds(Runs, compress);
    bench::Compare("compressing 30 MB of headers and programs", compressing, "jlha",
                   timeOf("rm -f j.lzh; jlha aqo5 j.lzh mix"), "s", "at most 1");
    bench::Compare("  the same", compressing, "gzip -6", timeOf("gzip -6 <mix >mix.gz"), "s",
                   "about 1");

    constexpr std::size_t HeaderSize = 11 + 2 * std::size(u"mix") - 2;
    const Bytes container = ReadBytes(folder / "mix.BKP");
    folder.Write("ours.lzh",
                 LhaArchive(ByteView(container).subspan(HeaderSize), ReadBytes(folder / "mix")));
    const double expanding = bench::BestSeconds(Runs, expand);
    bench::Compare("expanding them", expanding, "7z", timeOf("7z x -so ours.lzh >by7z"), "s",
                   "at most 1");
    bench::Compare("  the same", expanding, "lhasa", timeOf("lhasa pq ours.lzh >bylhasa"), "s",
                   "at most 0.5");
    shell("cmp mix again && cmp mix by7z && cmp mix bylhasa");

    const double hard =
        bench::BestSeconds(Runs, [&] { Check(file.FileCompCompress(folder / "two", 0, "", "")); });
    bench::Compare("compressing 1 MB of two random symbols", hard, "gzip -9",
                   timeOf("gzip -9 <two >two.gz"), "s", "at most 1");
}
