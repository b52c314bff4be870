// Two QXFax on one thread, and what an application may do to them.

#include <marvix/imaging/UnitQXTiff.h>
#include <marvix/package/Devices.h>

#include <tests/fax/FaxTest.h>
#include <tests/peers/Class2Modem.h>

namespace marvix::test {
namespace {

// Runs whole faxes between Station objects on one thread, where Application's RunUntil and RunFor
// let time pass and deliver events. A Loopback test prepares a document, starts the receiver and
// then the sender, and compares the sheets in the received file and each end's recorded events
// with what was sent. Handlers set on a station run inside the fax that raised the event, so
// several tests change options, hang up, dial, throw or destroy objects from there. The
// parameterised fixture repeats a fax and acts one event later each time, until it has acted in
// the final one.
std::vector<TFaxState> StatesOf(const Station& station) {
    std::vector<TFaxState> states;
    for (const Station::Event& event : station.events) states.push_back(event.state);
    return states;
}

class Loopback : public FaxTest {
protected:
    // Document must have been called before, since the sender reads its file. A failed ASSERT_TRUE
    // returns from Run alone, so the test goes on to its own checks. If alice does not finish, bob
    // is not waited for.
    void Run() {
        bob.Receive(received);
        alice.Send("102", document);
        ASSERT_TRUE(alice.Finish() && bob.Finish());
    }

