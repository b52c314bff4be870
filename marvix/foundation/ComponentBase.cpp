/*
 * Calls one wide function; any result but ERROR_CALL_NOT_IMPLEMENTED means support.
 */
#include <marvix/foundation/ComponentBase.h>

namespace marvix {

bool gfProbeWideFunctions() {
    WideString name;
    return GetUserNameW(name) != ERROR_CALL_NOT_IMPLEMENTED;
}

}  // namespace marvix
