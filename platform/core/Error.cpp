/*
 * Builds command errors, tells an interruption apart from other errors, and chooses the text each
 * error shows.
 */
#include "platform/core/Error.h"

namespace platform {

Error::Error(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

Interrupted::Interrupted() : Error(QStringLiteral("The statement was interrupted")) {}

bool isInterrupted(const std::exception_ptr& error) {
    if (!error)
        return false;
    try {
        // Rethrowing is how an exception_ptr's type is tested; every other error falls through to
        // false.
        std::rethrow_exception(error);
    } catch (const Interrupted&) {
        return true;
    } catch (...) {
    }
    return false;
}

QString errorText(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Error*>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace platform