    // Declared before the stations so that it is made before them and destroyed after them.
    std::shared_ptr<Exchange> exchange = UseExchange();
    Station alice{0};
    // Station 1 is reached at 102, station 2 at 103 and station 3 at 104, as the calls below show.
    Station bob{1};
};

TEST_F(Loopback, BothEndsTellTheStoryOfTheFax) {
    // One letter for each page. The change from f to n makes the two ends negotiate and train
    // again between the pages.
    Document("fn", 200);
    // Both IDs hold bytes that could upset the modem dialogue: 0x10 is DLE, the escape byte of the
    // data stream, and RORRE reads ERROR when reversed, like a modem's answer. Both must arrive as
    // plain text.
    alice.fax->FaxID = "Alice \x10 OK";
    bob.fax->FaxID = "RORRE";  // which travels backwards
    std::vector<int> percents;
    alice.fax->OnPageProgress = [&](TObject*, TFaxOperation operation, int page, int, int percent) {
        EXPECT_EQ(operation, TFaxOperation::foPageSending);
        // Keeps to a single page, so that the numbers can be checked as one run from 0 to 100.
        if (page == 2) percents.push_back(percent);
    };
    Run();

    EXPECT_EQ(ReadSheets(received), sheets);
    // Both fsWritePageText events come before fsInitializing: the text of all pages is settled
    // before the modem is set up. The rate is reported once, although there are two trainings.
    EXPECT_THAT(
        StatesOf(alice),
        ElementsAre(fsWritePageText, fsWritePageText, fsInitializing, fsConnecting, fsNegotiating,
                    fsRemoteFaxID, fsBPSRate, fsTraining, fsSendPageBegin, fsSendPageDone,
                    fsNegotiating, fsTraining, fsSendPageBegin, fsSendPageDone, fsFaxDone));
    EXPECT_THAT(
        StatesOf(bob),
        ElementsAre(fsInitializing, fsConnecting, fsNegotiating, fsRemoteFaxID, fsNegotiating,
                    fsBPSRate, fsTraining, fsReceivePageBegin, fsReceivePageDone, fsNegotiating,
                    fsNegotiating, fsTraining, fsReceivePageBegin, fsReceivePageDone, fsFaxDone));
    EXPECT_EQ(alice.Outcome() + ", " + bob.Outcome(), "done, done");
    EXPECT_THAT(bob.Texts(fsRemoteFaxID), ElementsAre("Alice \x10 OK"));
    EXPECT_THAT(alice.Texts(fsRemoteFaxID), ElementsAre("RORRE"));

    using enum TCallState;
    EXPECT_THAT(alice.callStates, ElementsAre(csWaitingForFaxCommand, csConnected,
                                              csWaitingDisconnection, csDisconnected));
    // Fatal, because front() and back() below need a vector that is not empty.
    ASSERT_GT(percents.size(), 10);
    EXPECT_TRUE(std::ranges::is_sorted(percents));
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
}

TEST_F(Loopback, EachReceivedPageTakesTheOptionsOfItsMoment) {
    Document("ff");
    bob.onState = [&](TFaxState state, int page) {
        // The options are set while the page is being reported as done and still apply to that
        // page. Page 1 therefore keeps the MR coding, and the switch to ZLib in the event of page
        // 2 reaches page 2.
        if (state != fsReceivePageDone) return;
        TTIFFSaveOptions& options = bob.fax->TIFFSaveOptions;
        options.TagSoftware = "1";
        options.TagArtist = "2";
        options.TagDocName = "3";
        options.TagPageName = "4 of page " + std::to_string(page);
        options.TagImageDesc = "5 ü";
        if (page == 2) options.Compression = TFaxTIFFCompression::ftcZLib;
    };
    Run();

    EXPECT_EQ(ReadSheets(received), sheets);
    // Selectors count from 1, so selector 1 fills tags[0] and selector 5 fills tags[4]. The sixth
    // slot takes the page name of page 2, which shows that each page has its own tags.
    std::vector<WideString> tags(6);
    for (int selector = 1; selector <= 5; ++selector) {
        EXPECT_EQ(bob.fax->TIFFReadTag(received, 1, selector, tags[selector - 1]), 0);
    }
    EXPECT_EQ(bob.fax->TIFFReadTag(received, 2, 4, tags[5]), 0);
    EXPECT_THAT(tags, ElementsAre("1", "2", "3", "4 of page 1", "5 ü", "4 of page 2"));

    int count = 0;
    EXPECT_EQ(bob.fax->TIFFCountFromFile(received, count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bob.fax->TIFFValidateFile(received, 1, -1), 0) << "a received fax can be sent on";
    TMemoryStream file(ReadBytes(received));
    TTIFFGraphic page;
    for (const auto& [number, coding] :
         {std::pair{1, TQXITIFFCompression::qxitcMR}, {2, TQXITIFFCompression::qxitcZLib}}) {
        ASSERT_EQ(page.LoadPageFromStream(&file, number), 0);
        EXPECT_EQ(page.Compression, coding);
    }
}

TEST_F(Loopback, TwoFaxesGoOutAtOnce) {
    Document("f", 400);
    Station carol(2), dave(3);
    dave.Receive(folder / "second.tif");
    carol.Send("104", document);
    bool together = false;
    alice.fax->OnPageProgress = [&](TObject*, TFaxOperation, int, int, int) {
        // Looks at carol from inside alice's progress event. If carol's latest event is
        // fsSendPageBegin, her page is still under way, so the two transmissions overlap. Her Send
        // comes before Run, so that she has events by then.
        together |= carol.events.back().state == fsSendPageBegin;
    };
    Run();
    ASSERT_TRUE(carol.Finish() && dave.Finish());
    EXPECT_TRUE(together);
    EXPECT_EQ(alice.Outcome() + ", " + carol.Outcome(), "done, done");
    EXPECT_EQ(ReadSheets(received), sheets);
    EXPECT_EQ(ReadSheets(folder / "second.tif"), sheets);
}

TEST_F(Loopback, AVoiceCallCarriesAFaxAndStaysUp) {
    Station carol(2, TMediaMode::mmVoice), dave(3, TMediaMode::mmVoice);
    dave.Receive(received);  // answers, but no fax command is asked for
    ASSERT_EQ(carol.phone->DialNumber("104", 0), 0);
    ASSERT_TRUE(Application.RunUntil(
        [&] { return carol.phone->IsConnected && dave.phone->IsConnected; }, 1min));

    // Both faxes are started by hand in a call that is already up, so both phones must be
    // connected first.
    ASSERT_EQ(carol.fax->FaxSend(Document("f"), 1, -1), 0);
    ASSERT_EQ(dave.fax->FaxReceive(received), 0);
    // A fixed stretch instead of a wait for the end: it runs on after the fax, so that a hang-up
    // following it would show in IsConnected.
    Application.RunFor(30s);
    EXPECT_EQ(carol.Outcome() + ", " + dave.Outcome(), "done, done");
    EXPECT_EQ(ReadSheets(received), sheets);
    EXPECT_TRUE(carol.phone->IsConnected);
}

TEST_F(Loopback, ABusyNumberIsThePhonesNewsAndNoError) {
    // Taking bob's phone off the hook makes 102 busy.
    ASSERT_EQ(bob.phone->PickUp(0), 0);
    alice.Send("102", Document("f"));
    ASSERT_TRUE(alice.Finish());
    // No number follows "failed", unlike "failed 301" for a call that nobody answers. The reason
    // is told by the call state alone.
    EXPECT_EQ(alice.Outcome(), "failed");
    EXPECT_THAT(alice.callStates, Contains(TCallState::csBusy));
}

TEST_F(Loopback, TheNextNumberCanBeDialledAsSoonAsTheCallIsOver) {
    Document("f", 8);
    ASSERT_EQ(bob.phone->PickUp(0), 0);
    Station carol(2), dave(3);
    carol.Receive(received);
    dave.Receive(folder / "second.tif");

    std::deque<std::string> numbers = {"102", "103", "104"};  // the first is busy
    const auto dialNext = [&] {
        // Ends the chain: the disconnection after the last number finds nothing left to dial.
        if (numbers.empty()) return;
        const std::string number = numbers.front();
        numbers.pop_front();
        EXPECT_EQ(alice.phone->DialNumber(number, 0), 0);
    };
    alice.phone->OnCallState = [&](TObject*, TCallState state, int, int, int) {
        if (state == TCallState::csDisconnected) dialNext();
        if (state != TCallState::csWaitingForFaxCommand) return;
        EXPECT_EQ(alice.fax->FaxSend(document, 1, -1), 0);
    };
    // A handler that takes its time, as one that shows a dialog does.
    alice.onState = [&](TFaxState state, int result) {
        // For fsFaxDone the second argument is the result, where 0 is success; for page events it
        // is the page. The busy call has another result and returns here, as its disconnection
        // dials 103 without help.
        if (state != fsFaxDone || result != 0) return;
        EXPECT_EQ(alice.phone->Hangup(), 0);
        // Runs a nested event loop while the handler of the finished fax is still on the stack.
        // After 103 the disconnection arrives and 104 is dialled from in here, which empties the
        // queue and ends the wait. After 104 the queue is already empty and the wait ends at once.
        Application.RunUntil([&] { return numbers.empty(); }, 10s);
    };
    dialNext();
    Application.RunUntil([&] { return alice.Texts(fsFaxDone).size() == 3; }, 5min);
    EXPECT_EQ(alice.Outcome(), "failed, done, done");
}

TEST_F(Loopback, NobodyAnswersAndNobodySends) {
    // No station is made for 103, and bob picks up a line on which nobody calls.
    alice.Send("103", Document("f"));
    bob.PickUpAndReceive(received);
    ASSERT_TRUE(alice.Finish(1min) && bob.Finish(2min));
    EXPECT_EQ(alice.Outcome(), "failed 301");
    EXPECT_THAT(bob.Outcome(), testing::StartsWith("failed 3"));
    EXPECT_FALSE(Exists(received));
}

TEST_F(Loopback, PagesWithAPaletteOfTwoGoOutInBlackAndWhiteFromMemoryToo) {
    Document("fn");
    const Sheet cover = MakeSheet(9);
    alice.fax->CoverPageEnabled = true;
    // The two colours are those of pixel values 0 and 1. A 0 bit is white in a Sheet, so the
    // cover, whose 0 is black, must arrive as its negative, while the document below, whose 0 is
    // white, arrives unchanged.
    alice.fax->CoverPageFile = WritePaletteSheets(folder / "cover.tif", {cover}, 0, 0xFFFFFF);
    const Bytes memory = ReadBytes(WritePaletteSheets(document, sheets, 0xFFFFFF, 0));
    bob.Receive(received);
    alice.Expect([&] { return alice.fax->FaxSendFromMemory(memory.data(), memory.size(), 1, -1); });
    ASSERT_EQ(alice.phone->DialNumber("102", 0), 0);
    ASSERT_TRUE(alice.Finish() && bob.Finish());

    EXPECT_EQ(alice.Outcome() + ", " + bob.Outcome(), "done, done");
    // The cover goes out ahead of the pages from memory, and -1 as the last page means up to the
    // end.
    EXPECT_THAT(ReadSheets(received), ElementsAre(cover.Negative(), sheets[0], sheets[1]));
}

TEST_F(Loopback, AFullDiskIsNoSuccess) {
    Document("ff");
    // Made after Document, which must still be able to write its own file.
    const FullDiskAt full(2500);
    Run();
    EXPECT_EQ(bob.Outcome(), "failed 430");
    // The page stored before the disk filled up stays readable in the file.
    EXPECT_THAT(ReadSheets(received), ElementsAre(sheets[0]));
}

TEST_F(Loopback, RefusedStartsRaiseNothingAndLeaveNothing) {
    QXFax& fax = *alice.fax;
    Document("ff");
    const std::string notTiff = folder.Write("text.tif", "II, but no more");
    WideString text;
    // The last extension counts, and the name is checked before the call: with a good name the
    // next line gets as far as CallDisconnected.
    EXPECT_EQ(fax.FaxReceive(folder / "in.tif.bak"), errors::TiffRequired);
    EXPECT_EQ(fax.FaxReceive(received), errors::CallDisconnected);
    EXPECT_EQ(fax.FaxSend(received, 1, -1), errors::FileNotFound);
    // "II" is the byte order mark of a TIFF, so this file is taken for one and then fails to be
    // read. "BM" below is turned down as no TIFF at all.
    EXPECT_EQ(fax.FaxSend(notTiff, 1, -1), errors::TiffRead);
    // The document has two pages: 0 lies before the first, {2, 1} and {1, 0} run backwards, and
    // {1, 3} and {3, -1} reach past the end.
    for (const auto& [first, last] : {std::pair{0, -1}, {2, 1}, {1, 0}, {1, 3}, {3, -1}}) {
        EXPECT_EQ(fax.FaxSend(document, first, last), errors::InvalidArgument);
        EXPECT_EQ(fax.TIFFValidateFile(document, first, last), errors::InvalidArgument);
    }
    // The size is looked at before the page range, which is invalid here too.
    EXPECT_EQ(fax.FaxSendFromMemory(nullptr, 0, 0, 0), errors::FileEmpty);
    EXPECT_EQ(fax.FaxSendFromMemory(nullptr, 9, 1, -1), errors::OutOfMemory);
    EXPECT_EQ(fax.FaxSendFromMemory("BM", 2, 1, -1), errors::TiffRequired);
    EXPECT_EQ(fax.FaxSendWriteText(0, 0, "late"), errors::Failed);
    EXPECT_EQ(fax.TIFFReadTag("", 1, 6, text), errors::InvalidArgument);
    // With no fax running this must do nothing, not even raise fsFaxDone; the check for no events
    // below covers it.
    fax.FaxStop();

    MessageBoxes boxes;
    fax.FaxID = std::string(20, '1');
    // One character over the limit: the setter shows a message box and keeps the old value.
    fax.FaxID = std::string(21, '2');
    EXPECT_EQ(fax.FaxID, std::string(20, '1'));
    EXPECT_THAT(boxes.texts, ElementsAre("Value must not be greater than 20 characters."));

    // Destroying the phone clears the link from the fax's side, so the reference above stays
    // usable and later starts are refused.
    alice.phone.reset();
    EXPECT_EQ(fax.LinkedTo, nullptr);
    EXPECT_EQ(fax.FaxReceive(received), errors::FaxNotLinked);
    EXPECT_EQ(fax.FaxSend(document, 1, -1), errors::FaxNotLinked);
    // Gives events that were queued by a refused start the time to show up.
    Application.RunFor(1s);
    EXPECT_THAT(alice.events, IsEmpty());
    EXPECT_THAT(folder.Names(), ElementsAre("document.tif", "text.tif"));
}

TEST_F(Loopback, AStartWhosePortHasNotOpenedCanBeStoppedAndMadeAgain) {
    Document("f");
    bob.Receive(received);
    alice.Expect([&] {
        // No event loop runs between these calls, so the first start is accepted but has got no
        // further. It blocks a second start until FaxStop, and still gets its own fsFaxDone, the
        // "failed" in the outcome.
        EXPECT_EQ(alice.fax->FaxReceive(folder / "never.tif"), 0);
        EXPECT_EQ(alice.fax->FaxSend(document, 1, -1), errors::FaxInProgress);
        alice.fax->FaxStop();
        return alice.fax->FaxSend(document, 1, -1);
    });
    ASSERT_EQ(alice.phone->DialNumber("102", 0), 0);
    ASSERT_TRUE(alice.Finish() && bob.Finish());
    EXPECT_EQ(alice.Outcome(), "failed, done");
    EXPECT_EQ(ReadSheets(received), sheets);
}

enum class Act { Stop, Restart, Unlink, Throw, DestroyFax, DestroyPhone };

/// Does something drastic in the first event of a fax, then in the second of the next, and so on.
class FromInsideEachEvent : public FaxTest, public testing::WithParamInterface<bool> {
protected:
    void Try(Act act, bool class2);

private:
    // Runs inside an event of the station's own fax, so the object that is stopped, unlinked or
    // destroyed here still has calls on the stack.
    void Do(Act act, Station& station) {
        switch (act) {
            case Act::Stop: return station.fax->FaxStop();
            case Act::Restart:
                station.fax->FaxStop();
                // Remembers whether the new start was accepted, because an accepted one owes a
                // second fsFaxDone.
                restarted = station.fax->FaxReceive(folder / "again.tif") == 0;
                return;
            case Act::Unlink: station.fax->LinkedTo = nullptr; return;
            case Act::Throw: throw std::runtime_error("from a handler");
            case Act::DestroyFax: return station.fax.reset();
            case Act::DestroyPhone: return station.phone.reset();
        }
    }

    bool restarted = false;
};

// Each round plays a new fax on new stations and acts in the event numbered target, counted from
// 0. The loop needs no event count: it ends after the round whose act fell into fsFaxDone. If a
// fax has five events, the rounds are 0 to 4.
void FromInsideEachEvent::Try(Act act, bool class2) {
    const bool sending = GetParam();
    Document("n", 8);
    // Swallows what Act::Throw throws, and puts the old handler back at the end of the scope.
    const ScopedValue quiet(Application.OnException, [](TObject*, const std::exception&) {});
    bool wasLast = false;
    for (int target = 0; !wasLast; ++target) {
        SCOPED_TRACE(testing::Message()
                     << "act " << static_cast<int>(act) << " in event " << target);
        const Class2Modem::Pair modems = Class2Modem::MakePair();
        class2 ? UseSimulatedModems({modems[0], modems[1]}) : void(UseExchange());
        Station sender(0), receiver(1);
        Station& victim = sending ? sender : receiver;

        int seen = 0;
        restarted = false;
        const auto onEvent = [&] {
            // Counts on after the act, so events that the act itself raises cannot trigger it
            // again.
            if (seen++ != target) return;
            // Must be read before Do, which may add an fsFaxDone of its own.
            wasLast = victim.events.back().state == fsFaxDone;
            Do(act, victim);
        };
        victim.onState = [&](TFaxState state, int) {
            // Page text events come while FaxSend has not yet returned, and an act there refuses
            // the start; the last test covers that.
            if (state != fsWritePageText) onEvent();
        };
        victim.fax->OnPageProgress = [&](TObject*, TFaxOperation, int, int bytes, int percent) {
            // Takes the start and the end of a page's progress and skips the steps between, which
            // would each cost another round.
            if (bytes == 0 || percent == 100) onEvent();
        };
        class2 ? receiver.PickUpAndReceive(received) : receiver.Receive(received);
        sender.Send("102", document);

        // A destroyed fax may never report its end, so there is none to wait for.
        const std::size_t owed = act == Act::DestroyFax ? 0 : 1;
        ASSERT_TRUE(Application.RunUntil(
            [&] { return seen > target && victim.Texts(fsFaxDone).size() >= owed; }, 3min));
        // Ends the fax that Restart has begun; for one that is already over it adds no event.
        if (victim.fax) victim.fax->FaxStop();
        Application.RunFor(3100ms);
        // A living fax reports its end exactly once for each accepted start, so 2 after a
        // successful Restart. A destroyed one has reported it once if it was destroyed in
        // fsFaxDone itself, and otherwise not at all.
        EXPECT_EQ(victim.Texts(fsFaxDone).size(), victim.fax ? 1 + restarted : wasLast);
    }
}

TEST_P(FromInsideEachEvent, AClass1FaxStillEnds) {
    for (const Act act : {Act::Restart, Act::DestroyFax, Act::DestroyPhone}) Try(act, false);
}

TEST_P(FromInsideEachEvent, AClass2FaxStillEnds) {
    using enum Act;
    for (const Act act : {Stop, Restart, Unlink, Throw, DestroyFax, DestroyPhone}) Try(act, true);
}

// False makes the receiver the victim, true the sender.
INSTANTIATE_TEST_SUITE_P(, FromInsideEachEvent, testing::Bool(), Direction);

TEST_F(Loopback, FromInsideThePageTextTheStartIsRefused) {
    Document("ff");
    // The thrown int is no std::exception, so the start has to cope with any type. Destroying the
    // fax comes last, as the other acts need it.
    const std::function<void()> acts[] = {[&] { alice.fax->FaxStop(); }, [] { throw 1; },
                                          [&] { alice.fax.reset(); }};
    for (const auto& act : acts) {
        alice.onState = [&](TFaxState, int) { act(); };
        EXPECT_EQ(alice.fax->FaxSend(document, 1, -1), errors::Failed);
    }
    Application.RunFor(1s);
    // One event for each start: the document has two pages, but the act in the first ends the
    // attempt, and no fsFaxDone follows a refused start.
    EXPECT_THAT(StatesOf(alice), ElementsAre(fsWritePageText, fsWritePageText, fsWritePageText));
}

}  // namespace
}  // namespace marvix::test
