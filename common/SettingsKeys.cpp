/*
 * Reads and writes each settings key through the ini file, with each key type choosing the ini
 * call that suits its stored form. A key's section and name are plain char strings, turned into
 * QString on every call.
 */
#include "common/SettingsKeys.h"

#include "common/AppPaths.h"
#include "platform/files/IniFile.h"

namespace common {

QString settingsFilePath(const QString& folder) {
    // The file name is joined straight onto the folder with no separator added, so a folder such
    // as "C:\Prog\" gives "C:\Prog\" followed by the file name.
    return (folder.isEmpty() ? programFolder() : folder) + QLatin1String(SettingsFileName);
}

namespace settings {

namespace {
QString sectionOf(const Key& key) {
    return QLatin1String(key.section);
}

QString nameOf(const Key& key) {
    return QLatin1String(key.name);
}

// Reading and writing share these two strings, so the text a write stores is exactly the text the
// reader compares against.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
} // namespace

bool exists(const platform::IniFile& ini, const Key& key) {
    return ini.ValueExists(sectionOf(key), nameOf(key));
}

int read(const platform::IniFile& ini, const NumberKey& key) {
    // Passes the key's own default to the three-argument overload.
    return read(ini, key, key.fallback);
}

int read(const platform::IniFile& ini, const NumberKey& key, int fallback) {
    return ini.ReadInteger(sectionOf(key), nameOf(key), fallback);
}

QString read(const platform::IniFile& ini, const TextKey& key) {
    // The default is kept in the key as UTF-8 bytes and converted on every read.
    return ini.ReadString(sectionOf(key), nameOf(key), QString::fromUtf8(key.fallback));
}

QString read(const platform::IniFile& ini, const LimitKey& key) {
    // The number default goes in as decimal text, so a missing TitleLimit reads as "80", the same
    // text the caller would convert from a stored value.
    return ini.ReadString(sectionOf(key), nameOf(key), QString::number(key.fallback));
}

bool read(const platform::IniFile& ini, const TrueFalseKey& key) {
    // The default is passed as "True" or "False", so a missing key compares to kTrue just as its
    // default says, while a stored "true" or "1" reads as off.
    return ini.ReadString(sectionOf(key), nameOf(key), key.fallback ? kTrue : kFalse) == kTrue;
}

bool read(const platform::IniFile& ini, const SwitchKey& key) {
    return ini.ReadBool(sectionOf(key), nameOf(key), key.fallback);
}

void write(platform::IniFile& ini, const NumberKey& key, int value) {
    ini.WriteInteger(sectionOf(key), nameOf(key), value);
}

void write(platform::IniFile& ini, const TextKey& key, const QString& value) {
    ini.WriteString(sectionOf(key), nameOf(key), value);
}

void write(platform::IniFile& ini, const TrueFalseKey& key, bool value) {
    ini.WriteString(sectionOf(key), nameOf(key), value ? kTrue : kFalse);
}

void write(platform::IniFile& ini, const SwitchKey& key, bool value) {
    ini.WriteBool(sectionOf(key), nameOf(key), value);
}

} // namespace settings

} // namespace common
