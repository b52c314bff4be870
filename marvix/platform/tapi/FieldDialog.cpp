#include <marvix/platform/tapi/FieldDialog.h>

#include <utility>

namespace marvix {
namespace {

FieldDialogHook& Hook() {
    static FieldDialogHook hook;
    return hook;
}

}  // namespace

FieldDialogHook SetFieldDialogHook(FieldDialogHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

bool ShowFieldDialog(FieldDialog& dialog) {
    const FieldDialogHook hook = Hook();
    return !hook || hook(dialog);
}

}  // namespace marvix
