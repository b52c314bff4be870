#pragma once

#include <marvix/platform/classes/Object.h>

#include <vector>

namespace marvix {

class TStringList : public TPersistent {
public:
    [[nodiscard]] const std::vector<AnsiString>& Strings() const { return FStrings; }

    void Add(AnsiString text);
    void Clear();

    /// Sets the entry "name=value", in place of one whose name differs at most in case.
    /// An empty value removes the entry.
    void SetValue(const AnsiString& name, const AnsiString& value);

    /// The changes between these two raise OnChange once, at the end.
    void BeginUpdate() { ++FUpdates; }
    void EndUpdate();

    TNotifyEvent OnChange;

private:
    void Changed();

    std::vector<AnsiString> FStrings;
    int FUpdates = 0;
};

using TStrings = TStringList;

}  // namespace marvix
