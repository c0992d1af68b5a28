/*
 * Turns an AI answer written as JSON into a flat list of the top-level object's members, then
 * checks and maps what it holds. parseJsonReplyObject first rewrites the text with prepareJson so
 * nlohmann's SAX parser accepts valid numbers and lone surrogate escapes, and ReplySax records
 * each member's kind and text, with array items one level down. FindJsonValue looks members up by
 * loosely matched names, missingAnswerParts lists what an answer lacks, and categoryItemIndex with
 * SelectCategoryItem match a category text to a combo box's items.
 */
#include "tagger/AIAnswer.h"
#include "common/TextMarks.h"

#include <QComboBox>
#include <QLocale>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace tagger {

// From the first '{' to the last '}', so text around the object is dropped; e.g. Here: {"a":1} ok
// gives {"a":1}. Empty when either is absent or '}' comes first.
QString ExtractJsonObjectText(const QString& text) {
    const int first = text.indexOf(QLatin1Char('{'));
    const int last = text.lastIndexOf(QLatin1Char('}'));
    if (first < 0 || first >= last)
        return QString();
    return text.mid(first, last - first + 1);
}

namespace {

// Characters that may make up a number run; a run that is no number, such as the lone e of true,
// is copied as it stands.
bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether a run of characters is one JSON number exactly: -?(0|[1-9][0-9]*)(.[0-9]+)?
// ([eE][+-]?[0-9]+)?
bool isJsonNumber(const char* p, const char* end) {
    // Traced: -0.5e+3 passes; 01 fails because text is left after the 0; 1. fails for lack of a
    // fraction digit.
    if (p < end && *p == '-')
        ++p;
    if (p < end && *p == '0') {
        ++p;
    } else if (p < end && isDigit(*p)) {
        while (p < end && isDigit(*p))
            ++p;
    } else {
        return false;
    }
    if (p < end && *p == '.') {
        ++p;
        if (!(p < end && isDigit(*p)))
            return false;
        while (p < end && isDigit(*p))
            ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-'))
            ++p;
        if (!(p < end && isDigit(*p)))
            return false;
        while (p < end && isDigit(*p))
            ++p;
    }
    return p == end;
}

// The code unit of the four hex digits at p, or -1.
int hexUnit(const char* p, const char* end) {
    // Fewer than four characters left, or any non-hex character, gives -1.
    if (end - p < 4)
        return -1;
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(int unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(int unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The JSON text as nlohmann's parser takes it, with what it refuses of valid JSON put aside.
// The parser refuses a number no double holds (1e400, an integer of a thousand digits), and
// an escaped half of a surrogate pair that stands alone. Every number is therefore replaced by
// 0 and its text kept, in order, for the handler to take back; a lone half becomes U+FFFD.
// Anything else stays as it is, so text that is no JSON still fails to parse.
struct PreparedJson {
    std::string text;
    std::vector<std::string> numbers;
    bool valid = true; // false for a NUL outside strings, which the parser takes for the end
};

PreparedJson prepareJson(const std::string& json) {
    PreparedJson out;
    out.text.reserve(json.size());
    const char* p = json.data();
    const char* const end = p + json.size();
    while (p < end) {
        if (*p == '"') {
            out.text += *p++;
            // Inside a string. A backslash with a character after it is copied as a pair, so an
            // escaped quote never ends the string.
            while (p < end && *p != '"') {
                // A backslash at the very end is copied alone and the string is left open.
                if (*p != '\\' || end - p < 2) {
                    out.text += *p++;
                    continue;
                }
                if (p[1] != 'u') {
                    out.text.append(p, 2);
                    p += 2;
                    continue;
                }
                const int unit = hexUnit(p + 2, end);
                // A high half directly followed by an escaped low half is a valid pair and is
                // copied whole, 12 characters.
                if (isHighSurrogate(unit) && end - p >= 12 && p[6] == '\\' && p[7] == 'u' &&
                    isLowSurrogate(hexUnit(p + 8, end))) {
                    out.text.append(p, 12);
                    p += 12;
                } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
                    out.text += "\\ufffd";
                    p += 6;
                } else {
                    out.text.append(p, 2);
                    p += 2;
                }
            }
            // Copies the closing quote; an unterminated string ends with the text and the parser
            // then fails.
            if (p < end)
                out.text += *p++;
        } else if (isNumberChar(*p)) {
            const char* run = p;
            while (p < end && isNumberChar(*p))
                ++p;
            // E.g. {"a":1e400,"b":-2} becomes {"a":0,"b":0} with numbers 1e400 and -2 kept in that
            // order.
            if (isJsonNumber(run, p)) {
                out.numbers.emplace_back(run, p);
                out.text += '0';
            } else {
                out.text.append(run, p);
            }
        } else {
            if (*p == '\0')
                out.valid = false;
            out.text += *p++;
        }
    }
    return out;
}

// Builds the members of the top-level object. Only what the tagger reads is kept: each
// member's kind and value text, and the item texts of arrays that are members; anything
// nested deeper is walked over, so no nesting depth can exhaust the stack.
class ReplySax : public nlohmann::json_sax<nlohmann::json> {
public:
    ReplySax(const std::vector<std::string>& numbers, JsonReplyObject& obj)
        : m_numbers(numbers), m_obj(obj) {}

    bool topLevelIsObject() const { return m_topIsObject; }

    // Each scalar reports its kind and text; returning true lets the parse go on.
    bool null() override { return value(JsonKind::Null, QStringLiteral("null")); }
    bool boolean(bool val) override {
        return value(JsonKind::Boolean, val ? QStringLiteral("true") : QStringLiteral("false"));
    }
    bool number_integer(number_integer_t) override { return number(); }
    bool number_unsigned(number_unsigned_t) override { return number(); }
    bool number_float(number_float_t, const string_t&) override { return number(); }
    bool string(string_t& val) override {
        return value(JsonKind::String, QString::fromStdString(val));
    }
    bool binary(binary_t&) override { return value(JsonKind::String, QString()); }
    bool start_object(std::size_t) override { return open(JsonKind::Object); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonKind::Array); }
    bool end_array() override { return close(); }
    // Only keys of the top-level object are kept; the next value or container at depth 1 takes
    // this name.
    bool key(string_t& val) override {
        if (m_containers.size() == 1)
            m_name = QString::fromStdString(val);
        return true;
    }
    // Returning false stops the parse, and sax_parse then reports failure.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // The numbers come in the order they were written and put aside.
    bool number() {
        // Stops the parse if the parser reports more numbers than were put aside.
        if (m_nextNumber >= m_numbers.size())
            return false;
        return value(JsonKind::Number, QString::fromStdString(m_numbers[m_nextNumber++]));
    }

    bool value(JsonKind kind, const QString& text) {
        // The depth decides where a value goes: at 0 the answer is a bare value, so it is no
        // object.
        switch (m_containers.size()) {
        case 0:
            m_topIsObject = false;
            break;
        case 1:
            if (m_containers.back() == JsonKind::Object)
                m_obj.members.push_back({m_name, kind, text, {}});
            break;
        // Depth 2 keeps items only of an array that is a top-level member; members of a nested
        // object are skipped.
        case 2:
            if (m_containers.front() == JsonKind::Object && m_containers.back() == JsonKind::Array)
                m_obj.members.back().items.append(text);
            break;
        default:
            break;
        }
        return true;
    }

    // A nested container is first recorded as a member or item with empty text, so an array member
    // already sits last in members when its items arrive at depth 2.
    bool open(JsonKind kind) {
        if (m_containers.empty())
            m_topIsObject = kind == JsonKind::Object;
        else
            value(kind, QString());
        m_containers.push_back(kind);
        return true;
    }

    // Closing pops one level; the parser pairs every close with an open.
    bool close() {
        m_containers.pop_back();
        return true;
    }

    const std::vector<std::string>& m_numbers;
    size_t m_nextNumber = 0;
    JsonReplyObject& m_obj;
    std::vector<JsonKind> m_containers;
    QString m_name;
    bool m_topIsObject = false;
};

// Upper-casing that changes the letters a to z only.
QString asciiUpper(const QString& text) {
    // Independent of the locale, so a key matches the same way in any language setting.
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return result;
}

// E.g. adobe_category becomes ADOBECATEGORY.
QString normalisedKey(const QString& key) {
    QString result = key;
    result.remove(QLatin1Char('_'));
    return asciiUpper(result);
}

// The needle must already be lower-cased with the same locale; the first item containing it wins.
int findContaining(const QStringList& items, const QLocale& locale, const QString& needle) {
    for (int i = 0; i < items.size(); ++i) {
        if (locale.toLower(items.at(i)).contains(needle))
            return i;
    }
    return -1;
}

} // namespace

bool parseJsonReplyObject(const QString& text, JsonReplyObject& obj) {
    // Cleared on entry and again on failure, so a failed parse never leaves part of the members
    // behind.
    obj.members.clear();
    const PreparedJson json = prepareJson(text.toStdString());
    if (!json.valid)
        return false;
    ReplySax sax(json.numbers, obj);
    bool parsed = false;
    try {
        parsed = nlohmann::json::sax_parse(json.text, &sax);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (!parsed || !sax.topLevelIsObject()) {
        obj.members.clear();
        return false;
    }
    return true;
}

// Member names lose underscores and spaces too; e.g. key shutterstock_category_1 and member
// "Shutterstock Category 1" both become SHUTTERSTOCKCATEGORY1. Only the member's text comes back,
// which is empty for an array.
QString FindJsonValue(const JsonReplyObject& obj, const QString& key, const QString& altKey) {
    const QString k1 = normalisedKey(key);
    const QString k2 = normalisedKey(altKey);

    for (const JsonMember& member : obj.members) {
        const QString name = normalisedKey(member.name).remove(QLatin1Char(' '));
        if (name == k1 || name == k2)
            return member.text;
    }

    // Otherwise, for an Adobe key, the first member whose name holds ADOBE answers.
    if (k1.contains(QLatin1String("ADOBE"))) {
        for (const JsonMember& member : obj.members) {
            if (asciiUpper(member.name).contains(QLatin1String("ADOBE")))
                return member.text;
        }
    }

    // Otherwise, for a Shutterstock key, a member naming SHUTTER with the same digit answers; e.g.
    // key shutterstock_category_2 matches member Shutter_2. A key with neither digit finds nothing
    // here.
    if (k1.contains(QLatin1String("SHUTTER"))) {
        const bool wantsFirst = k1.contains(QLatin1Char('1'));
        const bool wantsSecond = k1.contains(QLatin1Char('2'));
        for (const JsonMember& member : obj.members) {
            const QString name = asciiUpper(member.name);
            if (!name.contains(QLatin1String("SHUTTER")))
                continue;
            if ((wantsFirst && name.contains(QLatin1Char('1'))) ||
                (wantsSecond && name.contains(QLatin1Char('2'))))
                return member.text;
        }
    }

    return QString();
}

// Only a member named exactly keywords counts; e.g. ["sea","sky"] gives "sea, sky", and any other
// kind gives an empty text.
QString jsonKeywordsText(const JsonReplyObject& obj) {
    for (const JsonMember& member : obj.members) {
        if (member.name == QLatin1String("keywords"))
            return member.kind == JsonKind::Array ? member.items.join(QStringLiteral(", "))
                                                  : QString();
    }
    return QString();
}

// A null member's text is null too, so a null and an answer of the word null, in any case, both
// mean no category.
bool isNoCategoryText(const QString& text) {
    const QString trimmed = common::trimControls(text);
    return trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

QStringList missingAnswerParts(const JsonReplyObject& obj, bool categoriesAsked) {
    QStringList missing;
    const auto lacks = [&obj](const char* key, const char* altKey) {
        return common::trimControls(FindJsonValue(obj, QLatin1String(key), QLatin1String(altKey)))
            .isEmpty();
    };
    if (lacks("title", "Title"))
        missing << QStringLiteral("no title");
    if (lacks("description", "Description"))
        missing << QStringLiteral("no description");

    // Found apart from its text so that a keywords of the wrong kind is told from one that is
    // absent.
    const auto keywords =
        std::find_if(obj.members.begin(), obj.members.end(),
                     [](const JsonMember& m) { return m.name == QLatin1String("keywords"); });
    // E.g. "keywords":"sea, sky" gives keywords not a list; a missing member or an empty array
    // gives no keywords.
    if (keywords != obj.members.end() && keywords->kind != JsonKind::Array)
        missing << QStringLiteral("keywords not a list");
    else if (common::trimControls(jsonKeywordsText(obj)).isEmpty())
        missing << QStringLiteral("no keywords");

    // Categories count only when they were asked for; a null category is missing like an empty
    // one.
    if (categoriesAsked) {
        const auto noCategory = [&obj](const char* key, const char* altKey) {
            return isNoCategoryText(FindJsonValue(obj, QLatin1String(key), QLatin1String(altKey)));
        };
        if (noCategory("adobe_category", "Adobe_Category"))
            missing << QStringLiteral("no Adobe category");
        if (noCategory("shutterstock_category_1", "Shutter1"))
            missing << QStringLiteral("no Shutterstock category 1");
        if (noCategory("shutterstock_category_2", "Shutter2"))
            missing << QStringLiteral("no Shutterstock category 2");
    }
    return missing;
}

int categoryItemIndex(const QStringList& items, const QString& text) {
    // An answer's null (or nothing at all) is no category: appending it would offer "null"
    // in every later list and upload file.
    if (isNoCategoryText(text))
        return -1;
    const QLocale locale;
    const QString wanted = locale.toLower(common::trimControls(text));
    int index = findContaining(items, locale, wanted);
    // Older answers and stored rows spell the Shutterstock category "Sings/Symbols"; the
    // list may hold either spelling, and both name the same category.
    static const QRegularExpression sings(QStringLiteral("\\bsings\\b"));
    static const QRegularExpression signs(QStringLiteral("\\bsigns\\b"));
    // E.g. an answer Sings/Symbols not in the list is tried again as signs/symbols, and the other
    // way round.
    if (index < 0 && wanted.contains(sings))
        index = findContaining(items, locale, QString(wanted).replace(sings, "signs"));
    if (index < 0 && wanted.contains(signs))
        index = findContaining(items, locale, QString(wanted).replace(signs, "sings"));
    return index;
}

void SelectCategoryItem(QComboBox* combo, const QString& text) {
    if (!combo)
        return;
    // No category clears the selection rather than adding an item.
    if (isNoCategoryText(text)) {
        combo->setCurrentIndex(-1);
        return;
    }
    QStringList items;
    items.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    int index = categoryItemIndex(items, text);
    // A category not in the list is appended and selected, so the answer's category is kept.
    if (index < 0) {
        combo->addItem(text);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

} // namespace tagger
