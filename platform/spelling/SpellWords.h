#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>
#include <string>

namespace platform {

// One word of a text: where it starts and how many UTF-16 units it covers.
struct SpellWord {
    int start = 0;
    int length = 0;
};

// Splits a text into the words a spell checker should look at: runs of letters and combining
// marks, with apostrophes allowed inside a word ("don't", "o’clock"). Runs that hold a digit
// ("4K", "2024", "mp3") are left out, since no dictionary can judge them.
QList<SpellWord> spellWords(QStringView text);

// The form in which a word is looked up: typographic apostrophes read as plain ones.
QString normalizedSpellWord(QStringView word);

// Converts between Qt text and the 8-bit encoding a Hunspell dictionary names in its SET line.
class DictionaryEncoding {
public:
    explicit DictionaryEncoding(const QByteArray& name = QByteArrayLiteral("UTF-8"));

    QByteArray name() const { return m_name; }
    // False when the word holds a character the encoding cannot carry.
    bool encode(const QString& word, std::string& out) const;
    QString decode(const std::string& bytes) const;

private:
    enum class Kind { Utf8, Latin1, Iconv };
    Kind m_kind = Kind::Utf8;
    QByteArray m_name;
};

} // namespace platform
