#include "tagger/AIAnswer.h"
#include "common/TextMarks.h"

#include <QComboBox>
#include <QLocale>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <iterator>
#include <string>

QString ExtractJsonObjectText(const QString& text) {
    const int first = text.indexOf(QLatin1Char('{'));
    const int last = text.lastIndexOf(QLatin1Char('}'));
    if (first < 0 || first >= last)
        return QString();
    return text.mid(first, last - first + 1);
}

namespace {

// nlohmann's SAX events hand integers over as values only; to keep a number's text as written
// ("-0" included) the parser reads through this iterator, which tells how far it has read.
struct TrackingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* p = nullptr;
    const char** furthest = nullptr;

    reference operator*() const { return *p; }
    TrackingIterator& operator++() {
        ++p;
        if (furthest && p > *furthest)
            *furthest = p;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackingIterator& other) const { return p == other.p; }
    bool operator!=(const TrackingIterator& other) const { return p != other.p; }
};

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Builds the members of the top-level object. Only what the tagger reads is kept: each
// member's kind and value text, and the item texts of arrays that are members; anything
// nested deeper is walked over, so no nesting depth can exhaust the stack.
class ReplySax : public nlohmann::json_sax<nlohmann::json> {
public:
    ReplySax(const char* begin, const char* end, const char** furthest, JsonReplyObject& obj)
        : m_begin(begin), m_end(end), m_furthest(furthest), m_obj(obj) {}

    bool topLevelIsObject() const { return m_topIsObject; }

    bool null() override { return value(JsonKind::Null, QStringLiteral("null")); }
    bool boolean(bool val) override {
        return value(JsonKind::Boolean, val ? QStringLiteral("true") : QStringLiteral("false"));
    }
    bool number_integer(number_integer_t) override {
        return value(JsonKind::Number, writtenNumber());
    }
    bool number_unsigned(number_unsigned_t) override {
        return value(JsonKind::Number, writtenNumber());
    }
    bool number_float(number_float_t, const string_t& s) override {
        return value(JsonKind::Number, QString::fromStdString(s));
    }
    bool string(string_t& val) override {
        return value(JsonKind::String, QString::fromStdString(val));
    }
    bool binary(binary_t&) override { return value(JsonKind::String, QString()); }
    bool start_object(std::size_t) override { return open(JsonKind::Object); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonKind::Array); }
    bool end_array() override { return close(); }
    bool key(string_t& val) override {
        if (m_containers.size() == 1)
            m_name = QString::fromStdString(val);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // The lexer has read the number and one character after it (unless the input ended
    // there); the text runs back from that point over the characters a number may hold.
    QString writtenNumber() const {
        const char* stop = *m_furthest;
        if (!(stop == m_end && stop > m_begin && isNumberChar(stop[-1])))
            --stop;
        const char* start = stop;
        while (start > m_begin && isNumberChar(start[-1]))
            --start;
        return QString::fromLatin1(start, int(stop - start));
    }

    bool value(JsonKind kind, const QString& text) {
        switch (m_containers.size()) {
        case 0:
            m_topIsObject = false;
            break;
        case 1:
            if (m_containers.back() == JsonKind::Object)
                m_obj.members.push_back({m_name, kind, text, {}});
            break;
        case 2:
            if (m_containers.front() == JsonKind::Object && m_containers.back() == JsonKind::Array)
                m_obj.members.back().items.append(text);
            break;
        default:
            break;
        }
        return true;
    }

    bool open(JsonKind kind) {
        if (m_containers.empty())
            m_topIsObject = kind == JsonKind::Object;
        else
            value(kind, QString());
        m_containers.push_back(kind);
        return true;
    }

    bool close() {
        m_containers.pop_back();
        return true;
    }

    const char* m_begin;
    const char* m_end;
    const char** m_furthest;
    JsonReplyObject& m_obj;
    std::vector<JsonKind> m_containers;
    QString m_name;
    bool m_topIsObject = false;
};

// Upper-casing that changes the letters a to z only.
QString asciiUpper(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return result;
}

QString normalisedKey(const QString& key) {
    QString result = key;
    result.remove(QLatin1Char('_'));
    return asciiUpper(result);
}

int findContaining(const QComboBox* combo, const QLocale& locale, const QString& needle) {
    for (int i = 0; i < combo->count(); ++i) {
        if (locale.toLower(combo->itemText(i)).contains(needle))
            return i;
    }
    return -1;
}

} // namespace

bool ParseJsonReplyObject(const QString& text, JsonReplyObject& obj) {
    obj.members.clear();
    const std::string utf8 = text.toStdString();
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    const char* furthest = begin;
    ReplySax sax(begin, end, &furthest, obj);
    bool parsed = false;
    try {
        parsed = nlohmann::json::sax_parse(TrackingIterator{begin, &furthest},
                                           TrackingIterator{end, &furthest}, &sax);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (!parsed || !sax.topLevelIsObject()) {
        obj.members.clear();
        return false;
    }
    return true;
}

QString FindJsonValue(const JsonReplyObject& obj, const QString& key, const QString& altKey) {
    const QString k1 = normalisedKey(key);
    const QString k2 = normalisedKey(altKey);

    for (const JsonMember& member : obj.members) {
        const QString name = normalisedKey(member.name).remove(QLatin1Char(' '));
        if (name == k1 || name == k2)
            return member.text;
    }

    if (k1.contains(QLatin1String("ADOBE"))) {
        for (const JsonMember& member : obj.members) {
            if (asciiUpper(member.name).contains(QLatin1String("ADOBE")))
                return member.text;
        }
    }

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

QString JsonKeywordsText(const JsonReplyObject& obj) {
    for (const JsonMember& member : obj.members) {
        if (member.name == QLatin1String("keywords"))
            return member.kind == JsonKind::Array ? member.items.join(QStringLiteral(", "))
                                                  : QString();
    }
    return QString();
}

bool IsNoCategoryText(const QString& text) {
    const QString trimmed = common::trimControls(text);
    return trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

void SelectCategoryItem(QComboBox* combo, const QString& text) {
    if (!combo)
        return;
    // An answer's null (or nothing at all) is no category: appending it would offer "null"
    // in every later list and upload file.
    if (IsNoCategoryText(text)) {
        combo->setCurrentIndex(-1);
        return;
    }
    const QLocale locale;
    const QString wanted = locale.toLower(common::trimControls(text));
    int index = findContaining(combo, locale, wanted);
    // Older answers and stored rows spell the Shutterstock category "Sings/Symbols"; the
    // list may hold either spelling, and both name the same category.
    static const QRegularExpression sings(QStringLiteral("\\bsings\\b"));
    static const QRegularExpression signs(QStringLiteral("\\bsigns\\b"));
    if (index < 0 && wanted.contains(sings))
        index = findContaining(combo, locale, QString(wanted).replace(sings, "signs"));
    if (index < 0 && wanted.contains(signs))
        index = findContaining(combo, locale, QString(wanted).replace(signs, "sings"));
    if (index < 0) {
        combo->addItem(text);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}
