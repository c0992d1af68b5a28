#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace keyword_db {

// The ribbon's pictures, drawn in code. Each icon holds 16, 24, 32, 48 and 64 pixel images
// (32 for the large buttons, 16 for the simplified layout, the rest for high-density screens).
// Names: "create", "search", "ai-image", "ai-video", "database", "new", "open", "save-as",
// "settings", "maintenance", "backup", "group-admin", "exit", "info", "help".
// An unknown name gives a null icon.
QIcon ribbonIcon(const QString& name);

// Every name ribbonIcon() knows, in the order above.
QStringList ribbonIconNames();

} // namespace keyword_db
