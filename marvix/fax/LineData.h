#pragma once

// A page's T.4 data between a modem and a TIFF strip. Nothing here decodes a line: it is enough
// to find the EOL (eleven zeros or more, then a one) that precedes each.

#include <marvix/fax/Shielding.h>
#include <marvix/fax/Terms.h>

#include <optional>

namespace marvix::UnitQXFax {

/// Collects a page from the blocks that the modem delivers.
class PageReader {
public:
    explicit PageReader(TFaxClass faxClass) : FClass(faxClass) {}

    /// When the page ends in this block: the modem's text that follows it.
    std::optional<Bytes> Take(ByteView block);

    /// The bytes taken so far, without the preamble of ones.
    [[nodiscard]] int ByteTotal() const { return FByteTotal; }

    /// The page with the first bit of each byte in the highest place, as in a TIFF.
    [[nodiscard]] Bytes Data() const;

private:
    TFaxClass FClass;
    Unshielder FPage;
    int FByteTotal = 0;
};

struct Strip {
    Bytes data;
    int lines = 0;
};

/// The whole lines of a received page: without what precedes the first EOL, without the
/// end-of-page sequence, and without the noise of the falling carrier.
[[nodiscard]] Strip ScanLines(ByteView page, bool twoDimensional);

/// A one-page TIFF file around the strip.
[[nodiscard]] Bytes WrapInTiff(const Strip& strip, const Terms& terms);

/// What is written to the modem for a strip, up to but without the mark that ends the data.
[[nodiscard]] Bytes PageForModem(ByteView strip, const Terms& terms, TFaxClass faxClass);

}  // namespace marvix::UnitQXFax
