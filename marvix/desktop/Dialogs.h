#pragma once

// Modal dialogs. The components go on working while one is open.

#include <marvix/platform/tapi/FieldDialog.h>

namespace marvix {

void RunMessageBox(const AnsiString& text);

/// False, with the values unchanged, when the user cancels.
[[nodiscard]] bool RunFieldDialog(FieldDialog& fields);

}  // namespace marvix
