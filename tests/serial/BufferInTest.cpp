/*
 * Checks how the receive buffer keeps the newest bytes within its Size, finds single-byte and
 * two-byte text in them, and cuts slices out. Each test fills its own buffer through AppendData
 * and then compares the content, Used or a returned code. In the first test each step builds on
 * the bytes that the earlier ones left.
 */
#include <marvix/serial/BufferIn.h>

#include <tests/support/Testing.h>

namespace marvix::test {
namespace {

using namespace std::string_view_literals;

void Add(TBufferIn& buffer, std::string_view text) {
    buffer.AppendData(text.data(), static_cast<int>(text.size()));
}

TEST(BufferIn, KeepsTheNewestBytes) {
    TBufferIn buffer;
    EXPECT_EQ(buffer.Size, 4000);
    buffer.Size = 10;
    Add(buffer, "ABCDEFGH");
    Add(buffer, "IJKL");
    // Eight and four bytes exceed the limit of 10 by two, so A and B drop off the front.
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.Data.Get()), "CDEFGHIJKL");
    // The source is the buffer's own "DEF", which must survive the shift that makes room for it.
    buffer.AppendData(buffer.Data + 1, 3);
    EXPECT_EQ(AsText(buffer.Content()), "FGHIJKLDEF");
    Add(buffer, "0123456789abcde");
    EXPECT_EQ(AsText(buffer.Content()), "56789abcde");

    buffer.AppendData("x", -1);
    buffer.Size = -1;
    buffer.Size = 10;
    EXPECT_EQ(buffer.Used, 10);
    // Setting the size it already has keeps the bytes, but a different size empties the buffer.
    buffer.Size = 11;
    EXPECT_EQ(buffer.Used, 0);
    buffer.Size = 0;
    Add(buffer, "x");
    EXPECT_EQ(buffer.Used, 0);
}

TEST(BufferIn, FindsText) {
    TBufferIn buffer;
    Add(buffer, "AT OK o\0k\0"sv);
    EXPECT_EQ(buffer.FindString(0, "ok", false), 3);
    EXPECT_EQ(buffer.FindString(0, "ok", true), -1);
    EXPECT_EQ(buffer.FindString(3, "OK", true), 3);
    EXPECT_EQ(buffer.FindString(4, "OK", true), -1);
    EXPECT_EQ(buffer.FindString(0, "", true), -1);
    EXPECT_EQ(buffer.FindString(-1, "AT", true), -1);
    EXPECT_EQ(buffer.FindString(INT_MAX, "AT", true), -1);
    EXPECT_EQ(buffer.FindUNICODEString(0, "Ok", false), 6);
    EXPECT_EQ(buffer.FindUNICODEString(0, "OK", false), -1);
}

TEST(BufferIn, RemovesOnlySlicesThatItHolds) {
    TBufferIn buffer;
    Add(buffer, "ABCDE");
    for (const auto& [from, to] : {std::pair{3, 2}, {0, 5}, {-1, 2}}) {
        EXPECT_EQ(buffer.RemoveSlice(from, to), -10);
    }
    EXPECT_EQ(buffer.RemoveSlice(1, 2), 0);
    EXPECT_EQ(AsText(buffer.Content()), "ADE");
}

}  // namespace
}  // namespace marvix::test
