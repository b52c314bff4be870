#pragma once

// The dialogs of the telephony layer, for a modem's configuration and for the location, are each a
// few named fields. Whoever has a screen shows them.

#include <marvix/platform/base/Strings.h>
#include <marvix/platform/loop/Windows.h>

#include <functional>
#include <vector>

namespace marvix {

struct DialogField {
    AnsiString name;
    AnsiString value;
    std::vector<AnsiString> choices;  ///< what the value may be; empty for free text
};

struct FieldDialog {
    HWND parent = 0;
    AnsiString title;
    AnsiString note;  ///< a line to show above the fields; may be empty
    std::vector<DialogField> fields;
};

/// Lets the user edit the values, and answers false when the dialog was cancelled. It may pump.
using FieldDialogHook = std::function<bool(FieldDialog& dialog)>;

/// Returns the previous hook. Without one, every dialog is accepted unchanged.
FieldDialogHook SetFieldDialogHook(FieldDialogHook hook);

[[nodiscard]] bool ShowFieldDialog(FieldDialog& dialog);

}  // namespace marvix
