/*
 * Runs a handler, catching whatever escapes it and showing its text in the default error box.
 */
#include "platform/core/HandlerGuard.h"

#include "platform/core/Dialogs.h"
#include "platform/core/Error.h"

namespace platform {

bool runGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        showError(errorText(e));
    } catch (...) {
        // A thrown non-exception carries no text of its own.
        showError(QStringLiteral("Unknown error"));
    }
    return false;
}

} // namespace platform
