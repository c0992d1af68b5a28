/*
 * Builds repeatable benchmark text from a Hunspell word list. dictionaryWords keeps the plain
 * stems of the .dic file, and summaryText draws a fixed vocabulary from them with the seeded
 * Random. It then writes summary blocks until the length is reached. wordFrom gives each word its
 * skewed frequency and an occasional misspelling.
 */
#include "SampleText.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <utility>

namespace bench {

QString programFolder() {
    // Appending "/../" rather than cleaning the path leaves the result one folder up from the
    // executable, with the trailing separator the callers concatenate onto.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../");
}

bool copyDictionary(const QString& folder) {
    bool ok = true;
    // The copy comes before "&& ok", so the second file is still copied after the first fails; the
    // result is false if either copy failed.
    for (const char* name : {"en_US.dic", "en_US.aff"})
        ok = QFile::copy(programFolder() + QLatin1String(name),
                         folder + QLatin1Char('/') + QLatin1String(name)) &&
             ok;
    return ok;
}

QStringList dictionaryWords(const QString& dicPath) {
    QFile f(dicPath);
    QStringList words;
    if (!f.open(QIODevice::ReadOnly))
        return words;
    static const QRegularExpression plain(QStringLiteral("^[a-z]{3,12}$"));
    // The first line of a .dic file holds the word count, not a word, so it is read and dropped.
    f.readLine(); // the word count
    while (!f.atEnd()) {
        // Everything from the first '/' on is the affix flags, so "walk/GSD" yields the stem
        // "walk".
        const QString stem =
            QString::fromUtf8(f.readLine()).section(QLatin1Char('/'), 0, 0).trimmed();
        if (plain.match(stem).hasMatch())
            words << stem;
    }
    return words;
}

namespace {

QString wordFrom(const QStringList& vocabulary, Random& r) {
    // Raising a uniform draw to the power 2.5 crowds indices toward the start: a draw of 0.5 gives
    // 0.177, index 707 of 4000, so early words recur often and late ones rarely.
    QString w = vocabulary.at(int(std::pow(r.unit(), 2.5) * vocabulary.size()));
    if (r.next() % 100 < 3) {
        // i runs from 0 to size-2, so w[i + 1] exists for the swap.
        const int i = int(r.next() % quint32(w.size() - 1));
        if (r.next() % 2)
            std::swap(w[i], w[i + 1]);
        else
            w.insert(i, w.at(i));
    }
    return w;
}

QString phrase(const QStringList& vocabulary, Random& r, int words, const QString& separator) {
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << wordFrom(vocabulary, r);
    return out.join(separator);
}

} // namespace

QString summaryText(const QStringList& dictionary, int chars, quint32 seed) {
    QString text;
    if (dictionary.isEmpty())
        return text;
    Random r(seed);
    QStringList vocabulary;
    // 4000 draws with repeats allowed; the same seed always picks the same vocabulary and order.
    for (int i = 0; i < 4000; ++i)
        vocabulary << dictionary.at(int(r.next() % quint32(dictionary.size())));
    // Whole blocks are added until the length is reached, so the text usually ends past chars.
    while (text.size() < chars) {
        if (!text.isEmpty())
            text += QStringLiteral("\n-----\n");
        QString description = phrase(vocabulary, r, 12 + int(r.next() % 14), QStringLiteral(" "));
        description[0] = description.at(0).toUpper();
        text += phrase(vocabulary, r, 4 + int(r.next() % 5), QStringLiteral(" ")).toUpper() +
                QStringLiteral("\n\n") + description + QStringLiteral(".\n\n") +
                phrase(vocabulary, r, 25 + int(r.next() % 25), QStringLiteral(", ")) +
                QLatin1Char('\n');
    }
    return text;
}

} // namespace bench
