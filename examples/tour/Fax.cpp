/*
 * Draws a one-page TIFF, faxes it from one extension of the exchange to another, and compares the
 * two files pixel by pixel. The sender writes a heading into the blank top of the page while
 * sending, so the rows that differ must all lie there. Both fax components report their end into
 * one list, which the chapter waits for before it reads the received file.
 */
#include <marvix/fax/UnitQXFax.h>
#include <marvix/foundation/FileStream.h>
#include <marvix/imaging/UnitQXTiff.h>

#include "Story.h"

namespace tour {
namespace {

constexpr int PageWidth = 1728;
constexpr int PageHeight = 1100;
// The notes are drawn at 250 and lower, and the heading at 30, so the two stay on either side of
// this limit.
constexpr int HeaderHeight = 100;  ///< left blank for the page text

void WriteNotes(const Path& path) {
    TTIFFGraphic page;
    page.NewImage(PageWidth, PageHeight, TQXIColorCount::qxiccBlackWhite, nullptr, 200, 200);
    page.Canvas->FillRect({0, 0, PageWidth, PageHeight});
    page.Canvas->Font.Size = 72;
    page.cfWideTextOut(150, 250, "Notes on the engine", false);
    page.Canvas->Font.Size = 36;
    page.cfWideTextOut(150, 450, "B₁ = 1/6    B₃ = −1/30    B₅ = 1/42    B₇ = ?", false);

    int error = 0;
    // The stream closes when the function returns, so the file is complete before it is faxed.
    TQXFileStream file(path.string(), fmCreate, error);
    Check(error);
    Check(page.AppendToStream(&file, 1, 1));
}

/// The rows in which the first pages of two files differ.
std::vector<int> ChangedRows(const Path& before, const Path& after) {
    TTIFFGraphic pages[2];
    // `i` follows the paths, so pages[0] is the page before and pages[1] the one after.
    for (int i = 0; const Path& path : {before, after}) {
        int error = 0;
        TQXFileStream file(path.string(), fmOpenRead | fmShareDenyWrite, error);
        Check(error);
        Check(pages[i++].LoadPageFromStream(&file, 1));
    }
    // Checked before the loops below, which read PageHeight rows from both pages.
    Expect(pages[1].Height == PageHeight, "a page of the length that was sent");

    std::vector<int> rows;
    for (int y = 0; y < PageHeight; ++y) {
        int x = 0;
        while (x < PageWidth && pages[0].GetRGB(x, y) == pages[1].GetRGB(x, y)) ++x;
        // The scan stops at the first difference, so reaching PageWidth means equal rows. Rows are
        // added from top to bottom, which makes the last entry the lowest one.
        if (x < PageWidth) rows.push_back(y);
    }
    return rows;
}

}  // namespace

void SendAFax(const Path& folder) {
    using enum TFaxState;
    Chapter("A fax (QXFax)");
    const Path notes = folder / "notes.tif";
    const Path received = folder / "fax-received.tif";
    WriteNotes(notes);

    Extension ada(Ada, TMediaMode::mmFax);
    Extension office(OfficeFax, TMediaMode::mmFax);
    // Receives one error number from each side; 0 is success.
    std::vector<int> results;

    QXFax sender;
    sender.LinkedTo = &ada;
    sender.FaxID = "555 0101";
    sender.Font.Size = 24;
    sender.OnFaxState = [&](TObject*, TFaxState state, int param, const AnsiString& text) {
        // The heading is written from within this event, where `param` is the page number, so the
        // page gets "From Ada, page 1".
        if (state == fsWritePageText) {
            Check(sender.FaxSendWriteText(150, 30, "From Ada, page " + std::to_string(param)));
        }
        if (state == fsBPSRate) Tell("The two modems agree on " + text + " bit/s.");
        if (state == fsSendPageDone) Tell("The page has gone out, with a heading written on it.");
        if (state == fsFaxDone) results.push_back(param);
    };

    QXFax receiver;
    receiver.LinkedTo = &office;
    receiver.OnFaxState = [&](TObject*, TFaxState state, int param, const AnsiString& text) {
        if (state == fsRemoteFaxID) Tell("The office fax has a call from " + text + ".");
        if (state == fsFaxDone) results.push_back(param);
    };

    Tell("Ada faxes " + notes.filename().string() + " to 104.");
    ada.Dial(OfficeFax);
    ada.AwaitState(TCallState::csWaitingForFaxCommand);
    Check(sender.FaxSend(notes.string(), 1, -1));
    // An Extension remembers the states reported to it, so this returns at once if the office got
    // there while Ada was being waited for.
    office.AwaitState(TCallState::csWaitingForFaxCommand);
    Check(receiver.FaxReceive(received.string()));
    Await("both faxes to finish", [&] { return results.size() == 2; });
    Expect(results == std::vector{0, 0}, "both faxes to succeed");
    ada.Finish();
    office.Finish();

    const std::vector<int> changed = ChangedRows(notes, received);
    // At least one changed row shows that the heading arrived, and a last one below 100 shows that
    // nothing under it changed. A single differing pixel in row 250 would fail.
    Expect(!changed.empty() && changed.back() < HeaderHeight, "the heading to be all that differs");
    Tell("Below that heading, " + received.filename().string() + " is her page pixel for pixel.");
}

}  // namespace tour
