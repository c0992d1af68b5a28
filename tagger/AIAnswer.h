#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QComboBox;

namespace tagger {

// The tagger's reading of an AI answer: the JSON object cut out of the reply text, looked up
// under tolerant member names, and category texts matched against the category boxes.

enum class JsonKind { Null, Boolean, Number, String, Object, Array };

// One member of the reply object, in the order the reply gave it. Duplicate names are kept.
struct JsonMember {
    QString name;
    JsonKind kind = JsonKind::Null;
    // The value text: a string's characters (escapes resolved), a number's text as written,
    // "true"/"false", "null"; empty for an object or an array.
    QString text;
    // For an array: the value texts of its items, in order.
    QStringList items;
};

struct JsonReplyObject {
    std::vector<JsonMember> members;
};

// The text from the first "{" to the last "}", both included; empty when there is no such pair.
QString ExtractJsonObjectText(const QString& text);

// Parses text that must form exactly one JSON object (nothing but blanks around it). Never
// throws; returns false, leaving obj empty, when the text is not such an object.
bool parseJsonReplyObject(const QString& text, JsonReplyObject& obj);

// The value text of the first member that matches key or altKey (case, underscores and blanks
// ignored), with the Adobe and Shutterstock fallbacks; empty when none matches.
QString FindJsonValue(const JsonReplyObject& obj, const QString& key, const QString& altKey);

// The keyword list of a reply: the item texts of the first member named exactly "keywords",
// joined with ", ", when that member is an array; empty otherwise.
QString jsonKeywordsText(const JsonReplyObject& obj);

// True for a category value that names no category: empty, blank, or the JSON null's text.
bool isNoCategoryText(const QString& text);

// What a reply lacks of the parts the tagger fills, in the order it fills them ("no title",
// "keywords not a list", "no Adobe category", ...): a part that is not there, or whose value
// has no text. The categories count only when the prompt asked for them. Empty when nothing
// is missing.
QStringList missingAnswerParts(const JsonReplyObject& obj, bool categoriesAsked);

// The index of the first item that contains text (trimmed, lower-cased by the user's
// locale), "sings" and "signs" standing for each other as whole words when the text as given
// is in no item; -1 when no item does, and for a text that names no category.
int categoryItemIndex(const QStringList& items, const QString& text);

// Selects the item categoryItemIndex gives in combo; appends text as a new item and selects
// it when there is none. A value that names no category selects nothing and appends nothing.
void SelectCategoryItem(QComboBox* combo, const QString& text);

} // namespace tagger
