#pragma once

#include <QString>
#include <QStringList>

namespace tagger {

// Everything one prompt is built from. The builders use every value as given, except the
// concept note, which they trim.
struct PromptInput {
    int from = 39;
    int to = 42;
    QString concept;
    QString include;        // as typed: a text of blanks still counts
    QString exclude;        // as typed
    bool categories = true; // Standard prompt only
    bool people = true;
    bool deepVision = true;
    int titleMax = 80;
    int descriptionMax = 200;
    // The allowed category names of the Standard prompt.
    QStringList adobeCategories;
    QStringList shutterCategories1;
    QStringList shutterCategories2;
    // The Getty word lists as read from disk (see readGettyDictionaryText and
    // readGettyBlacklistCommaText).
    QString dictionaryText;
    QString blacklistCommaText;
};

// The prompts. Lines end with CR LF, the last one too.
QString buildStandardPrompt(const PromptInput& input);
QString buildGettyPrompt(const PromptInput& input);

// Blanks and control characters (codes up to 32) removed at both ends.
QString trimControls(const QString& text);

// The items separated by bare commas; an item holding a blank, a control character, a comma
// or a double quote stands in double quotes with its own quotes doubled. A list of one empty
// item gives two double quotes, an empty list an empty text.
QString commaText(const QStringList& items);

// The Getty word lists of a program folder (with its trailing separator). A missing file gives
// an empty text; a file that exists but cannot be read raises platform::Error. Encoding: a
// byte-order mark decides, else UTF-8, else Windows-1252.
// The corrections list: every line of "GettyDict.txt", each followed by CR LF.
QString readGettyDictionaryText(const QString& programFolder);
// The forbidden-words list "GettyBlackList.txt": its lines, untrimmed, as one comma text.
QString readGettyBlacklistCommaText(const QString& programFolder);

} // namespace tagger
