#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

namespace platform {

// An error raised by a command and not caught there. It ends the command and reaches the
// application's default error box with its own text; the window stays usable.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The text an exception shows in the default error box.
QString errorText(const std::exception& e);

// Runs an event handler the way the event loop would: an escaping error is shown in the
// default error box instead of tearing the program down. Returns false when one escaped.
bool runGuarded(const std::function<void()>& handler);

} // namespace platform
