#pragma once

#include <QAction>
#include <QMenu>

// The first action of a menu with exactly this text, or null.
inline QAction* menuAction(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}
