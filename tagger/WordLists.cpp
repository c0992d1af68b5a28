#include "tagger/WordLists.h"
#include "common/TextMarks.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <set>

namespace tagger {

namespace {
// The system locale, not the default one: the program sets its own number format
// process-wide, and that must not change how the user's words are ordered.
QCollator makeCollator() {
    QCollator collator{QLocale::system()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

char16_t foldAZ(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}
} // namespace

bool sameTextIgnoringAZCase(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldAZ(a.at(i).unicode()) != foldAZ(b.at(i).unicode()))
            return false;
    }
    return true;
}

int compareWords(const QString& a, const QString& b) {
    static const QCollator collator = makeCollator();
    return collator.compare(a, b);
}

void sortWordList(QStringList& lines) {
    const QCollator collator = makeCollator();
    std::stable_sort(lines.begin(), lines.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
}

int mergeWordList(QStringList& list, const QStringList& chosen, bool correctionsOnly) {
    const QCollator collator = makeCollator();
    // Ordered by the collation, so a line is looked up in log time and "equal" means what
    // the collation says; long lists merge without comparing every pair.
    const auto less = [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    };
    std::set<QString, decltype(less)> present(list.cbegin(), list.cend(), less);
    int taken = 0;
    for (const QString& raw : chosen) {
        const QString line = common::trimControls(raw);
        if (line.isEmpty())
            continue;
        if (correctionsOnly && !line.contains(QLatin1String(kArrow)))
            continue;
        if (!present.insert(line).second)
            continue;
        list.append(line);
        ++taken;
    }
    return taken;
}

} // namespace tagger
