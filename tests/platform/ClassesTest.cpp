/*
 * Checks the basic classes: component ownership and removal notices, raising of events, text
 * conversion and the memory stream. Gadget exposes the moments at which a component is notified,
 * so that a test can see whether the leaving one is still whole.
 */
#include <marvix/foundation/ComponentBase.h>
#include <marvix/platform/classes/Streams.h>

#include <tests/support/Testing.h>

namespace marvix::test {
namespace {

class Gadget : public TCMP_ComponentVCL {
public:
    using TCMP_ComponentVCL::TCMP_ComponentVCL;
    ~Gadget() override {
        // Must come first: the notices go out from here while the object is still a complete
        // Gadget. Left to a base destructor, they would arrive after whole had been cleared.
        BeforeDestruction();
        whole = false;
    }

    bool whole = true;
    std::function<void(Gadget&)> onRemove;

protected:
    void Notification(TComponent* component, TOperation operation) override {
        // The cast holds only as long as gadgets are linked with nothing but gadgets.
        if (operation == TOperation::opRemove) Raise(onRemove, *static_cast<Gadget*>(component));
    }
};

TEST(Component, OwnerPassesOnDesignModeAndDeletesWhatItOwns) {
    auto owner = std::make_unique<TComponent>();
    auto* const early = new Gadget(owner.get());
    EXPECT_FALSE(early->cfGetDM());
    owner->SetDesigning(true);
    auto* const late = new Gadget(owner.get());
    EXPECT_TRUE(early->cfGetDM() && late->cfGetDM());

    // The owner has to forget a component that is deleted early, or its own end would delete it
    // again.
    delete early;
    const auto life = late->WatchLifetime();
    owner.reset();
    EXPECT_TRUE(life.expired());
}

TEST(Component, LinkedOneHearsOfTheEndWhileTheOtherIsWhole) {
    int notices = 0;
    Gadget watcher;
    watcher.onRemove = [&](Gadget& leaving) {
        ++notices;
        EXPECT_TRUE(leaving.whole && leaving.IsDestroying());
    };
    {
        Gadget watched;
        watched.FreeNotification(&watcher);
        // Registering twice must still give one notice.
        watched.FreeNotification(&watcher);
    }
    EXPECT_EQ(notices, 1);
}

TEST(Component, VersionIgnoresWrites) {
    Gadget gadget;
    gadget.Version = "9";
    EXPECT_EQ(gadget.Version, "3.6 (Build 75)");
    EXPECT_EQ(gadget.ClassName(), "Gadget");
    EXPECT_TRUE(gadget.cfIsUni());
}

TEST(Events, HandlerMayClearItself) {
    std::string seen;
    std::function<void()> event = [&, text = std::string(100, 'x')] {
        // Clearing the event would destroy the running closure together with text, so Raise has to
        // keep it alive until it returns. The second Raise meets an empty event and does nothing.
        event = nullptr;
        seen = text;
    };
    Raise(event);
    Raise(event);
    EXPECT_EQ(seen.size(), 100U);
}

TEST(WideString, AnyBytesSurviveTheRoundTrip) {
    EXPECT_EQ(WideString("aЖ€😀"), u"aЖ€\U0001F600");
    // Most of these are not valid UTF-8, yet they must come back byte for byte. A lone surrogate
    // that did not come from such bytes becomes U+FFFD instead.
    for (const std::string bytes : {"aЖ€😀", "\xE9t\xE9", "\xC0\x80", "\xED\xA0\x80", "\xF0\x9F"}) {
        EXPECT_EQ(WideString(bytes).ToAnsi(), bytes);
    }
    EXPECT_EQ(WideString(1, u'\xD800').ToAnsi(), "\uFFFD");
}

TEST(MemoryStream, GrowsSeeksAndNeverWritesABorrowedBlock) {
    const std::string block = "abcdef";
    TMemoryStream stream;
    stream.SetPointer(AsBytes(block));
    // Seven back from the end of six bytes lies before the start, so the seek is refused.
    EXPECT_EQ(stream.Seek(-7, TSeekOrigin::soEnd), -1);
    stream.Position = 4;
    // Three bytes at position 4 make the stream 7 long, one more than the block, which must itself
    // stay unchanged.
    ASSERT_TRUE(stream.WriteAll(AsBytes("XYZ")));
    EXPECT_EQ(AsText(stream.Memory()), "abcdXYZ");
    EXPECT_EQ(block, "abcdef");

    Byte buffer[4];
    stream.Position = 5;
    EXPECT_EQ(stream.Read(buffer, 4), 2);
    // A position past the end is allowed; reading there gives 0 bytes and does not make the stream
    // grow.
    stream.Position = 100;
    EXPECT_EQ(stream.Read(buffer, 4), 0);
    EXPECT_EQ(stream.Size, 7);
}

}  // namespace
}  // namespace marvix::test
