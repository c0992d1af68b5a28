#pragma once

// Repeatable text for benchmarks that needs to look like a user's: batch summaries made of
// real dictionary words in a skewed frequency (a few used often, most rarely), a few of them
// misspelt, as typed.

#include <QString>
#include <QStringList>

namespace bench {

// A small linear congruential generator: the same seed gives the same text on every machine.
class Random {
public:
    explicit Random(quint32 seed) : m_state(seed) {}
    quint32 next() {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    // In [0, 1).
    double unit() { return next() / double(1u << 24); }

private:
    quint32 m_state;
};

// The program folder of the build (one up from the benchmarks), with a trailing separator:
// the dictionaries lie there.
QString programFolder();

// Copies en_US.dic and en_US.aff from the program folder into folder (so that no user
// dictionary of the program folder takes part); false when they are not there.
bool copyDictionary(const QString& folder);

// The lower-case words of 3 to 12 letters of a Hunspell word list (the .dic file), without
// their affix flags. Empty when the file cannot be read.
QStringList dictionaryWords(const QString& dicPath);

// Summary blocks as the program writes them (a title in capitals, an empty line, a description,
// an empty line, a keyword line; blocks parted by "-----"), joined by "\n", at least `chars`
// characters long. About 3 words in 100 are misspelt: two letters swapped or one doubled.
QString summaryText(const QStringList& dictionary, int chars, quint32 seed = 20240611);

} // namespace bench
