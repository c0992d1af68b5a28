/*
 * Attaches one hook object to a control and turns that control's key, input-method and focus
 * events into signals. Handlers can change what the control receives: a keyDown handler that
 * zeroes the code swallows the key. A keyPress handler that nulls a character drops it, and the
 * remaining characters are inserted as if typed.
 */
#include "platform/widgets/ControlEvents.h"

#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace platform {

namespace {

// of() finds an existing hook among the control's direct children by this name, so it returns the
// same hook every time.
const QString HookName = QStringLiteral("qm_control_hook");

// Tab and Shift+Tab go to the next or previous control rather than into the text, so they are
// never typed characters.
bool movesFocus(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

// The control is the parent, so the hook is destroyed together with it.
ControlEvents::ControlEvents(QWidget* control) : QObject(control), m_control(control) {
    setObjectName(HookName);
    control->installEventFilter(this);
}

ControlEvents* ControlEvents::of(QWidget* control) {
    if (auto* hook = control->findChild<ControlEvents*>(HookName, Qt::FindDirectChildrenOnly))
        return hook;
    return new ControlEvents(control);
}

bool ControlEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return onKeyPressEvent(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat releases are skipped, so each physical release gives one keyUp.
        if (!key->isAutoRepeat()) {
            int code = key->key();
            emit keyUp(code, key->modifiers());
        }
        return false;
    }
    case QEvent::InputMethod:
        filterCommit(static_cast<QInputMethodEvent*>(event));
        return false;
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus to another window or to a popup does not count as leaving the control.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit exited();
        return false;
    }
    default:
        return false;
    }
}

bool ControlEvents::hasKeyPress() const {
    static const QMetaMethod signal = QMetaMethod::fromSignal(&ControlEvents::keyPress);
    return isSignalConnected(signal);
}

bool ControlEvents::hasKeyDown() const {
    static const QMetaMethod signal = QMetaMethod::fromSignal(&ControlEvents::keyDown);
    return isSignalConnected(signal);
}

// The characters of `typed` that the key-press handlers let through.
QString ControlEvents::filtered(const QString& typed) {
    QString kept;
    for (QChar c : typed) {
        // A handler that sets key to null drops this character; any other change to key is
        // ignored.
        QChar key = c;
        emit keyPress(key);
        if (!key.isNull())
            kept += c;
    }
    return kept;
}

bool ControlEvents::onKeyPressEvent(QKeyEvent* event) {
    if (hasKeyDown()) {
        int code = event->key();
        emit keyDown(code, event->modifiers());
        // Only a zero code has an effect; returning true keeps the key from the control.
        if (code == 0)
            return true;
    }
    // Without keyPress handlers, or for Tab, the control handles the key itself.
    if (!hasKeyPress() || movesFocus(event))
        return false;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = enter ? QStringLiteral("\r") : event->text();
    if (typed.isEmpty())
        return false;
    const QString kept = filtered(typed);
    // When nothing was dropped, the key reaches the control unchanged.
    if (kept == typed)
        return false;
    // Part of a composed key survived: it goes in as if typed, the rest is dropped.
    if (!kept.isEmpty())
        insertTyped(kept);
    // For example, if a handler drops 'a' from "ab", "b" is inserted and the original event is
    // consumed.
    return true;
}

void ControlEvents::filterCommit(QInputMethodEvent* event) {
    if (!hasKeyPress() || event->commitString().isEmpty())
        return;
    const QString kept = filtered(event->commitString());
    // The replacement range is kept, so the composition replaces the same text with the filtered
    // string.
    if (kept != event->commitString())
        event->setCommitString(kept, event->replacementStart(), event->replacementLength());
}

void ControlEvents::insertTyped(const QString& text) {
    // Other widget types get no inserted text.
    if (auto* line = qobject_cast<QLineEdit*>(m_control))
        line->insert(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(m_control))
        rich->insertPlainText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_control))
        plain->insertPlainText(text);
}

} // namespace platform
