#include <marvix/foundation/UnitQXReg.h>

#include <tests/support/Testing.h>

#include <sys/stat.h>
#include <sys/wait.h>

namespace marvix::test {
namespace {

class Registry : public testing::Test {
protected:
    Registry() { SetRegistryFolder(folder.Path()); }
    ~Registry() override { SetRegistryFolder(""); }

    void Write(const AnsiString& key, const AnsiString& value) {
        ASSERT_TRUE(registry.OpenKey(key, true));
        registry.WriteString("", value);
        registry.CloseKey();
    }

    static AnsiString Read(const AnsiString& key) {
        TQXRegistry reader;
        return reader.OpenKey(key, false) ? reader.ReadString("") : "no key";
    }

    ScratchFolder folder;
    TQXRegistry registry;
    TStringList list;
};

AnsiString FailureOf(const std::function<void()>& call) try {
    call();
    return "";
} catch (const ERegistryException& exception) {
    return exception.what();
}

TEST_F(Registry, PathsAreRelativeOrAbsoluteAndIgnoreCase) {
    EXPECT_FALSE(registry.KeyExists("Software"));
    EXPECT_THAT(folder.Names(), IsEmpty()) << "reading creates nothing";

    ASSERT_TRUE(registry.OpenKey("Software\\Жук", true));
    ASSERT_TRUE(registry.OpenKey("Sub", true));
    EXPECT_EQ(registry.CurrentPath, "Software\\Жук\\Sub");
    EXPECT_FALSE(registry.OpenKey("Missing", false));
    ASSERT_TRUE(registry.OpenKey("\\SOFTWARE\\жук", false));
    EXPECT_EQ(registry.CurrentPath, "SOFTWARE\\жук");
    EXPECT_TRUE(registry.HasSubKeys());

    registry.LazyWrite = false;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    EXPECT_EQ(registry.CurrentKey, 0U);
    EXPECT_FALSE(registry.KeyExists("Software"));
    EXPECT_FALSE(registry.RegistryConnect("\\\\server"));
}

TEST_F(Registry, ValuesKeepTheirTypes) {
    ASSERT_TRUE(registry.OpenKey("A", true));
    registry.WriteExpandString("text", "it's");
    registry.WriteInteger("number", -5);
    registry.WriteFloat("float", 2.5);
    registry.WriteCurrency("money", {12345});
    registry.WriteBinaryData("four", "1234", 4);
    registry.RenameValue("number", "renamed");

    EXPECT_EQ(registry.ReadString("TEXT"), "it's");
    EXPECT_EQ(registry.GetDataType("text"), TRegDataType::rdExpandString);
    EXPECT_EQ(registry.ReadInteger("renamed"), -5);
    EXPECT_EQ(registry.GetDataSize("number"), -1);
    EXPECT_EQ(registry.ReadDateTime("float"), 2.5);
    EXPECT_EQ(registry.ReadCurrency("money").Scaled, 12345);
    TRegKeyInfo info;
    ASSERT_TRUE(registry.GetKeyInfo(info));
    EXPECT_THAT((std::vector{info.NumValues, info.MaxValueLen, info.MaxDataLen}),
                ElementsAre(5, 7, 8));

    char small[3];
    EXPECT_EQ(registry.ReadString("missing"), "");
    EXPECT_EQ(registry.ReadBinaryData("missing", small, 3), 0);
    EXPECT_EQ(FailureOf([&] { registry.ReadBinaryData("four", small, 3); }),
              "Invalid data type for 'four'");
    EXPECT_EQ(FailureOf([&] { (void)registry.ReadFloat("four"); }), "Invalid data type for 'four'");
    EXPECT_EQ(FailureOf([&] { (void)registry.ReadInteger("float"); }),
              "Invalid data type for 'float'")
        << "a value larger than the type is of the wrong type, not unreadable";
    registry.WriteBinaryData("twelve", "123456789012", 12);
    EXPECT_EQ(FailureOf([&] { (void)registry.ReadDate("twelve"); }),
              "Invalid data type for 'twelve'");
    EXPECT_EQ(FailureOf([&] { (void)registry.ReadBool("missing"); }),
              "Failed to get data for 'missing'");
}

TEST_F(Registry, MovesAndDeletesWholeTrees) {
    for (const char* key : {"A", "A\\1\\x", "A\\2\\y", "A\\3"}) Write(key, key);
    registry.MoveKey("A", "B", true);
    EXPECT_EQ(Read("B\\2\\y"), "A\\2\\y");
    EXPECT_EQ(Read("A"), "no key");

    registry.MoveKey("B", "B\\Inner", true);
    EXPECT_EQ(Read("B\\Inner\\3"), "A\\3") << "a move into itself ends, and loses nothing";
    ASSERT_TRUE(registry.OpenKey("B", false));
    registry.MoveKey("", "Outer", true);
    EXPECT_EQ(Read("B\\Outer\\Inner\\3"), "A\\3") << "nor does that of the current key";

    ASSERT_TRUE(registry.OpenKey("\\", false));
    EXPECT_FALSE(registry.DeleteKey("")) << "and the root is not emptied on the way";
    EXPECT_TRUE(registry.DeleteKey("B"));
    EXPECT_FALSE(registry.KeyExists("B"));
}

TEST_F(Registry, KeysGoToFilesAndBack) {
    Write("A\\Sub", "saved");
    ASSERT_TRUE(registry.SaveKey("A", folder / "a.hive"));
    EXPECT_FALSE(registry.SaveKey("A", folder / "a.hive")) << "no file is overwritten";

    Write("B\\Stale", "old");
    EXPECT_FALSE(registry.RestoreKey("B", folder.Write("junk", "no registry at all")));
    ASSERT_TRUE(registry.ReplaceKey("B", folder / "a.hive", folder / "b.hive"));
    EXPECT_EQ(Read("B\\Sub") + ", " + Read("B\\Stale"), "saved, no key");

    ASSERT_TRUE(registry.LoadKey("\\Loaded", folder / "b.hive"));
    Write("Loaded\\Stale", Read("Loaded\\Stale") + " and changed");
    EXPECT_FALSE(registry.DeleteKey("Loaded"));
    ASSERT_TRUE(registry.UnLoadKey("Loaded"));
    EXPECT_EQ(Read("Loaded"), "no key");
    ASSERT_TRUE(registry.RestoreKey("B", folder / "b.hive"));
    EXPECT_EQ(Read("B\\Stale"), "old and changed");
}

TEST_F(Registry, FileWhoseNamesLeadElsewhereIsRefused) {
    Write("A\\#VICTIM", "");
    ASSERT_TRUE(registry.SaveKey("A", folder / "a.hive"));
    std::string forged = ReadText(folder / "a.hive");
    for (std::size_t at = 0; (at = forged.find("#VICTIM")) != forged.npos;) forged[at] = '\\';

    Write("Victim", "safe");
    EXPECT_FALSE(registry.RestoreKey("A", folder.Write("forged.hive", forged)));
    EXPECT_TRUE(registry.DeleteKey("A"));
    EXPECT_EQ(Read("Victim"), "safe");
}

std::optional<TRegIniFile> global;

TEST_F(Registry, MayBeAGlobalThatIsOpenAtTheExit) {
    const auto program = [] {
        global.emplace("App").WriteString("S", "n", "v");
        std::exit(0);
    };
    EXPECT_EXIT(program(), testing::ExitedWithCode(0), "");
}

TEST_F(Registry, StoreThatCannotBeWrittenOpensForReading) {
    Write("A", "value");
    chmod(folder.Path().c_str(), 0755);
    chmod((folder / "current-user.db").c_str(), 0444);
    const auto asOrdinaryUser = [&] {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(1);
        std::cerr << registry.OpenKey("A", true) << registry.OpenKey("A", false)
                  << registry.ReadString("") << FailureOf([&] { registry.WriteBool("x", true); })
                  << FailureOf([&] { registry.CreateKey("B"); });
        _exit(0);
    };
    EXPECT_EXIT(asOrdinaryUser(), testing::ExitedWithCode(0),
                "^01valueFailed to set data for 'x'Failed to create key B$");
}

TEST_F(Registry, ProcessesWriteSideBySide) {
    constexpr int Writers = 4, Each = 10;
    for (int writer = 0; writer < Writers; ++writer) {
        if (fork() != 0) continue;
        TRegIniFile ini("App");
        for (int i = 0; i < Each; ++i) ini.WriteInteger("S", std::to_string(writer * Each + i), i);
        _exit(0);
    }
    for (int status = 0; wait(&status) > 0;) EXPECT_EQ(status, 0);
    TRegIniFile("App").ReadSection("S", list);
    EXPECT_EQ(std::ssize(list.Strings()), Writers * Each);
}

TEST_F(Registry, IniFileStoresStrings) {
    TRegIniFile ini("Software\\App");
    for (const auto& [text, number] :
         {std::pair{"0x1F", 31}, {"0XFFFFFFFF", -1}, {"0x", 7}, {"-12", -12}, {"12a", 7}}) {
        ini.WriteString("S", "n", text);
        EXPECT_EQ(ini.ReadInteger("S", "n", 7), number) << text;
    }
    ini.WriteBool("S", "flag", true);
    EXPECT_TRUE(ini.ReadBool("Other", "missing", true));

    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    ini.ReadSectionValues("S", list);
    EXPECT_THAT(list.Strings(), ElementsAre("n=12a", "flag=1"));
    EXPECT_EQ(changes, 1);

    ini.DeleteKey("S", "n");
    EXPECT_EQ(ini.ReadString("S", "n", "default"), "default");
    ini.EraseSection("S");
    ini.ReadSections(list);
    EXPECT_THAT(list.Strings(), IsEmpty());
}

}  // namespace
}  // namespace marvix::test
