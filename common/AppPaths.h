#pragma once

#include <QString>

namespace common {

// The folder of the executable, with a trailing separator. Every file the program keeps
// beside itself (settings, dictionaries, help, the default database folder) hangs off it.
QString programFolder();

// Tests run each case in a throw-away folder; an empty path returns to the executable's folder.
void setProgramFolderOverride(const QString& folder);

// Joins a stored path written with either separator onto a base folder, using the native one.
QString joinStoredPath(const QString& base, const QString& stored);

// A stored path counts as absolute when it holds a drive colon or starts at the root.
bool isAbsoluteStoredPath(const QString& stored);

// The file name of a path written with either separator.
QString fileNameOf(const QString& path);

} // namespace common
