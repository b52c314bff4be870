#include <marvix/foundation/FileStream.h>
#include <marvix/imaging/UnitQXTiff.h>

#include <bench/Figures.h>
#include <tests/support/Files.h>
#include <tests/support/Process.h>
#include <tests/support/Require.h>

namespace {

using namespace marvix;
using marvix::test::Check;

constexpr int Pages = 50;

void WriteLetter(const std::string& name) {
    const std::string program =
        "/Times-Roman 11 selectfont 1 1 " + std::to_string(Pages) +
        " { pop 60 13 780 { 50 exch moveto 2 { (The quick brown fox jumps over the lazy dog. ) "
        "show } repeat } for showpage } for";
    test::OutputOf(
        {"gs", "-q", "-sDEVICE=tiffg3", "-r200", "-g1728x2287", "-o", name, "-c", program});
}

void Recode(const std::string& from, const std::string& to, TQXITIFFCompression compression) {
    int error = 0;
    TQXFileStream input(from, fmOpenRead, error);
    TQXFileStream output(to, fmCreate, error);
    TTIFFGraphic page;
    for (int number = 1; number <= Pages; ++number) {
        Check(page.LoadPageFromStream(&input, number));
        page.Compression = compression;
        output.Position = 0;
        Check(page.AppendToStream(&output, number, Pages));
    }
}

}  // namespace

int main() {
    using enum TQXITIFFCompression;
    const test::ScratchFolder folder;
    const std::string in = folder / "in.tif";
    const std::string out = folder / "out.tif";
    WriteLetter(in);
    for (const auto& coding : {std::pair{qxitcMR, "g3:2d"}, {qxitcMMR, "g4"}}) {
        const double ours = bench::BestSeconds(5, [&] { Recode(in, out, coding.first); });
        const double theirs = bench::BestSeconds(5, [&] {
            test::OutputOf({"tiffcp", "-c", coding.second, in, out});
        });
        bench::Compare(std::string("a fax of 50 pages, recoded as ") + coding.second, ours,
                       "tiffcp", theirs, "s", "at most 1.5 times");
    }
}
