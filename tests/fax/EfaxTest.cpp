// Classes 2 and 2.0 in real time, on pseudo-terminals, with efax behind the other modem.

#include <marvix/package/Devices.h>

#include <tests/fax/FaxTest.h>
#include <tests/peers/Class2Modem.h>
#include <tests/support/Process.h>

namespace marvix::test {
namespace {

// The station runs inside the test on the first modem of the pair, and efax runs as a process on
// the second. The parameter selects the fax class on both sides.
class WithEfax : public testing::TestWithParam<TFaxClass>, protected FaxFiles {
protected:
    WithEfax() {
        // The modem must be registered before the station is built, since the constructor of
        // Station activates its line at once.
        UseModems({modems[0]->OnPty()});
        station.emplace(0);
        station->fax->FaxClass = GetParam();
        station->fax->FaxID = "555 0100";
    }

    void RunEfax(const CommandLine& arguments) {
        CommandLine command = {"efax",
                               "-d",
                               modems[1]->OnPty(),
                               "-l",
                               "555 0199",
                               "-v",
                               "ewinc",
                               GetParam() == fcClass2 ? "-o2" : "-o0"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        Process efax(command);
        EXPECT_EQ(efax.Wait(), 0) << efax.Errors();
        EXPECT_THAT(efax.Errors(), HasSubstr("555 0100"));
        EXPECT_TRUE(station->Finish(1min));
        EXPECT_EQ(station->Outcome(), "done");
        EXPECT_THAT(station->Texts(fsRemoteFaxID), ElementsAre("555 0199"));
    }

    // Declared before the station, so that the modems outlive it when the members are destroyed in
    // reverse order.
    Class2Modem::Pair modems = Class2Modem::MakePair();
    std::optional<Station> station;
};

TEST_P(WithEfax, WeSend) {
    station->Send("5550199", Document("ffn"));
    RunEfax({"-c", "1,3,0,2,0,0,0,5", "-r", folder / "page"});
    // efax numbers its files from one, so page 0 of the document is looked for in page.001.
    for (std::size_t page = 0; page < sheets.size(); ++page) {
        EXPECT_THAT(ReadSheets(folder / ("page.00" + std::to_string(page + 1))),
                    ElementsAre(sheets[page]));
    }
    EXPECT_THAT(station->Texts(fsBPSRate), ElementsAre("9600"));
}

TEST_P(WithEfax, WeReceive) {
    station->PickUpAndReceive(received);
    // Pages of 100 rows instead of the usual 40 leave room for the header: comparing the last 60
    // rows ignores the first 40 sent.
    RunEfax({"-t", "5550100", Document("ffn", 100)});
    const Sheets arrived = ReadSheets(received);
    // Stops here on a mismatch, because the loop indexes both lists.
    ASSERT_EQ(arrived.size(), sheets.size());
    // efax puts a header at the top of each page.
    for (std::size_t page = 0; page < sheets.size(); ++page) {
        EXPECT_EQ(arrived[page].LastRows(60), sheets[page].LastRows(60));
    }
}

INSTANTIATE_TEST_SUITE_P(, WithEfax, testing::Values(fcClass2, fcClass20), [](const auto& test) {
    return test.param == fcClass2 ? "Class2" : "Class20";
});

}  // namespace
}  // namespace marvix::test
