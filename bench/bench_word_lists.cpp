// Merging a large file into a large Getty word list: our collation-ordered lookup beside the
// plain approach that compares each new line with every line of the list.
#include "common/TextMarks.h"
#include "tagger/WordLists.h"

#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>

#include <cstdio>

namespace {
QStringList makeLines(int count, int seed) {
    QStringList lines;
    lines.reserve(count);
    quint32 state = quint32(seed);
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        lines << QStringLiteral("word%1->correction%2").arg(state % (count * 2)).arg(i % 97);
    }
    return lines;
}

// The straightforward merge: every taken line is compared with the whole list so far.
int plainMerge(QStringList& list, const QStringList& chosen) {
    QCollator collator{QLocale::system()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    int taken = 0;
    for (const QString& raw : chosen) {
        const QString line = common::trimControls(raw);
        if (line.isEmpty() || !line.contains(QLatin1String("->")))
            continue;
        bool found = false;
        for (const QString& old : list) {
            if (collator.compare(old, line) == 0) {
                found = true;
                break;
            }
        }
        if (!found) {
            list.append(line);
            ++taken;
        }
    }
    return taken;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int size = argc > 1 ? std::max(100, atoi(argv[1])) : 10000;
    const QStringList list = makeLines(size, 1);
    const QStringList chosen = makeLines(size, 2);

    QStringList ours = list;
    QElapsedTimer timer;
    timer.start();
    const int takenOurs = wordlists::mergeWordList(ours, chosen, true);
    const double oursMs = timer.nsecsElapsed() / 1e6;

    QStringList plain = list;
    timer.restart();
    const int takenPlain = plainMerge(plain, chosen);
    const double plainMs = timer.nsecsElapsed() / 1e6;

    if (takenOurs != takenPlain || ours != plain) {
        std::printf("results differ: %d vs %d lines taken\n", takenOurs, takenPlain);
        return 1;
    }
    // The ratio is ours over the other's, as in every benchmark: below 1 means faster.
    std::printf("merge %d lines into %d: ours %.1f ms, pairwise %.1f ms, ratio %.3f\n", size, size,
                oursMs, plainMs, oursMs / std::max(plainMs, 0.001));
    return 0;
}
