#include <marvix/foundation/Rounding.h>
#include <marvix/foundation/UnitQXCommon.h>

#include <tests/support/Testing.h>

#include <filesystem>

namespace marvix::test {
namespace {

namespace fs = std::filesystem;

TEST(Errors, HaveTheirTexts) {
    int withText = 0;
    for (int code = -200; code < 1000; ++code) withText += !gfErrorText(code).empty();
    EXPECT_EQ(withText, 132);
    EXPECT_EQ(gfErrorText(0), "");
    EXPECT_EQ(TCMP_Ancestor().GetErrorMsg(-10), "One or more of the arguments is invalid.");
}

TEST(Errors, AreTranslated) {
    for (auto [code, expected] : {std::pair{2, -97}, {112, -51}, {88, -98}, {1, -1}, {0, -1}}) {
        gfWindowsErrorTreat(code);
        EXPECT_EQ(code, expected);
    }
    for (const auto& [result, expected] : {std::pair{32, 14}, {4, 10}, {33, -1}, {0, -1}}) {
        EXPECT_EQ(gfMMResultToQXResult(result), expected);
    }
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    EXPECT_THAT((std::vector{Round(2.5), Round(3.5), Round(-2.5)}), ElementsAre(2, 4, -2));
}

using FileList = VirtualTime;

TEST_F(FileList, FindsWhatItsEntriesName) {
    for (const char* name : {"snd/a.wav", "snd/B.WAV", "snd/call-12:30.wav", "snd/d.wav/x",
                             "other/e.wav", "x:1.raw", "other\\e.wav"}) {
        folder.Write(name, "data");
    }
    folder.Write("other/empty.wav", "");
    const fs::path home = fs::current_path();
    fs::current_path(folder.Path());
    const Finally back([&] { fs::current_path(home); });

    enum Rules { Lenient, StrictWithRepeats };
    const struct {
        const char* files;
        Rules rules;
        int result;
        std::vector<WideString> names;
    } cases[] = {
        {"snd/a.wav|B.WAV", StrictWithRepeats, 0, {"snd/a.wav", "snd/B.WAV"}},
        {"snd\\a.wav\r\nother/e.wav\r\ncall-12:30.wav\n",
         StrictWithRepeats,
         0,
         {"snd\\a.wav", "other/e.wav", "snd\\call-12:30.wav"}},
        {"snd/*.wav", StrictWithRepeats, 0, {"snd/a.wav", "snd/B.WAV", "snd/call-12:30.wav"}},
        {"snd/a.wav>2|B.WAV>0", StrictWithRepeats, 0, {"snd/a.wav", "snd/a.wav"}},
        {"*.raw", StrictWithRepeats, 0, {"x:1.raw"}},
        {"x:*", StrictWithRepeats, 0, {"x:1.raw"}},
        {"*.wav", Lenient, -97, {}},
        {"snd/a.wav>0", StrictWithRepeats, -97, {}},
        {"snd/a.wav|a.wav>", StrictWithRepeats, -10, {"snd/a.wav"}},
        {"snd/a.wav>2a", StrictWithRepeats, -10, {}},
        {"snd/a.wav>-1", StrictWithRepeats, -10, {}},
        {"snd/a.wav>99999999999", StrictWithRepeats, -10, {}},
        {"snd/a.wav>2000000000", StrictWithRepeats, -10, {}},
        {"snd/a.wav>2", Lenient, -97, {}},
        {"snd/a.wav\r\rB.WAV", StrictWithRepeats, -97, {}},
        {"snd/a.wav\r\rB.WAV", Lenient, 0, {"snd/a.wav", "snd/B.WAV"}},
        {"other/*", StrictWithRepeats, -88, {}},
        {"other/*", Lenient, 0, {"other/e.wav"}},
        {"|snd/a.wav", Lenient, -10, {}},
        {"", Lenient, -10, {}},
    };
    for (const auto& [files, rules, result, names] : cases) {
        SCOPED_TRACE(files);
        TDynamicFileList list(1);
        EXPECT_EQ(gfPopulateFileList(files, list, rules != Lenient, true, rules != Lenient),
                  result);
        std::vector<WideString> listed;
        for (const TFileList& entry : list) {
            listed.push_back(entry.FileName);
            EXPECT_EQ(entry.Size, 4);
        }
        EXPECT_EQ(listed, names);
    }
}

TEST(FilePath, EndsAtASeparatorOrADrive) {
    EXPECT_EQ(gfExtractFilePath("c:\\a\\b.wav"), "c:\\a\\");
    EXPECT_EQ(gfExtractFilePath("d:b.wav"), "d:");
    EXPECT_EQ(gfExtractFilePath("call-12:30.wav"), "");
}

using FileStream = VirtualTime;

TEST_F(FileStream, ReportsWhyItDidNotOpenAndThenDeletesNothing) {
    int error = 0;
    const std::string held = folder.Write("held", "data");
    const TQXFileStream holder(held, fmOpenRead, error);
    const struct {
        WideString name;
        WORD mode;
        int error;
    } cases[] = {
        {folder / "missing", fmOpenRead, -97},
        {folder.Path(), fmOpenRead, -100},
        {folder / std::string(300, 'x'), fmCreate, -94},
        {held + std::string(1, '\0'), fmOpenRead, -94},
        {held, fmOpenRead | fmShareDenyNone, -96},
        {held, fmCreate, -96},
        {held, 3, -10},
    };
    for (const auto& each : cases) {
        TQXFileStream stream(each.name, each.mode, error);
        stream.DeleteOnDestroy = true;
        EXPECT_EQ(error, each.error) << each.name;
        EXPECT_EQ(stream.FileName, "");
    }
    EXPECT_EQ(ReadText(held), "data");
}

TEST_F(FileStream, DeletesAsItsFlagsSay) {
    const auto survives = [&](std::string_view content, bool TQXFileStream::*flag) {
        const std::string path = folder.Write("факс", "old");
        {
            int error = -1;
            TQXFileStream stream(path, fmCreate, error);
            stream.*flag = true;
            EXPECT_TRUE(error == 0 && stream.WriteAll(AsBytes(content)));
        }
        return Exists(path);
    };
    EXPECT_FALSE(survives("", &TQXFileStream::DeleteIfEmpty));
    EXPECT_TRUE(survives("x", &TQXFileStream::DeleteIfEmpty));
    EXPECT_FALSE(survives("x", &TQXFileStream::DeleteOnDestroy));
}

TEST_F(FileStream, TemporaryFileIsPrivateAndFollowsNoLink) {
    folder.Write("we0.tmp", "taken");
    fs::create_symlink(folder / "victim", folder / "we1.tmp");
    int error = -1;
    auto stream = TQXFileStream::CreateTemporary(folder / "we", ".tmp", error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(stream->FileName, folder / "we2.tmp");
    EXPECT_EQ(fs::status(folder / "we2.tmp").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    stream.reset();
    EXPECT_THAT(folder.Names(), ElementsAre("we0.tmp", "we1.tmp"));
}

}  // namespace
}  // namespace marvix::test
