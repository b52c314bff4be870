#pragma once

// The tour's chapters, and what they tell the story with.

#include <marvix/phone/UnitQXPhone.h>

#include "../CommandLine.h"

#include <filesystem>
#include <set>

namespace tour {

using namespace marvix;
using Path = std::filesystem::path;

enum Line { Ada, Reception, Grace, OfficeFax };

/// Returns the file of the message that was left.
Path CallTheOffice(const Path& folder);
void SendAFax(const Path& folder);
void SendTheMessageOn(const Path& message, const Path& folder);

void Chapter(const std::string& title);

/// Prints a line, with the time on the story's clock.
void Tell(const std::string& text);

/// Ends the tour unless `what` is so.
void Expect(bool so, const std::string& what);

/// Lets time pass until `what` has happened, and ends the tour if it does not.
void Await(const std::string& what, const std::function<bool()>& happened);

/// A phone on one of the exchange's lines that answers at the first ring.
class Extension : public QXPhone {
public:
    Extension(Line line, TMediaMode mode);

    void Dial(Line line);

    /// Returns once the state has been reported since it was last awaited.
    void AwaitState(TCallState state);

    /// Returns when the line is free again.
    void Finish();

private:
    std::set<TCallState> FReported;
};

}  // namespace tour
