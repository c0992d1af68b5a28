// Spell checking a big batch summary as the user types: what one key costs in the editor
// (only the paragraph typed in is checked again) beside what checking the whole text once
// costs with every answer already cached (the other way: an editor that re-checked the text
// on every key would pay at least that). The last column is ours divided by the other.
//
//   bench_spell_checker [kilobytes]    (default 200)

#include "common/AppPaths.h"
#include "platform/SpellChecker.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextEdit>

#include <cstdio>

namespace {

QString bigText(int bytes) {
    const QString paragraph = QStringLiteral(
        "The photographer walked along the quiet beach at sunset, carrying a camera and a small "
        "tripod. Waves rolled over the sand while gulls circled above the water. She framed the "
        "lighthouse against the orange sky and waited for the perfect moment. Later that evening "
        "she sorted the pictures, added keywords and wrote a short descripton for each image.\n");
    QString text;
    while (text.size() < bytes)
        text += paragraph;
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int kilobytes = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    // The dictionaries lie in the program folder, one up from the benchmarks.
    common::setProgramFolderOverride(
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath() +
        QLatin1Char('/'));

    platform::SpellChecker checker;
    checker.waitUntilLoaded();
    if (!checker.isAvailable()) {
        std::fprintf(stderr, "en_US.dic and en_US.aff not found in the program folder\n");
        return 1;
    }
    QTextEdit summary;
    summary.resize(600, 400);
    summary.show();
    checker.attach(&summary);
    const QString text = bigText(kilobytes * 1024);

    QElapsedTimer t;
    t.start();
    summary.setPlainText(text);
    while (checker.hasPendingChecks(&summary))
        QCoreApplication::processEvents();
    const double firstCheck = t.nsecsElapsed() / 1e6;

    // Every answer is cached now: this is the least a whole re-check costs.
    t.restart();
    const int found = int(checker.misspelledIn(summary.toPlainText()).size());
    const double whole = t.nsecsElapsed() / 1e6;

    summary.moveCursor(QTextCursor::End);
    summary.setFocus();
    const QString typed = QStringLiteral("Endd of the batch sumary");
    t.restart();
    for (const QChar c : typed) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&summary, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&summary, &release);
    }
    while (checker.hasPendingChecks(&summary))
        QCoreApplication::processEvents();
    const double perKey = t.nsecsElapsed() / 1e6 / typed.size();
    if (!summary.toPlainText().endsWith(typed) ||
        checker.misspelledRanges(&summary).size() != found + 2) {
        std::fprintf(stderr, "the typed words did not arrive or were not checked\n");
        return 1;
    }

    std::printf("%d KB summary, %d misspelt words; first check in idle time: %.1f ms\n", kilobytes,
                found, firstCheck);
    std::printf("%-40s %12s %16s %8s\n", "", "one key (ours)", "whole re-check", "ratio");
    std::printf("%-40s %9.2f ms %13.2f ms %8.3f\n", "typing at the end of the summary", perKey,
                whole, perKey / whole);
    return 0;
}
