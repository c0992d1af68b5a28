// The AI answer parser on any reply text. The object cut out of the reply must be taken
// exactly when it is valid JSON (RFC 8259) with an object at the top, and then give the
// members, kinds, value texts and array items that a reader of the grammar finds, written
// here on its own, independently of the parser the program uses.

#include "FuzzSupport.h"

#include "tagger/AIAnswer.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

int hexValue(QChar c) {
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// A reader of the JSON grammar that keeps what the tagger reads: the top-level object's
// members and the items of arrays that are members. It walks nesting with its own stack.
class Reference {
public:
    explicit Reference(const QString& text) : m_s(text) {}

    std::optional<std::vector<tagger::JsonMember>> read() {
        skipBlanks();
        if (!at(u'{'))
            return std::nullopt;
        std::vector<tagger::JsonMember> members;
        // Containers open below the top object: true for an object, false for an array.
        std::vector<bool> stack;
        ++m_i;
        skipBlanks();
        if (at(u'}')) {
            ++m_i;
            return finish(std::move(members));
        }
        for (;;) {
            // A member of the top object.
            skipBlanks();
            std::optional<QString> name = string();
            if (!name)
                return std::nullopt;
            skipBlanks();
            if (!at(u':'))
                return std::nullopt;
            ++m_i;
            skipBlanks();
            tagger::JsonMember member;
            member.name = *name;
            if (at(u'{') || at(u'[')) {
                const bool isObject = at(u'{');
                member.kind = isObject ? tagger::JsonKind::Object : tagger::JsonKind::Array;
                if (!container(member, isObject, stack))
                    return std::nullopt;
            } else {
                std::optional<std::pair<tagger::JsonKind, QString>> v = scalar();
                if (!v)
                    return std::nullopt;
                member.kind = v->first;
                member.text = v->second;
            }
            members.push_back(member);
            skipBlanks();
            if (at(u',')) {
                ++m_i;
                continue;
            }
            if (at(u'}')) {
                ++m_i;
                return finish(std::move(members));
            }
            return std::nullopt;
        }
    }

private:
    std::optional<std::vector<tagger::JsonMember>> finish(std::vector<tagger::JsonMember> members) {
        skipBlanks();
        if (m_i != m_s.size())
            return std::nullopt;
        return members;
    }

    bool at(char16_t c) const { return m_i < m_s.size() && m_s.at(m_i) == c; }

    void skipBlanks() {
        while (m_i < m_s.size() && isBlank(m_s.at(m_i)))
            ++m_i;
    }

    // One value of a member, from its opening bracket to its closing one; the items of an
    // array member are kept.
    bool container(tagger::JsonMember& member, bool isObject, std::vector<bool>& stack) {
        stack.clear();
        stack.push_back(isObject);
        ++m_i;
        bool expectValue = true; // at the start of a container, or after a comma
        bool first = true;
        while (!stack.empty()) {
            skipBlanks();
            const bool inObject = stack.back();
            if (first && (at(inObject ? u'}' : u']'))) {
                ++m_i;
                stack.pop_back();
                first = false;
                expectValue = false;
                continue;
            }
            if (!expectValue) {
                if (at(u',')) {
                    ++m_i;
                    expectValue = true;
                    first = false;
                    continue;
                }
                if (at(inObject ? u'}' : u']')) {
                    ++m_i;
                    stack.pop_back();
                    continue;
                }
                return false;
            }
            if (inObject) {
                if (!string())
                    return false;
                skipBlanks();
                if (!at(u':'))
                    return false;
                ++m_i;
                skipBlanks();
            }
            const bool itemOfMember = stack.size() == 1 && !isObject;
            if (at(u'{') || at(u'[')) {
                if (itemOfMember)
                    member.items << QString();
                stack.push_back(at(u'{'));
                ++m_i;
                first = true;
                expectValue = true;
                continue;
            }
            std::optional<std::pair<tagger::JsonKind, QString>> v = scalar();
            if (!v)
                return false;
            if (itemOfMember)
                member.items << v->second;
            expectValue = false;
            first = false;
        }
        return true;
    }

    std::optional<std::pair<tagger::JsonKind, QString>> scalar() {
        if (at(u'"')) {
            std::optional<QString> s = string();
            if (!s)
                return std::nullopt;
            return std::make_pair(tagger::JsonKind::String, *s);
        }
        for (const auto& [word, kind] : {std::pair{u"true", tagger::JsonKind::Boolean},
                                         std::pair{u"false", tagger::JsonKind::Boolean},
                                         std::pair{u"null", tagger::JsonKind::Null}}) {
            const QString w = QString::fromUtf16(word);
            if (QStringView(m_s).mid(m_i, w.size()) == w) {
                m_i += w.size();
                return std::make_pair(kind, w);
            }
        }
        return number();
    }

    std::optional<std::pair<tagger::JsonKind, QString>> number() {
        const qsizetype start = m_i;
        if (at(u'-'))
            ++m_i;
        if (at(u'0')) {
            ++m_i;
        } else if (m_i < m_s.size() && isDigit(m_s.at(m_i))) {
            while (m_i < m_s.size() && isDigit(m_s.at(m_i)))
                ++m_i;
        } else {
            return std::nullopt;
        }
        if (at(u'.')) {
            ++m_i;
            if (!(m_i < m_s.size() && isDigit(m_s.at(m_i))))
                return std::nullopt;
            while (m_i < m_s.size() && isDigit(m_s.at(m_i)))
                ++m_i;
        }
        if (at(u'e') || at(u'E')) {
            ++m_i;
            if (at(u'+') || at(u'-'))
                ++m_i;
            if (!(m_i < m_s.size() && isDigit(m_s.at(m_i))))
                return std::nullopt;
            while (m_i < m_s.size() && isDigit(m_s.at(m_i)))
                ++m_i;
        }
        return std::make_pair(tagger::JsonKind::Number, m_s.mid(start, m_i - start));
    }

    // A \u escape's code unit at m_i (just after "\u"), or -1.
    int escapedUnit() const {
        if (m_i + 4 > m_s.size())
            return -1;
        int unit = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = hexValue(m_s.at(m_i + k));
            if (h < 0)
                return -1;
            unit = unit * 16 + h;
        }
        return unit;
    }

    // A string, its escapes resolved; half a surrogate pair escaped alone stands for U+FFFD.
    std::optional<QString> string() {
        if (!at(u'"'))
            return std::nullopt;
        ++m_i;
        QString out;
        for (;;) {
            if (m_i >= m_s.size())
                return std::nullopt;
            const QChar c = m_s.at(m_i++);
            if (c == u'"')
                return out;
            if (c.unicode() < 0x20)
                return std::nullopt;
            if (c != u'\\') {
                out += c;
                continue;
            }
            if (m_i >= m_s.size())
                return std::nullopt;
            const QChar e = m_s.at(m_i++);
            static const QString named = QStringLiteral("\"\\/bfnrt");
            static const QString meant = QStringLiteral("\"\\/\b\f\n\r\t");
            if (const qsizetype k = named.indexOf(e); k >= 0) {
                out += meant.at(k);
                continue;
            }
            if (e != u'u')
                return std::nullopt;
            const int unit = escapedUnit();
            if (unit < 0)
                return std::nullopt;
            m_i += 4;
            if (QChar::isHighSurrogate(char16_t(unit)) && at(u'\\') && m_i + 1 < m_s.size() &&
                m_s.at(m_i + 1) == u'u') {
                m_i += 2;
                const int low = escapedUnit();
                if (low < 0)
                    return std::nullopt;
                if (QChar::isLowSurrogate(char16_t(low))) {
                    m_i += 4;
                    out += QChar(char16_t(unit));
                    out += QChar(char16_t(low));
                    continue;
                }
                // Not a pair: the high half stands alone, the next escape is read anew.
                m_i -= 2;
                out += QChar(0xFFFD);
                continue;
            }
            out += QChar::isSurrogate(char16_t(unit)) ? QChar(0xFFFD) : QChar(char16_t(unit));
        }
    }

    const QString& m_s;
    qsizetype m_i = 0;
};

