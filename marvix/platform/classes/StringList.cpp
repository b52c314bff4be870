#include <marvix/platform/classes/StringList.h>

#include <algorithm>

namespace marvix {

void TStringList::Add(AnsiString text) {
    FStrings.push_back(std::move(text));
    Changed();
}

void TStringList::Clear() {
    FStrings.clear();
    Changed();
}

void TStringList::SetValue(const AnsiString& name, const AnsiString& value) {
    const WideString start = WideUpperCase(name + "=");
    const auto entry = std::ranges::find_if(
        FStrings, [&](const AnsiString& text) { return WideUpperCase(text).starts_with(start); });
    if (entry == FStrings.end()) {
        if (value.empty()) return;
        FStrings.push_back(name + "=" + value);
    } else if (value.empty()) {
        FStrings.erase(entry);
    } else {
        *entry = name + "=" + value;
    }
    Changed();
}

void TStringList::EndUpdate() {
    --FUpdates;
    Changed();
}

void TStringList::Changed() {
    if (FUpdates == 0) Raise(OnChange, this);
}

}  // namespace marvix
