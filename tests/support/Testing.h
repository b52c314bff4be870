#pragma once

// What every test includes.

#include <marvix/platform/base/Property.h>
#include <marvix/platform/loop/Application.h>

#include <tests/support/Files.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marvix {

template <class T>
void PrintTo(const ReadOnly<T>& property, std::ostream* stream) {
    *stream << testing::PrintToString(property.Get());
}

template <class T>
void PrintTo(const Property<T>& property, std::ostream* stream) {
    *stream << testing::PrintToString(property.Get());
}

namespace test {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

/// Collects the texts of message boxes. Without one, a message box fails the test.
struct MessageBoxes {
    std::vector<AnsiString> texts;
    ScopedValue<decltype(Application.OnMessageBox)> hook{
        Application.OnMessageBox, [this](const AnsiString& text) { texts.push_back(text); }};
};

/// The usual fixture: the virtual clock and an empty folder.
class VirtualTime : public testing::Test {
protected:
    VirtualClock clock;
    ScratchFolder folder;
};

}  // namespace test
}  // namespace marvix
