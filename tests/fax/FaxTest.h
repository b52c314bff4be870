#pragma once

#include <tests/fax/Sheets.h>
#include <tests/fax/Station.h>
#include <tests/support/Testing.h>

namespace marvix::test {

using enum TFaxState;
using enum TFaxClass;
using enum TMaxSpeedLimit;

/// Names the tests whose parameter says whether we send.
inline const auto Direction = [](const auto& test) { return test.param ? "Sending" : "Receiving"; };

/// A document to send, and a place for what arrives.
struct FaxFiles {
    /// One page for each letter: "f" is fine, "n" normal.
    const std::string& Document(std::string_view resolutions, int rows = 40) {
        sheets.clear();
        for (const char letter : resolutions) {
            sheets.push_back(MakeSheet(sheets.size() + 1, letter == 'f', rows));
        }
        WriteSheets(document, sheets);
        return document;
    }

    ScratchFolder folder;
    const std::string document = folder / "document.tif";
    const std::string received = folder / "received.TIFF";
    Sheets sheets;
};

class FaxTest : public testing::Test, protected FaxFiles {
    VirtualClock FClock;
};

}  // namespace marvix::test
