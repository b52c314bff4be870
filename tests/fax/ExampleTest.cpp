/*
 * Runs the fax example as a separate process and judges it by its exit code, its error text and
 * the TIFF file it leaves. Document() writes the pages into a scratch folder and remembers them as
 * sheets, which are then compared with what ReadSheets() finds in the received file. Most tests
 * use the loopback command and need no modem; the last joins a sending and a receiving process
 * through a pair of modems named in their environment. Each test is skipped when the examples have
 * not been built.
 */
#include <tests/fax/FaxTest.h>
#include <tests/peers/Class2Modem.h>
#include <tests/support/Process.h>

#include <filesystem>

namespace marvix::test {
namespace {

class FaxExample : public testing::Test, protected FaxFiles {};

TEST_F(FaxExample, LoopsBack) {
    if (!ExamplesAreBuilt()) GTEST_SKIP();
    EXPECT_THAT(OutputOf({Example("fax"), "loopback", Document("fn"), received}),
                HasSubstr("102: receiving page 2"));
    EXPECT_EQ(ReadSheets(received), sheets);

    // This is the member, not the function, so the two pages written above are used again. Only
    // the name of the target differs in kind.
    Process failing({Example("fax"), "loopback", document, folder / "out.png"});
    EXPECT_EQ(failing.Join(), 1);
    EXPECT_THAT(failing.Errors(), HasSubstr(gfErrorText(errors::TiffRequired)));
}

TEST_F(FaxExample, PagesOfOtherProgramsArriveAsTheyLook) {
    if (!ExamplesAreBuilt()) GTEST_SKIP();
    Document("fn");
    for (const char* making : {
             "tiffcp -c zip document.tif in.tif",
             "convert document.tif -compress zip in.tif",
             "convert document.tif -type palette -colors 2 -depth 1 -compress none in.tif",
             "convert document.tif -type palette -colors 2 -depth 1 -compress zip in.tif",
         }) {
        SCOPED_TRACE(making);
        // The command runs in the scratch folder, so its relative names reach the document there
        // and leave in.tif beside it.
        OutputOf({"sh", "-c", making}, {.folder = folder.Path()});
        // Otherwise a round that saved nothing could pass on the file of the round before.
        std::filesystem::remove(received);
        Process fax({Example("fax"), "loopback", folder / "in.tif", received});
        EXPECT_EQ(fax.Join(), 0) << fax.Errors();
        EXPECT_EQ(ReadSheets(received), sheets);
    }
}

TEST_F(FaxExample, PagesOfSeveralSamplesAreRefusedBeforeDialling) {
    if (!ExamplesAreBuilt()) GTEST_SKIP();
    Document("f");
    for (const char* type : {"truecolor", "grayscalealpha"}) {
        SCOPED_TRACE(type);
        OutputOf(
            {"sh", "-c", "convert document.tif -type " + std::string(type) + " -depth 1 in.tif"},
            {.folder = folder.Path()});
        Process fax({Example("fax"), "loopback", folder / "in.tif", received});
        EXPECT_EQ(fax.Join(), 1);
        EXPECT_THAT(fax.Errors(), HasSubstr(gfErrorText(errors::TiffFaxBitsPerSample)));
    }
}

TEST_F(FaxExample, NamesTheModemThatIsMissing) {
    if (!ExamplesAreBuilt()) GTEST_SKIP();
    // The whole error text is compared, so only the first device of the list may be named.
    Process failing({Example("fax"), "send", "555", Document("f")},
                    {.environment = {"MARVIX_MODEMS=/nowhere,/dev/null"}});
    EXPECT_EQ(failing.Join(), 1);
    EXPECT_EQ(failing.Errors(),
              gfErrorText(errors::LineOpen) + " /nowhere: No such file or directory.\n");
}

TEST_F(FaxExample, SendsAndReceivesThroughModems) {
    if (!ExamplesAreBuilt()) GTEST_SKIP();
    const Class2Modem::Pair modems = Class2Modem::MakePair();
    for (const auto& modem : modems) modem->classes = "0,2";
    const auto behind = [&](int modem) {
        return ProcessOptions{.environment = {"MARVIX_MODEMS=" + modems[modem]->OnPty()}};
    };
    // Both processes must be running before either is waited for, since each needs the other to
    // finish its call.
    Process receiver({Example("fax"), "receive", received}, behind(0));
    Process sender({Example("fax"), "send", "555", Document("f")}, behind(1));
    EXPECT_EQ(sender.Wait(), 0) << sender.Errors();
    EXPECT_EQ(receiver.Wait(), 0) << receiver.Errors();
    EXPECT_EQ(ReadSheets(received), sheets);
}

}  // namespace
}  // namespace marvix::test
