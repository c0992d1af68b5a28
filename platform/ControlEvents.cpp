/*
 * Passes a control's key and focus events to handlers registered with onKeyPress, onKeyDown,
 * onKeyUp and onExit. Each control gets one hidden child hook object, found again by its object
 * name. The hook installs itself as the control's event filter, holds the handler lists and is
 * destroyed with the control. Key-down handlers run first and may consume the key. Key-press
 * handlers then see each typed character. Discarded characters are removed in one of two ways: the
 * key is swallowed and the surviving text is inserted, or an input method's commit string is
 * rewritten.
 */
#include "platform/ControlEvents.h"

#include "platform/Errors.h"

#include <QEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <vector>

namespace platform {

namespace {

// One per control, owned by it, holding every handler hooked to it.
class ControlHook : public QObject {
public:
    explicit ControlHook(QWidget* control) : QObject(control), m_control(control) {
        setObjectName(QStringLiteral("qm_control_hook"));
        control->installEventFilter(this);
    }

    // Only direct children are searched, so a hook belonging to a nested widget is never reused.
    // The first registration creates the hook, and later registrations append to its lists.
    static ControlHook* of(QWidget* control) {
        if (auto* hook = control->findChild<ControlHook*>(QStringLiteral("qm_control_hook"),
                                                          Qt::FindDirectChildrenOnly))
            return hook;
        return new ControlHook(control);
    }

    std::vector<KeyPressHandler> keyPress;
    std::vector<KeyHandler> keyDown;
    std::vector<KeyHandler> keyUp;
    std::vector<std::function<void()>> exit;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The hook handles only its own control. Events for any other object pass through
        // untouched.
        if (watched != m_control)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            return onKeyPressEvent(static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Key-up handlers receive a copy of the key code, so changing it has no effect. The
            // release is never consumed.
            if (!key->isAutoRepeat() && !keyUp.empty()) {
                int code = key->key();
                for (const KeyHandler& handler : keyUp)
                    runGuarded([&] { handler(code, key->modifiers()); });
            }
            return false;
        }
        case QEvent::InputMethod:
            filterCommit(static_cast<QInputMethodEvent*>(event));
            return false;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Losing focus because the window was deactivated or a popup opened does not count as
            // leaving the control.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                for (const auto& handler : exit)
                    runGuarded(handler);
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    // The characters of `typed` that the key-press handlers let through.
    QString filtered(const QString& typed) const {
        // Each character passes through the handlers in order. Once a handler nulls it, the
        // remaining handlers are skipped and the character is dropped. Because kept receives c
        // rather than key, a handler that swaps in a different non-null character still lets the
        // original through. For example, "ab" with a handler that nulls 'b' gives "a".
        QString kept;
        for (QChar c : typed) {
            QChar key = c;
            for (const KeyPressHandler& handler : keyPress) {
                runGuarded([&] { handler(key); });
                if (key.isNull())
                    break;
            }
            if (!key.isNull())
                kept += c;
        }
        return kept;
    }

    bool onKeyPressEvent(QKeyEvent* event) {
        if (!keyDown.empty()) {
            int code = event->key();
            for (const KeyHandler& handler : keyDown) {
                runGuarded([&] { handler(code, event->modifiers()); });
                // A handler that sets the code to 0 consumes the key. Later key-down handlers and
                // the key-press filtering are skipped, and the control never sees the key.
                if (code == 0)
                    return true;
            }
        }
        if (keyPress.empty() || movesFocus(event))
            return false;
        // Enter is presented as '\r' whatever text the event itself carries.
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const QString typed = enter ? QStringLiteral("\r") : event->text();
        if (typed.isEmpty())
            return false;
        const QString kept = filtered(typed);
        // If no character was discarded, the event goes on to the control unchanged.
        if (kept == typed)
            return false;
        // Part of a composed key survived: it goes in as if typed, the rest is dropped.
        if (!kept.isEmpty())
            insertTyped(kept);
        // Returning true stops the original event, so the control never inserts the full text.
        return true;
    }

    // Tab and Shift+Tab go to the next or previous control rather than into the text, so
    // they are never typed characters.
    static bool movesFocus(const QKeyEvent* event) {
        return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }

    void filterCommit(QInputMethodEvent* event) {
        // Text committed by an input method is filtered the same way. The event is edited in place
        // rather than stopped, and its replacement range is kept.
        if (keyPress.empty() || event->commitString().isEmpty())
            return;
        const QString kept = filtered(event->commitString());
        if (kept != event->commitString())
            event->setCommitString(kept, event->replacementStart(), event->replacementLength());
    }

    void insertTyped(const QString& text) {
        // Only these three editor types receive the surviving text. On any other control it is
        // dropped along with the rest.
        if (auto* line = qobject_cast<QLineEdit*>(m_control))
            line->insert(text);
        else if (auto* rich = qobject_cast<QTextEdit*>(m_control))
            rich->insertPlainText(text);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(m_control))
            plain->insertPlainText(text);
    }

    QWidget* m_control;
};

} // namespace

// Handlers for the same event run in the order they were registered.
void onKeyPress(QWidget* control, KeyPressHandler handler) {
    ControlHook::of(control)->keyPress.push_back(std::move(handler));
}

void onKeyDown(QWidget* control, KeyHandler handler) {
    ControlHook::of(control)->keyDown.push_back(std::move(handler));
}

void onKeyUp(QWidget* control, KeyHandler handler) {
    ControlHook::of(control)->keyUp.push_back(std::move(handler));
}

void onExit(QWidget* control, std::function<void()> handler) {
    ControlHook::of(control)->exit.push_back(std::move(handler));
}

} // namespace platform
