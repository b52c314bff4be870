#include <marvix/filetransfer/UnitQXFile.h>

#include <tests/support/Process.h>
#include <tests/support/Testing.h>

#include <algorithm>
#include <filesystem>

namespace marvix::test {
namespace {

using namespace std::string_literals;

class Container : public VirtualTime {
protected:
    Container() {
        file.OnFileCompProgress = [this](TObject*, TFileCompOperation, int percent) {
            progress.push_back(percent);
            if (const auto handler = onProgress) handler(percent);
        };
    }

    int Compress(const std::string& name) {
        return file.FileCompCompress(folder / name, 0, "", "");
    }
    int Expand(const std::string& name) {
        return file.FileCompExpand(folder / name, out.Path(), "");
    }
    int GetInfo(const std::string& name) {
        return file.FileCompGetInfo(folder / name, originalName, userValue, originalSize);
    }

    /// A container with an 8-bit name, of the one byte "x".
    void Forge(const std::string& name) {
        folder.Write("forged", "\x0EMVXC\0\0\0\0"s + name + "\x0E\x10\1\0\0\0\0\1\0\0\x07\x80\0"s);
    }

    const Bytes data = RandomBytes(120000);
    const std::string source = folder.Write("report.doc", data);
    ScratchFolder out;
    QXFile file;
    std::vector<int> progress;
    std::function<void(int)> onProgress;
    WideString originalName;
    int userValue = 0;
    int originalSize = 0;
};

TEST_F(Container, RoundTripWithAndWithoutAPassword) {
    const auto expectRisingProgress = [&] {
        EXPECT_TRUE(std::ranges::is_sorted(progress, std::less_equal()));
        EXPECT_GT(progress.size(), 6U);
        EXPECT_EQ(progress.front(), 0);
        EXPECT_EQ(progress.back(), 100);
        progress.clear();
    };
    for (const char* password : {"", "sesame"}) {
        file.Compress.Password = password;
        ASSERT_EQ(file.FileCompCompress(source, 0x100E1010, "", ""), 0);
        expectRisingProgress();

        ASSERT_EQ(GetInfo("report.BKP"), 0);
        EXPECT_EQ(originalName, "report.doc");
        EXPECT_EQ(userValue, 0x100E1010);
        EXPECT_EQ(originalSize, 120000);

        ASSERT_EQ(Expand("report.BKP"), 0);
        expectRisingProgress();
        EXPECT_THAT(out.Names(), ElementsAre("report.doc"));
        EXPECT_TRUE(ReadBytes(out / "report.doc") == data);
    }
}

// Containers outlive programs: neither the signature nor the keys may ever change.
TEST_F(Container, KeepsItsFormat) {
    const std::string clear = "\x0FMVXC\x07\0\0\0a\0b\0\x0E\x10\1\0\0\0\0\1\0\0\x07\x80\0"s;
    const std::string scrambled =
        "\x0F\xF4\x0B\xE3\x18\xBA\x59\xBF\x57\xD0\x55\xD1\x53\xBB\x41\xB6\x4F\xA9\x4D\xAB\x4A\xAD\x49\xA8\xC7\xA1"s;
    const std::string ab = folder.Write("ab", "x");
    for (const auto& [password, stored] : {std::pair{"", clear}, {"sesame", scrambled}}) {
        file.Compress.Password = password;
        ASSERT_EQ(file.FileCompCompress(ab, 7, "", ""), 0);
        EXPECT_EQ(ReadText(folder / "ab.BKP"), stored);
        ASSERT_EQ(Expand("ab.BKP"), 0);
        EXPECT_EQ(ReadText(out / "ab"), "x");
    }
}

TEST_F(Container, NamesItsDestination) {
    folder.Write("a.txt", "text");
    file.Compress.FileExt = "zz";
    EXPECT_EQ(file.FileCompCompress(folder / "a.txt", 0, out.Path(), ""), 0);
    EXPECT_EQ(file.FileCompCompress(folder / "a.txt", 0, folder.Path(), out / "given"), 0);
    EXPECT_EQ(file.FileCompExpand(out / "given", "", "b.txt"), 0);
    EXPECT_THAT(out.Names(), ElementsAre("a.zz", "b.txt", "given"));
}

TEST_F(Container, HoldsNamesThatContainItsMarks) {
    for (const char* name : {"ฎไทย.txt", "后.txt", "Đ.txt"}) {
        ASSERT_EQ(file.FileCompCompress(folder.Write(name, "text"), 0, "", folder / "c"), 0);
        ASSERT_EQ(Expand("c"), 0);
        EXPECT_EQ(ReadText(out / name), "text");
    }
    folder.Write("\u100E", "text");
    EXPECT_EQ(Compress("\u100E"), errors::BadFileName);
    EXPECT_EQ(Compress(std::string(256, 'n')), errors::BadFileName);  // no file has that name
}

TEST_F(Container, NeverWritesOutsideTheFolder) {
    for (const char* name : {"../a", "/tmp/b", "..\\..\\c", "C:d"}) {
        Forge(name);
        EXPECT_EQ(Expand("forged"), 0) << name;
    }
    for (const std::string& name : {""s, "."s, "x/.."s, "x/"s, std::string(259, 'n')}) {
        Forge(name);
        EXPECT_EQ(Expand("forged"), errors::UnknownContainer) << name;
    }
    EXPECT_THAT(out.Names(), ElementsAre("a", "b", "c", "d"));
}

TEST_F(Container, WantsThePasswordThatItWasMadeWith) {
    for (const auto& [made, given] :
         {std::pair{"", "a"}, {"a", ""}, {"ab", "ba"}, {"\u0100", ""}}) {
        file.Compress.Password = made;
        ASSERT_EQ(file.FileCompCompress(folder.Write("a", "text"), 0, "", ""), 0);
        file.Compress.Password = given;
        EXPECT_EQ(GetInfo("a.BKP"), errors::WrongPassword);
        EXPECT_EQ(Expand("a.BKP"), errors::WrongPassword);
    }
    EXPECT_THAT(out.Names(), IsEmpty());
}

TEST_F(Container, TellsWhatIsWrongWithADamagedOne) {
    const std::string start = "\x0FMVXC\0\0\0\0a\0"s;
    const std::tuple<std::string, int, int> cases[] = {
        {"", errors::UnknownContainer, errors::UnknownContainer},
        {"PK\3\4 and so on", errors::UnknownContainer, errors::UnknownContainer},
        {start, errors::UnknownContainer, errors::UnknownContainer},
        {start + "\x0E" + std::string(300, '-') + "\x10....", errors::UnknownContainer,
         errors::ContainerCorrupted},
        {start + "\x0E\x10\1", errors::UnknownContainer, errors::UnknownContainer},
        {start + "\x0E\x10...\x80", errors::WrongPassword, errors::UnknownContainer},
        {start + "\x0E--\x10\1\0\0\0"s, 0, errors::ContainerCorrupted},
    };
    for (const auto& [content, info, expansion] : cases) {
        SCOPED_TRACE(testing::PrintToString(content));
        folder.Write("damaged", content);
        EXPECT_EQ(GetInfo("damaged"), info);
        EXPECT_EQ(Expand("damaged"), expansion);
    }
}

TEST_F(Container, RefusesWhatItCannotDoAndHarmsNothing) {
    EXPECT_EQ(file.FileCompCompress("", 0, "", ""), errors::InvalidArgument);
    EXPECT_EQ(Compress("missing"), errors::FileNotFound);
    EXPECT_EQ(file.FileCompCompress(source, 0, "", source), errors::FileInUse);
    ASSERT_EQ(Compress("report.doc"), 0);
    EXPECT_EQ(file.FileCompExpand(folder / "report.BKP", "", "report.BKP"), errors::FileInUse);

    std::filesystem::resize_file(folder.Write("report.huge", ""), 1ULL << 31);
    EXPECT_EQ(Compress("report.huge"), errors::InvalidArgument);
    ASSERT_EQ(Expand("report.BKP"), 0);
    EXPECT_TRUE(ReadBytes(out / "report.doc") == data);
}

TEST_F(Container, AFullDiskIsAnError) {
    ASSERT_EQ(Compress("report.doc"), 0);
    for (const std::size_t room : {5, 50000, 119999}) {
        const FullDiskAt full(room);
        EXPECT_EQ(Expand("report.BKP"), errors::DiskFull);
        EXPECT_EQ(file.FileCompCompress(source, 0, out.Path(), ""), errors::DiskFull);
    }
}

TEST_F(Container, StopsInEveryPhaseAndLeavesNoTemporaryFile) {
    file.Compress.Password = "sesame";
    ASSERT_EQ(Compress("report.doc"), 0);
    progress.clear();
    for (const int at : {0, 85}) {
        onProgress = [&](int percent) {
            if (percent >= at) file.FileCompStop();
        };
        EXPECT_EQ(file.FileCompCompress(source, 0, "", folder / "stopped"),
                  errors::CompressionAborted);
        EXPECT_EQ(Expand("report.BKP"), errors::CompressionAborted);
        EXPECT_THAT(out.Names(), ElementsAre("report.doc"));
    }
    EXPECT_THAT(progress, Not(Contains(100)));

    onProgress = nullptr;
    for (int i = 0; i < 7; ++i) out.Write("reportTMP" + std::to_string(i), "mine");
    EXPECT_EQ(Expand("report.BKP"), 0);
    EXPECT_EQ(ReadText(out / "reportTMP0"), "mine");
    out.Write("reportTMP7", "mine");
    EXPECT_EQ(Expand("report.BKP"), errors::Failed);
}

TEST_F(Container, AHandlerMayUseAnotherComponentButNotThisOne) {
    folder.Write("other", std::string(20000, 'o'));
    onProgress = [&](int) {
        EXPECT_EQ(Compress("other"), errors::CompressionInProgress);
        EXPECT_EQ(Expand("other.BKP"), errors::CompressionInProgress);
        EXPECT_EQ(GetInfo("other.BKP"), errors::CompressionInProgress);
        EXPECT_EQ(QXFile().FileCompCompress(folder / "other", 0, "", ""), 0);
        EXPECT_EQ(QXFile().FileCompExpand(folder / "other.BKP", out.Path(), ""), 0);
    };
    ASSERT_EQ(Compress("report.doc"), 0);
    ASSERT_EQ(Expand("report.BKP"), 0);
    EXPECT_TRUE(ReadBytes(out / "report.doc") == data);
    EXPECT_EQ(ReadText(out / "other"), std::string(20000, 'o'));
}

TEST_F(Container, APumpedMessageMayDestroyTheComponent) {
    auto doomed = std::make_unique<QXFile>();
    const UniqueWindow window([&](TMessage&) { doomed.reset(); });
    PostMessage(window, WM_USER, 0, 0);
    EXPECT_EQ(doomed->FileCompCompress(source, 0, "", ""), errors::CompressionAborted);
}

TEST_F(Container, ExtensionsAndFileNames) {
    const MessageBoxes boxes;
    file.Compress.FileExt = ".A";
    for (const char* refused : {"", ".", ".TOOL", "tool", "a*", "a?", "a|", "a\\", "a/"}) {
        file.Compress.FileExt = refused;
    }
    EXPECT_EQ(file.Compress.FileExt, ".A");
    EXPECT_EQ(boxes.texts, std::vector(9, "Invalid file extension name."s));

    EXPECT_EQ(QXFile::UNICODEFileChangeExt("a.b.txt", "TMP3"), "a.bTMP3");
    EXPECT_EQ(QXFile::UNICODEFileChangeExt("C:\\v1.0\\a", ".bak"), "C:\\v1.0\\a.bak");
    EXPECT_TRUE(file.UNICODEFileExists(folder / "*.doc"));
    EXPECT_FALSE(file.UNICODEFileExists(folder.Path()));
}

TEST_F(Container, ThePackExample) {
    if (!ExamplesAreBuilt()) GTEST_SKIP();
    EXPECT_THAT(OutputOf({Example("pack"), "compress", source, "packed"}, {.folder = out.Path()}),
                HasSubstr("100%"));
    OutputOf({Example("pack"), "expand", out / "packed", "again"}, {.folder = folder.Path()});
    EXPECT_TRUE(ReadBytes(folder / "again") == data);

    Process failing({Example("pack"), "expand", out / "missing", out / "nothing"});
    EXPECT_EQ(failing.Join(), 1);
    EXPECT_THAT(failing.Errors(), HasSubstr(gfErrorText(errors::FileNotFound)));
}

}  // namespace
}  // namespace marvix::test
