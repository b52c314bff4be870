/*
 * Checks how files are opened, shared, written and deleted, and how names are matched against
 * masks. Linux files are expected to follow the Windows sharing rules, also between processes and
 * where file permissions get in the way. Cases that need another process or another user run in
 * the child of an EXPECT_EXIT and report through its exit code or its error output.
 */
#include <marvix/platform/files/File.h>
#include <marvix/platform/files/FileNames.h>
#include <marvix/platform/files/FileSearch.h>

#include <tests/support/Testing.h>

#include <sys/stat.h>
#include <unistd.h>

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

// A descriptor that may only write cannot take a shared lock, yet its users share the file alike.
TEST_F(Files, FileThatMayOnlyBeWrittenIsSharedLikeAnyOther) {
    const struct {
        FileAccess firstShare, secondShare;
        SystemError second;
    } cases[] = {
        {ReadWrite, ReadWrite, 0},
        {Write, Write, 0},
        {Write, ReadWrite, 0},
        {ReadWrite, Read, ERROR_SHARING_VIOLATION},
        {Read, ReadWrite, ERROR_SHARING_VIOLATION},
        {None, ReadWrite, ERROR_SHARING_VIOLATION},
    };
    const std::string path = folder.Write("write-only", "data");
    // The folder is opened to everyone so that the later DeleteFile is not stopped by folder
    // permissions. The file itself may only be written, and only by its owner.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0777) | chmod(path.c_str(), 0200), 0);
    if (geteuid() == 0) {
        // Makes the user that the child processes turn into the owner, since the mode grants
        // nothing to others.
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    // Permissions bind the superuser in nothing, so the opening is left to a user without rights.
    const auto asOrdinaryUser = [](const auto& body) {
        // The group goes first, because a process that has given up the superuser's id may no
        // longer change its group.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
        body();
        _exit(0);
    };

    std::string expected;
    // Every first opening succeeds, so each case adds a 0 and then the result of the second, for
    // example "0 0 " or "0 32 ".
    for (const auto& each : cases) expected += "0 " + std::to_string(each.second) + " ";
    // The body runs in a child process, so giving up the user id there does not affect this test.
    // The results travel through the error output, which is matched as a whole.
    EXPECT_EXIT(asOrdinaryUser([&] {
                    for (const auto& each : cases) {
                        File first, second;
                        std::cerr << first.Open(path, Write, each.firstShare, OpenExisting) << " "
                                  << second.Open(path, Write, each.secondShare, OpenExisting)
                                  << " ";
                    }
                }),
                testing::ExitedWithCode(0), "^" + expected + "$");

    File other;  // run by the superuser, a user that may read the file as well
    ASSERT_EQ(other.Open(path, Write, ReadWrite, OpenExisting), 0);
    EXPECT_EXIT(asOrdinaryUser([&] {
                    File writer;
                    // The child may open the file alongside the parent, as both share everything,
                    // but deleting it is refused with 32 while it is in use.
                    std::cerr << writer.Open(path, Write, ReadWrite, OpenExisting) << " "
                              << DeleteFile(path);
                }),
                testing::ExitedWithCode(0), "^0 32$");
    // Reading has to be permitted again before the content can be checked.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadText(path), "data");
}

TEST_F(Files, AnotherProcessCanNeitherEmptyNorDeleteAFileInUse) {
    const std::string path = folder.Write("only-copy", "data");
    File reader;
    ASSERT_EQ(reader.Open(path, Read, ReadWrite, OpenExisting), 0);
    // CreateAlways empties an existing file, so the conflict must be found before anything is cut
    // off. The child hands the error back as its exit code.
    EXPECT_EXIT(_exit(File().Open(path, ReadWrite, None, CreateAlways)),
                testing::ExitedWithCode(ERROR_SHARING_VIOLATION), "");
    EXPECT_EQ(DeleteFile(path), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ReadText(path), "data");
}

TEST_F(Files, FullDiskIsAShortWrite) {
    File file;
    ASSERT_EQ(file.Open(folder / "big", Write, None, CreateAlways), 0);
    const FullDiskAt full(1000);
    // Of 1500 bytes only the 1000 below the limit are written; the count tells how far it got, and
    // LastError tells why it stopped.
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
    // A path with backslashes gets a backslash. The empty name stays empty, as a separator would
    // turn it into the root folder.
    EXPECT_EQ(WithTrailingSeparator("c:\\in"), "c:\\in\\");
    EXPECT_EQ(WithTrailingSeparator("in/"), "in/");
    EXPECT_EQ(WithTrailingSeparator(""), "");
}

}  // namespace
}  // namespace marvix::test
