/*
 * Drives phones on a simulated exchange and checks what they do with their lines outside the
 * course of a call: opening and switching, names and capabilities, external devices, saved modem
 * settings and number translation. Requests end and events arrive only when messages are handled,
 * so the tests call Settle or Await before they look at results. Dialogs are answered by a hook
 * that stands in for the user, and settings are read back through the line API instead of the
 * phone that wrote them. The last test needs no phone and checks the bounds of record reading
 * directly.
 */
#include <marvix/foundation/UnitQXReg.h>
#include <marvix/platform/tapi/FieldDialog.h>

#include "Phones.h"

namespace marvix::test {
namespace {

using enum TLineCap;
using enum TMicSpeakerState;

class Lines : public Parties {
protected:
    Lines() { SetRegistryFolder(folder.Path()); }
    ~Lines() override {
        // The hook is shared by the whole program, so without this the values typed in one test
        // would answer the dialogs of the next.
        SetFieldDialogHook({});
        SetRegistryFolder("");
    }

    /// From now on the user types these values into every dialog.
    static void Type(std::map<std::string, std::string> values, bool accept = true) {
        // The values are captured by copy because the hook outlives this call. Fields that are not
        // named keep what the dialog put into them.
        SetFieldDialogHook([values, accept](FieldDialog& dialog) {
            for (DialogField& field : dialog.fields) {
                if (values.contains(field.name)) field.value = values.at(field.name);
            }
            return accept;
        });
    }

