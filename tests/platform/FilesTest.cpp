#include <marvix/platform/files/File.h>
#include <marvix/platform/files/FileNames.h>
#include <marvix/platform/files/FileSearch.h>

#include <tests/support/Testing.h>

namespace marvix::test {
namespace {

using enum FileAccess;
using enum FileCreation;
using Files = VirtualTime;

TEST_F(Files, SharingBindsBothUsers) {
    const struct {
        FileAccess firstAccess, firstShare, secondAccess, secondShare;
        bool allowed;
    } cases[] = {
        {Read, ReadWrite, Read, ReadWrite, true}, {Read, Read, Read, Read, true},
        {Write, Read, Read, Write, true},         {Read, None, Read, ReadWrite, false},
        {Read, ReadWrite, Read, None, false},     {Read, Read, Write, ReadWrite, false},
        {Write, ReadWrite, Read, Read, false},    {Write, Write, Read, ReadWrite, false},
    };
    const std::string path = folder.Write("shared", "data");
    for (const auto& each : cases) {
        File first, second;
        ASSERT_EQ(first.Open(path, each.firstAccess, each.firstShare, OpenExisting), 0);
        EXPECT_EQ(second.Open(path, each.secondAccess, each.secondShare, OpenExisting),
                  each.allowed ? 0 : ERROR_SHARING_VIOLATION)
            << "case " << &each - cases;
    }
}

TEST_F(Files, AnotherProcessCanNeitherEmptyNorDeleteAFileInUse) {
    const std::string path = folder.Write("only-copy", "data");
    File reader;
    ASSERT_EQ(reader.Open(path, Read, ReadWrite, OpenExisting), 0);
    EXPECT_EXIT(_exit(File().Open(path, ReadWrite, None, CreateAlways)),
                testing::ExitedWithCode(ERROR_SHARING_VIOLATION), "");
    EXPECT_EQ(DeleteFile(path), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadText(path), "data");
}

TEST_F(Files, FullDiskIsAShortWrite) {
    File file;
    ASSERT_EQ(file.Open(folder / "big", Write, None, CreateAlways), 0);
    const FullDiskAt full(1000);
    EXPECT_EQ(file.Write(Bytes(1500)), 1000U);
    EXPECT_EQ(file.LastError(), ERROR_DISK_FULL);
}

TEST(FileMasks, Match) {
    const struct {
        const char *name, *mask;
        bool matches;
    } cases[] = {
        {"A.WAV", "*.wav", true},   {"ЖУК.wav", "жу?.*", true},   {"a.wave", "*.wav", false},
        {"readme", "*.*", true},    {"readme", "*.", true},       {"a.txt", "*.", false},
        {"a.wav", "a??.wav", true}, {"abcd.wav", "a??.*", false}, {"a[1].x", "a[1]*", true},
    };
    for (const auto& [name, mask, matches] : cases) {
        EXPECT_EQ(MatchesMask(name, mask), matches) << name << " against " << mask;
    }
}

TEST(FileNames, FolderKeepsItsOwnSeparator) {
    EXPECT_EQ(WithTrailingSeparator("/srv/in"), "/srv/in/");
    EXPECT_EQ(WithTrailingSeparator("c:\\in"), "c:\\in\\");
    EXPECT_EQ(WithTrailingSeparator("in/"), "in/");
    EXPECT_EQ(WithTrailingSeparator(""), "");
}

}  // namespace
}  // namespace marvix::test
