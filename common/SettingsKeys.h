#pragma once

#include "common/AppPaths.h"

#include <QString>

namespace platform {
class IniFile;
}

namespace common {

// The settings file in a program folder given with its trailing separator; an empty folder
// stands for the program folder itself.
QString settingsFilePath(const QString& folder = QString());

// Every key of the settings file with its section, its text form and the value it reads as
// when it is missing or unreadable. Each key's type decides how it is read and written.
namespace settings {

struct Key {
    const char* section;
    const char* name;
};

// A whole number in decimal.
struct NumberKey : Key {
    int fallback;
};

// A text, taken as it stands.
struct TextKey : Key {
    const char* fallback;
};

// A whole number kept as text: read as text, with the number written out as its default; the
// reader converts it and decides what an unconvertible text means.
struct LimitKey : Key {
    int fallback;
};

// A switch of the main window: "True" or "False"; only "True" in that letter case is on.
struct TrueFalseKey : Key {
    bool fallback;
};

// A switch of the tagger: "1" or "0"; any number but 0 is on, a text that is no number reads
// as the default.
struct SwitchKey : Key {
    bool fallback;
};

// The main window, read at its first showing and written at its close. A missing width or
// height is the client size the window takes first, read as an outer size.
inline constexpr NumberKey MainFormWidth{{"MainForm", "Width"}, 1051};
inline constexpr NumberKey MainFormHeight{{"MainForm", "Height"}, 725};
inline constexpr NumberKey MainFormLeft{{"MainForm", "Left"}, 10};
inline constexpr NumberKey MainFormTop{{"MainForm", "Top"}, 10};
// The text limits are only read; the settings dialog changes them for the run alone.
inline constexpr LimitKey TitleLimit{{"TextMax", "Title"}, 80};
inline constexpr LimitKey DescriptionLimit{{"TextMax", "Description"}, 200};
inline constexpr LimitKey KeywordsLimit{{"TextMax", "Keywords"}, 50};
// Read only when present, with the ribbon's layout in force as its default.
inline constexpr NumberKey RibbonLayout{{"Ribbon", "Layout"}, 0};
inline constexpr TrueFalseKey SpellAsYouType{{"SpellCheck", "SpellAsYouType"}, true};
inline constexpr TrueFalseKey SpellTitle{{"SpellCheck", "SpellTitle"}, true};
inline constexpr TrueFalseKey SpellDesc{{"SpellCheck", "SpellDesc"}, true};
inline constexpr TrueFalseKey SpellKeys{{"SpellCheck", "SpellKeys"}, true};
inline constexpr TrueFalseKey SpellSummary{{"SpellCheck", "SpellSummary"}, true};
inline constexpr TrueFalseKey SpellBatchTitle{{"SpellCheck", "SpellBatchTitle"}, true};
inline constexpr TrueFalseKey SpellBatchKeys{{"SpellCheck", "SpellBatchKeys"}, true};
inline constexpr NumberKey AnnotationFontSize{{"Annotation", "FontSize"}, 10};
inline constexpr TextKey AnnotationFontStyle{{"Annotation", "FontStyle"}, "Regular"};
// Red + 256 * green + 65536 * blue.
inline constexpr NumberKey AnnotationFontColor{{"Annotation", "FontColor"}, 0};
inline constexpr NumberKey AICounter{{"AISettings", "Counter"}, 0};
// "No" stands for no key; it is never written.
inline constexpr TextKey GeminiKey{{"AISettings", "GeminiKey"}, "No"};
inline constexpr NumberKey ActiveRecordID{{"ActiveRecord", "ID"}, 0};
inline constexpr TextKey DatabaseFileName{{"Database", "FileName"}, ""};

// The tagger, read at every showing and written at every close. A missing width or height
// is the window's designed client size.
inline constexpr NumberKey TaggerWidth{{"frmAITagger", "Width"}, 1049};
inline constexpr NumberKey TaggerHeight{{"frmAITagger", "Height"}, 855};
inline constexpr NumberKey TaggerLeft{{"frmAITagger", "Left"}, 10};
inline constexpr NumberKey TaggerTop{{"frmAITagger", "Top"}, 10};
inline constexpr NumberKey AgencyIndex{{"AISettings", "AgencyIndex"}, 0};
inline constexpr SwitchKey AgenticChecked{{"AISettings", "AgenticChecked"}, true};
inline constexpr NumberKey ModelIndex{{"AISettings", "ModelIndex"}, 0};
inline constexpr SwitchKey PeopleCheck{{"AISettings", "PeopleCheck"}, true};
inline constexpr SwitchKey CategoryCheck{{"AISettings", "CategoryCheck"}, true};
inline constexpr NumberKey KeysFrom{{"AISettings", "KeysFrom"}, 39};
inline constexpr NumberKey KeysTo{{"AISettings", "KeysTo"}, 42};
inline constexpr NumberKey ImageColumnWidth{{"AISettings", "ImageColumnWidth"}, 64};

// A key that is present with an empty value counts as present.
bool exists(const platform::IniFile& ini, const Key& key);

int read(const platform::IniFile& ini, const NumberKey& key);
// With a default of the moment in place of the key's own.
int read(const platform::IniFile& ini, const NumberKey& key, int fallback);
QString read(const platform::IniFile& ini, const TextKey& key);
QString read(const platform::IniFile& ini, const LimitKey& key);
bool read(const platform::IniFile& ini, const TrueFalseKey& key);
bool read(const platform::IniFile& ini, const SwitchKey& key);

// Each write changes one key and nothing else; a refused write raises "Unable to write to ".
void write(platform::IniFile& ini, const NumberKey& key, int value);
void write(platform::IniFile& ini, const TextKey& key, const QString& value);
void write(platform::IniFile& ini, const TrueFalseKey& key, bool value);
void write(platform::IniFile& ini, const SwitchKey& key, bool value);

} // namespace settings

} // namespace common