    static DWORD Configured(int line, std::size_t field) {
        Record<VARSTRING> config(1024);
        EXPECT_EQ(lineGetDevConfig(line, config), 0);
        return LoadLittleEndian<DWORD>(config.Read(config.Get().String).value(), field);
    }
};

TEST_F(Lines, OpeningSwitchingAndClosing) {
    std::vector<LineEvent> heard;
    RecordLine(alice, heard);
    EXPECT_EQ(alice.NumberOfLines, 6);
    EXPECT_EQ(alice.DialNumber("102", 0), errors::LineNotActive);

    EXPECT_EQ(alice.LineActive(0, true), 0);
    EXPECT_EQ(alice.LineActive(0, true), 0);
    EXPECT_EQ(alice.LineActive(1, false), 0);
    EXPECT_THAT(Take(heard), ElementsAre(LineEvent(lsActivated, -1)));

    // A new media mode takes effect when the line is next opened, so CurrentMediaMode stays
    // mmVoice until LineReactivate.
    alice.MediaMode = mmData;
    EXPECT_EQ(alice.CurrentMediaMode, mmVoice);
    EXPECT_EQ(alice.LineReactivate(true), 0);
    EXPECT_EQ(alice.CurrentMediaMode, mmData);
    EXPECT_EQ(alice.LineActive(1, true), 0);
    EXPECT_THAT(Take(heard), ElementsAre(LineEvent(lsDeactivated, 1), LineEvent(lsActivated, -1)));
    for (const int address : {-1, 1}) {
        alice.AddressID = address;
        EXPECT_EQ(alice.DialNumber("101", 0), errors::BadAddressID);
    }

    // Six lines have the numbers 0 to 5, so 6 is the first that does not exist. The old line is
    // closed and LineID keeps the 6, which is why LineReactivate fails in the same way.
    EXPECT_EQ(alice.LineActive(6, true), errors::BadLineDevice);
    EXPECT_EQ(alice.LineID, 6);
    EXPECT_EQ(alice.cfGetLineHandle(), 0);
    EXPECT_EQ(alice.LineReactivate(true), errors::BadLineDevice);
    EXPECT_THAT(heard, ElementsAre(LineEvent(lsDeactivated, 1), LineEvent(lsDeactivated, 0)));
}

TEST_F(Lines, LineThatIsOpenedWhileItRingsGetsTheCall) {
    alice.Open();
    ASSERT_EQ(alice.DialNumber(bob.number, 0), 0);
    Settle();
    bob.Open();
    ASSERT_TRUE(bob.Await(csRing));
    EXPECT_THAT(bob.states, ElementsAre(csOffering, csRing));
    EXPECT_THAT(alice.states, ElementsAre(csDialing, csProceeding, csRingBack));
}

TEST_F(Lines, NamesCapabilitiesAndDevices) {
    WideString name;
    EXPECT_EQ(alice.GetLineName(2, name), 0);
    EXPECT_EQ(name, "Exchange line 103");
    EXPECT_EQ(alice.GetAddressName(2, 0, name), 0);
    EXPECT_EQ(name, "103");
    EXPECT_EQ(alice.GetAddressName(2, 1, name), errors::Failed);
    EXPECT_EQ(alice.GetLineName(-1, name), errors::BadLineDevice);

    TLineCaps caps;
    ASSERT_EQ(alice.GetLineCaps(2, caps), 0);
    for (int cap = 0; cap <= int(lcExtDevHandsetSpeakerVolume); ++cap) {
        EXPECT_EQ(caps.Has(TLineCap(cap)), TLineCap(cap) != lcDigitPulseDetect) << cap;
    }
    EXPECT_EQ(alice.WavePlayID, NoDeviceID) << "that was not her own line";

    Connect(alice, bob);
    EXPECT_EQ(waveGetDevName(WaveDirection::Output, bob.PlayID(), name), 0);
    EXPECT_EQ(name, "Exchange Modem 102 Playback");
    EXPECT_EQ(waveGetDevName(WaveDirection::Input, bob.WaveRecID, name), 0);
    EXPECT_EQ(name, "Exchange Modem 102 Record");
    int id = -1;
    EXPECT_EQ(bob.GetAddressID(bob.cfGetCallHandle(), id), 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(bob.GetAddressID(0, id), errors::BadCallHandle);
    EXPECT_EQ(bob.GetWaveRecIDFrom(TIdentifierType::itAddressID, 1, id), errors::BadAddressID);
    EXPECT_EQ(bob.GetWaveRecIDFrom(TIdentifierType::itCallHandle, 0, id), errors::BadCallHandle);
}

TEST_F(Lines, HookStateIsReportedWhenItChanges) {
    std::vector<bool> onHook;
    int handsetChanges = 0;
    int speakerChanges = 0;
    alice.OnHookState = [&](TObject*, bool on) { onHook.push_back(on); };
    alice.OnExtDevHandsetChanged = [&](TObject*) { ++handsetChanges; };
    alice.OnExtDevAuxChanged = [&](TObject*) { ++speakerChanges; };
    EXPECT_EQ(alice.ExtDevAux.SetMicSpeakerState(msMicOnSpeakerOn), errors::LineNotActive);
    alice.Open();

    exchange->LiftHandset(alice.line, true);
    Settle();
    ASSERT_EQ(alice.ExtDevHandSet.SetMicSpeakerState(msMicOffSpeakerOn), 0);
    // The handset's request is still outstanding, and the auxiliary device has to wait for it;
    // after Settle the same request is accepted.
    EXPECT_EQ(alice.ExtDevAux.SetMicSpeakerState(msMicOnSpeakerOff), errors::RequestInProgress);
    Settle();
    ASSERT_EQ(alice.ExtDevAux.SetMicSpeakerState(msMicOnSpeakerOff), 0);
    exchange->LiftHandset(alice.line, false);
    Settle();
    EXPECT_THAT(onHook, ElementsAre(false, true));
    // Lifting the handset, switching its speaker and putting it back make three changes.
    EXPECT_EQ(handsetChanges, 3);
    EXPECT_EQ(speakerChanges, 1);

    ASSERT_EQ(alice.LineReactivate(true), 0);
    TMicSpeakerState state{};
    EXPECT_EQ(alice.ExtDevHandSet.GetMicSpeakerState(state), 0);
    EXPECT_EQ(state, msMicOffSpeakerOn) << "what the program asked for is applied again";
}

TEST_F(Lines, RingerLampsAndDisplay) {
    using enum TExtPhoneState;
    std::vector<TExtPhoneState> changes;
    alice.OnExtPhoneChanged = [&](TObject*, TExtPhoneState state) { changes.push_back(state); };
    alice.Open();
    // A ring mode may equal ExtPhoneNumOfRings, as used below, and the volume ends at 65535. Lamps
    // count from 0, so ExtPhoneNumOfLamps itself is already too high.
    EXPECT_EQ(alice.ExtPhoneSetRing(alice.ExtPhoneNumOfRings + 1, 0), errors::InvalidArgument);
    EXPECT_EQ(alice.ExtPhoneSetRing(1, 65536), errors::InvalidArgument);
    EXPECT_EQ(alice.ExtPhoneSetLamp(alice.ExtPhoneNumOfLamps, 4), errors::InvalidArgument);
    EXPECT_EQ(alice.ExtPhoneSetLamp(-1, 4), errors::ExternalDeviceUnavailable);
    EXPECT_EQ(alice.ExtPhoneSetDisplay(alice.ExtPhoneNumOfDisplayRows + 1, 0, "x"),
              errors::InvalidArgument);

    ASSERT_EQ(alice.ExtPhoneSetRing(alice.ExtPhoneNumOfRings, 300), 0);
    ASSERT_EQ(alice.ExtPhoneSetLamp(1, PHONELAMPMODE_STEADY), 0);
    std::string wide;  // in UTF-8 it outgrows the first buffer
    // With c columns this makes 2c - 1 characters. Written from column 1 they end exactly at the
    // end of the second row, and the untouched first cell reads back as a space.
    for (int cell = 1; cell < 2 * alice.ExtPhoneNumOfDisplayCols; ++cell) wide += "電";
    ASSERT_EQ(alice.ExtPhoneSetDisplay(0, 1, wide), 0);
    Settle();
    EXPECT_THAT(changes, ElementsAre(tpsRingMode, tpsRingVolume, tpsLamp, tpsDisplay));

    int mode = 0;
    int volume = 0;
    WideString text;
    EXPECT_EQ(alice.ExtPhoneGetRing(mode, volume), 0);
    EXPECT_EQ(std::pair(mode, volume), std::pair(4, 300));
    EXPECT_EQ(alice.ExtPhoneGetLamp(1, mode), 0);
    EXPECT_EQ(mode, PHONELAMPMODE_STEADY);
    EXPECT_EQ(alice.ExtPhoneGetDisplay(text), 0);
    EXPECT_EQ(text, " " + wide);
}

TEST_F(Lines, ConfigurationIsSavedAndLoaded) {
    const auto load = [&](int line) {
        return alice.LineConfigLoad(HKEY_CURRENT_USER, "App", "Modem", line);
    };
    EXPECT_EQ(load(2), errors::ConfigKeyNotFound);
    EXPECT_EQ(alice.LineConfigDialogSave(0, 0, "", "", 2), errors::InvalidArgument);
    EXPECT_EQ(alice.LineConfigDialog(0, 9), errors::BadLineDevice);
    Type({{"Port speed", "9600"}});
    ASSERT_EQ(alice.LineConfigDialogSave(0, HKEY_CURRENT_USER, "App", "Modem", 2), 0);

    Type({{"Port speed", "2400"}});
    ASSERT_EQ(alice.LineConfigDialog(0, 2), 0);
    Type({{"Port speed", "300"}}, false);
    ASSERT_EQ(alice.LineConfigDialog(0, 2), 0);
    // "soon" is not a number, so the whole dialog is refused and the valid 300 is not applied
    // either. Together with the cancelled dialog before it, this leaves the speed at 2400.
    Type({{"Port speed", "300"}, {"Seconds to connect", "soon"}});
    EXPECT_EQ(alice.LineConfigDialog(0, 2), errors::InvalidArgument);
    EXPECT_EQ(Configured(2, UMDEVCFG::BaudRate), 2400);

    EXPECT_EQ(load(3), errors::LineSetup);
    EXPECT_EQ(load(2), 0);
    EXPECT_EQ(Configured(2, UMDEVCFG::BaudRate), 9600);
    EXPECT_EQ(Configured(3, UMDEVCFG::BaudRate), 115200);
    Connect(alice, bob);
    EXPECT_EQ(load(2), errors::CallInProgress);
}

TEST_F(Lines, DamagedSavedConfigurationIsRefused) {
    ASSERT_EQ(alice.LineConfigDialogSave(0, HKEY_CURRENT_USER, "App", "Modem", 2), 0);
    TQXRegistry registry;
    ASSERT_TRUE(registry.OpenKey("App", false));
    Bytes good(2000);
    good.resize(registry.ReadBinaryData("Modem", good.data(), 2000));
    const auto at = [&](std::size_t offset) { return LoadLittleEndian<DWORD>(good, offset); };
    // One byte comes first and a VARSTRING follows, so its fields lie at 1, 5, 9 and so on. The
    // string starts 24 bytes into the record, at byte 25 of the value, and runs to the end: its
    // size plus 25 is the size of the value.
    EXPECT_THAT((std::array<DWORD, 6>{good[0], at(1), at(5) + 1, at(13), at(17) + 25, at(21)}),
                ElementsAre(2, 1024, good.size(), STRINGFORMAT_BINARY, good.size(), 24));

    const auto with = [&](std::size_t offset, DWORD value) {
        Bytes bytes = good;
        StoreLittleEndian<DWORD>(bytes, offset, value);
        return bytes;
    };
    Bytes oversized = good;
    oversized.resize(1026);
    // Sizes and offsets near the top of the range must not wrap: 0xFFFFFFF0 + 24 is 8 in 32 bits
    // and would seem to fit. An offset of 25 puts the end of the string one byte too far. The
    // oversized value has 1026 bytes, one more than the leading byte and a record of 1024.
    for (const Bytes& value :
         {with(1, 1025), with(17, 0xFFFFFFF0), with(17, 4), with(21, 0xFFFFFFF0), with(21, 25),
          with(25 + UMDEVCFG::dwSpeakerMode, 9), Bytes(good.begin(), good.end() - 1), Bytes{2},
          oversized}) {
        registry.WriteBinaryData("Modem", value.data(), int(value.size()));
        EXPECT_EQ(alice.LineConfigLoad(HKEY_CURRENT_USER, "App", "Modem", 2), errors::Failed);
    }
}

TEST_F(Lines, NumbersAreTranslatedForTheLocation) {
    EXPECT_EQ(alice.TranslateDialog(0, ""), errors::LineSetup);
    EXPECT_EQ(alice.TranslateConvertToIDF("30 1234"), "+(30)1234");
    alice.Open();
    Type({{"Country code", "49"},
          {"Area code", "30"},
          {"Prefix for an outside line", "9,"},
          {"Prefix for another area", "0"},
          {"Prefix for another country", "00"}});
    ASSERT_EQ(alice.TranslateDialog(0, "+49 (30) 1234"), 0);
    // The prefix "0;H" is refused, and the area code typed with it must be dropped too: the table
    // below still treats 30 as the local area.
    Type({{"Area code", "40"}, {"Prefix for another area", "0;H"}});
    EXPECT_EQ(alice.TranslateDialog(0, ""), errors::LineSetup);

    // A number in the own area gets only the prefix for an outside line, another area adds 0 and
    // its code, another country adds 00 and its code. A number without a plus, such as 102, stays
    // as it is.
    const char* translations[][3] = {
        {"+49 (30) 123-456", "9,123456", "9, 123-456"},
        {"+49(89)123456", "9,089123456", "9, 0 89 123456"},
        {"+1 (212) 555-0100", "9,0012125550100", "9, 00 1 212 555-0100"},
        {"+352 123456", "9,00352123456", "9, 00 352 123456"},
        {"102", "102", "102"},
    };
    for (const auto& [canonical, dialable, displayable] : translations) {
        AnsiString number = canonical;
        AnsiString shown;
        EXPECT_EQ(alice.TranslateDialNumber(number, shown), 0);
        EXPECT_EQ(number, dialable);
        EXPECT_EQ(shown, displayable);
    }
    AnsiString malformed = "+";
    EXPECT_EQ(alice.TranslateDialNumber(malformed, malformed), errors::Failed);

    // The first group of digits becomes the area code unless the number brings its own country
    // code. With a single group the bracket is opened and never closed.
    const char* conversions[][2] = {
        {"30 123-456", "+49(30)123456"},
        {"(30) 123.456", "+49(30)123456"},
        {"  +1 212 555 0100\n", "+1(212)5550100"},
        {"+1 (212) 555/0100", "+1(212)5550100"},
        {"123456", "+49(123456"},
        {"", "+49("},
    };
    for (const auto& [typed, canonical] : conversions) {
        EXPECT_EQ(alice.TranslateConvertToIDF(typed), canonical);
    }
}

TEST(Records, ReadingStaysInsideTheBufferAndGivesUpAfterTenRetries) {
    Record<VARSTRING> record;
    std::vector<std::size_t> sizes;
    const auto neverEnough = [&](auto& buffer) {
        sizes.push_back(buffer.bytes.size());
        return LINEERR_STRUCTURETOOSMALL;
    };
    // The first try has 96 bytes, the second 24 + 10 = 34, and each later one ten more up to 124:
    // one try and ten retries.
    EXPECT_EQ(gfReadRecord(record, {96, 24}, TErrorMap(0), neverEnough), errors::Failed);
    EXPECT_THAT(sizes, ElementsAre(96, 34, 44, 54, 64, 74, 84, 94, 104, 114, 124));

    std::ranges::fill(record.bytes, 'A');
    WideString text;
    // The buffer has 124 bytes by now, so three bytes from 121 just fit and four do not. Read as
    // wide text, the three bytes hold one character and the odd byte is left out.
    EXPECT_EQ(gfReadText(record, {3, 121}, false, text), 0);
    EXPECT_EQ(text, "AAA");
    EXPECT_EQ(gfReadText(record, {3, 121}, true, text), 0);
    EXPECT_EQ(text, "\u4141");
    EXPECT_EQ(gfReadText(record, {4, 121}, false, text), errors::Failed);
    // In 32 bits 0xFFFFFFFF + 2 would wrap to 1 and seem to lie inside the buffer.
    EXPECT_EQ(gfReadText(record, {2, 0xFFFFFFFF}, false, text), errors::Failed);
}

}  // namespace
}  // namespace marvix::test
