#pragma once

#include <QString>

namespace common {

// The files the program keeps in its own folder, by name.
inline constexpr char SettingsFileName[] = "SpellIni.ini"; // both windows' settings
inline constexpr char HelpFileName[] = "Help.chm";
inline constexpr char SpellWordsFileName[] = "en_US.dic";
inline constexpr char SpellAffixFileName[] = "en_US.aff";
inline constexpr char UserDictionaryFileName[] = "User.dic";
inline constexpr char GettyCorrectionsFileName[] = "GettyDict.txt";
inline constexpr char GettyBlacklistFileName[] = "GettyBlackList.txt";
// The word lists as they were before the last merge.
inline constexpr char GettyCorrectionsBackupFileName[] = "GettyDict.bak";
inline constexpr char GettyBlacklistBackupFileName[] = "GettyBlackList.bak";
// Held open in place of the database while its file is replaced.
inline constexpr char ReopenPlaceholderFileName[] = "TempReopenDB.db";
// The database when the settings name none, in the database folder.
inline constexpr char DefaultDatabaseFileName[] = "KeywordsDB.db";
// The picture that goes to the AI service, in the scratch folder.
inline constexpr char UploadImageFileName[] = "AI_Input_Upload.jpg";

// The folder of the executable, with a trailing separator. Every file the program keeps
// beside itself (settings, dictionaries, help, the default database folder) hangs off it.
QString programFolder();

// Tests run each case in a throw-away folder; an empty path returns to the executable's folder.
void setProgramFolderOverride(const QString& folder);

// A folder of this process's own in the system's temporary folder, for scratch files (the
// upload picture) that another copy of the program must never see or remove. Made at the
// first call, again when the system's temporary folder changed or the folder went away;
// removed with everything in it by removeScratchFolder() and, at the latest, when the process
// ends normally. When it cannot be made, the path still names a folder there that does not
// exist, so that writing into it fails and says so. Native separators, no trailing one.
QString scratchFolder();
void removeScratchFolder();

// Joins a stored path written with either separator onto a base folder, using the native one.
QString joinStoredPath(const QString& base, const QString& stored);

// A stored path counts as absolute when it holds a drive colon or starts at the root.
bool isAbsoluteStoredPath(const QString& stored);

// The file name of a path written with either separator.
QString fileNameOf(const QString& path);

} // namespace common
