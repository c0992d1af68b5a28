#pragma once

#include <QString>
#include <exception>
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

// A statement that a later command stopped before it ended. Nothing of it is shown, and no
// error box is due: the user asked for something else.
class Interrupted : public Error {
public:
    Interrupted();
};

// Whether the error is an Interrupted.
bool isInterrupted(const std::exception_ptr& error);

// The text an exception shows in the default error box.
QString errorText(const std::exception& e);

} // namespace platform