QString kindName(tagger::JsonKind kind) {
    // In the order of JsonKind.
    static const char* const names[] = {"null", "boolean", "number", "string", "object", "array"};
    return QLatin1String(names[int(kind)]);
}

QString describe(const tagger::JsonMember& m) {
    return QStringLiteral("%1 (%2) = %3 [%4]")
        .arg(fuzz::excerpt(m.name), kindName(m.kind), fuzz::excerpt(m.text),
             fuzz::excerpt(m.items.join(QStringLiteral("|"))));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The answer handler's road: the object cut out of the reply, then parsed.
    const QString text = tagger::ExtractJsonObjectText(reply);
    tagger::JsonReplyObject obj;
    const bool parsed = tagger::parseJsonReplyObject(text, obj);
    const std::optional<std::vector<tagger::JsonMember>> expected = Reference(text).read();
    FUZZ_CHECK(parsed == expected.has_value(),
               QStringLiteral("parsed: %1, valid JSON object: %2\ntext: %3")
                   .arg(parsed)
                   .arg(expected.has_value())
                   .arg(fuzz::excerpt(text)));
    if (!parsed) {
        FUZZ_CHECK(obj.members.empty(), fuzz::excerpt(text));
        return 0;
    }
    FUZZ_CHECK(obj.members.size() == expected->size(),
               QStringLiteral("%1 members, expected %2\ntext: %3")
                   .arg(obj.members.size())
                   .arg(expected->size())
                   .arg(fuzz::excerpt(text)));
    for (size_t i = 0; i < obj.members.size(); ++i) {
        const tagger::JsonMember& got = obj.members[i];
        const tagger::JsonMember& want = (*expected)[i];
        FUZZ_CHECK(got.name == want.name && got.kind == want.kind && got.text == want.text &&
                       got.items == want.items,
                   QStringLiteral("member %1: got %2, expected %3\ntext: %4")
                       .arg(i)
                       .arg(describe(got), describe(want), fuzz::excerpt(text)));
    }
    // The lookups the handler makes run on whatever the reply held.
    tagger::FindJsonValue(obj, QStringLiteral("title"), QStringLiteral("Title"));
    tagger::FindJsonValue(obj, QStringLiteral("adobe_category"), QStringLiteral("Adobe_Category"));
    tagger::FindJsonValue(obj, QStringLiteral("shutterstock_category_2"),
                          QStringLiteral("Shutter2"));
    tagger::jsonKeywordsText(obj);
    // The categories only ever add to what an answer lacks, after the other parts.
    const QStringList lacking = tagger::missingAnswerParts(obj, false);
    const QStringList lackingWithCategories = tagger::missingAnswerParts(obj, true);
    FUZZ_CHECK(lackingWithCategories.mid(0, lacking.size()) == lacking &&
                   lackingWithCategories.size() - lacking.size() <= 3,
               QStringLiteral("missing parts %1 / %2\ntext: %3")
                   .arg(lacking.join(QLatin1Char(',')),
                        lackingWithCategories.join(QLatin1Char(',')), fuzz::excerpt(text)));
    return 0;
}
