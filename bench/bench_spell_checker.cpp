// Spell checking a batch summary, measured three ways, each against the same work done by
// something else:
//
// 1. A whole summary checked once (a stored summary loaded into the editor). First, in one
//    process, like with like: our check of every line of the text with an empty answer cache
//    (a fresh checker each run, its dictionary loaded before the clock starts) beside
//    Hunspell's spell() on the same words, tokenised and encoded beforehand. Second, as whole
//    processes: our checker (this program re-run with --child-check: load the dictionary, read
//    the file, look up every word of every line, print each misspelt word) beside the hunspell
//    command-line tool listing the misspelt words of the same file with the same dictionary
//    (hunspell -l). Both print the same words in the same order, or the benchmark fails. That
//    ratio says less than it seems: the tool's cost per word grows with the length of the line
//    (a keyword line of 40 words costs it several times what the same words one per line do),
//    so on summaries it spends far longer per word than Hunspell's spell() itself.
// 2. What one key costs the checker: when a key changes a line, the editor looks up the words
//    of that line again. Ours is SpellChecker::misspelledIn on the line with the word just
//    typed (a word never seen before, so the dictionary is asked; the line's other words come
//    from the checker's answer cache, as they do while typing). The floor beside it is
//    Hunspell's own spell() called directly on the same words of the same line, tokenised and
//    encoded beforehand: the dictionary work alone, without splitting, conversion or cache.
// 3. What one key costs the editor as a whole: keys typed into a shown summary editor holding
//    the whole summary with the checker attached, beside the same keys typed into the same
//    editor with the same text and no checker (the editor's own cost of a key). Each key is
//    followed by the repaint it causes; the keys form words the checker has not seen.
//
// The text is made of summary blocks (title in capitals, description, keyword line) from words
// of the dictionary itself in a skewed frequency, a few of them misspelt; no digits or
// apostrophes, where the two tokenisers differ by design.

#include "Paired.h"
#include "SampleText.h"

#include "common/AppPaths.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/spelling/SpellWords.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include <hunspell/hunspell.hxx>

#include <cstdio>
#include <memory>

namespace {

// A word of six letters that no earlier call returned (all of the same length, so that every
// burst of keys is as long as the others).
QString freshWord() {
    static quint32 counter = 0;
    quint32 n = ++counter;
    QString w = QStringLiteral("zq");
    for (int i = 0; i < 4; ++i, n /= 26)
        w += QChar(char16_t(u'a' + n % 26));
    return w;
}

int childCheck(const QString& folder, const QString& file) {
    common::setProgramFolderOverride(folder);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QString text = QString::fromUtf8(f.readAll());
    platform::SpellChecker checker(common::programFolder());
    if (!checker.isAvailable())
        return 1;
    QByteArray out;
    for (const QString& line : text.split(QLatin1Char('\n')))
        for (const auto& range : checker.misspelledIn(line))
            out += line.mid(range.first, range.second).toUtf8() + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool wholeText(int pairs, const bench::ScratchDir& scratch, const QString& textFile) {
    const QString hunspell = bench::findTool(QStringLiteral("hunspell"));
    if (hunspell.isEmpty()) {
        std::printf("whole summary: the hunspell tool is not installed (apt-get install "
                    "hunspell); not measured\n");
        return true;
    }
    const QString oursOut = scratch.filePath(QStringLiteral("ours.txt"));
    const QString theirsOut = scratch.filePath(QStringLiteral("theirs.txt"));
    const QStringList ours{bench::selfExecutable(), QStringLiteral("--child-check"), textFile,
                           QStringLiteral("--child-folder"), scratch.path()};
    const QStringList theirs{hunspell,
                             QStringLiteral("-d"),
                             scratch.filePath(QStringLiteral("en_US")),
                             QStringLiteral("-i"),
                             QStringLiteral("utf-8"),
                             QStringLiteral("-l"),
                             textFile};
    const bench::PairSet set = bench::interleaveMany(
        pairs, [&] { return bench::processFigures(bench::runProcess(ours, oursOut)); },
        [&] { return bench::processFigures(bench::runProcess(theirs, theirsOut)); });
    const QByteArray a = contents(oursOut);
    if (!set.ok || a != contents(theirsOut)) {
        std::fprintf(stderr, "whole summary: %s\n",
                     set.ok ? "the two lists of misspelt words differ" : "a run failed");
        return false;
    }
    std::printf("whole summary as whole processes (the tool's cost grows with line length): "
                "%lld misspelt words listed by both\n",
                static_cast<long long>(a.count('\n')));
    bench::reportProcesses("whole summary checked", set, "hunspell -l");
    return true;
}

bool wholeTextInProcess(int pairs, Hunspell& hunspell, const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::vector<std::string> words;
    for (const QString& line : lines)
        for (const platform::SpellWord& w : platform::spellWords(line))
            words.push_back(line.mid(w.start, w.length).toStdString());
    // A fresh checker for each run, its dictionary loaded before the clock starts, so that
    // no answer is cached.
    std::unique_ptr<platform::SpellChecker> fresh;
    int oursFound = 0;
    int floorFound = 0;
    const bench::Pair pair = bench::interleaveTimed(
        pairs,
        [&](int) {
            oursFound = 0;
            for (const QString& line : lines)
                oursFound += int(fresh->misspelledIn(line).size());
        },
        [&](int) {
            floorFound = 0;
            for (const std::string& w : words)
                floorFound += hunspell.spell(w) ? 0 : 1;
        },
        [&](bool ours, int) {
            if (!ours)
                return;
            fresh.reset(); // the last one goes first: one dictionary in memory at a time
            fresh = std::make_unique<platform::SpellChecker>(common::programFolder());
            fresh->waitUntilLoaded();
        });
    if (!pair.ok || oursFound != floorFound) {
        std::fprintf(stderr, "whole summary in one process: %d misspelt words against %d\n",
                     oursFound, floorFound);
        return false;
    }
    std::printf("whole summary in one process: %lld words\n", static_cast<long long>(words.size()));
    bench::report("whole summary, empty answer cache", "ms", pair.ours, "Hunspell spell()",
                  pair.theirs);
    return true;
}

// The lines a burst of keys changes: keyword lines of the summary, each with a new word typed
// at its end.
QStringList changedLines(const QStringList& keywordLines, int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << keywordLines.at(i % keywordLines.size()) + QStringLiteral(", ") + freshWord();
    return lines;
}

bool lineChecks(int pairs, platform::SpellChecker& checker, Hunspell& hunspell,
                const QString& text) {
    QStringList keywordLines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.count(QLatin1Char(',')) > 10)
            keywordLines << line;
    constexpr int kKeys = 200;
    // Both sides check the same lines at the same pair: made before either runs.
    std::vector<QStringList> batches;
    for (int i = 0; i < pairs; ++i)
        batches.push_back(changedLines(keywordLines, kKeys));
    std::vector<std::vector<std::string>> floorWords;
    for (const QStringList& lines : batches) {
        floorWords.emplace_back();
        for (const QString& line : lines)
            for (const platform::SpellWord& w : platform::spellWords(line))
                floorWords.back().push_back(line.mid(w.start, w.length).toStdString());
    }
    const int wordsPerKey = int(floorWords.front().size() / kKeys);
    for (const QString& line : keywordLines) // the cache holds the summary, as after loading
        checker.misspelledIn(line);

    int oursFound = 0;
    int floorFound = 0;
    const bench::Pair pair = bench::interleaveTimed(
        pairs,
        [&](int at) {
            oursFound = 0;
            for (const QString& line : batches.at(size_t(at)))
                oursFound += int(checker.misspelledIn(line).size());
        },
        [&](int at) {
            // Tokenised and encoded before the clock starts: the look-ups alone are timed.
            floorFound = 0;
            for (const std::string& w : floorWords.at(size_t(at)))
                floorFound += hunspell.spell(w) ? 0 : 1;
        });
    if (!pair.ok || oursFound != floorFound) {
        std::fprintf(stderr, "line checks: %d misspelt words against %d\n", oursFound, floorFound);
        return false;
    }
    std::printf("one key: the changed line is looked up again (%d words a line, %d lines a "
                "run)\n",
                wordsPerKey, kKeys);
    bench::report("one key, the line checked again", "us", bench::scaled(pair.ours, 1e3 / kKeys),
                  "Hunspell spell()", bench::scaled(pair.theirs, 1e3 / kKeys));
    return true;
}

void typeKeys(QTextEdit& editor, const QString& keys, platform::SpellChecker* checker) {
    for (const QChar c : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&editor, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&editor, &release);
        QCoreApplication::processEvents();
        while (checker && checker->hasPendingChecks(&editor))
            QCoreApplication::processEvents();
    }
}

bool editorKeys(int pairs, platform::SpellChecker& checker, const QString& text) {
    QTextEdit checked;
    QTextEdit bare;
    for (QTextEdit* e : {&checked, &bare}) {
        e->resize(600, 400);
        e->show();
        e->setPlainText(text);
        // A keyword line in the middle of the summary, in view, the caret at its end.
        QTextBlock b = e->document()->findBlockByNumber(e->document()->blockCount() / 2);
        while (b.isValid() && b.text().count(QLatin1Char(',')) <= 10)
            b = b.next();
        QTextCursor c(b);
        c.movePosition(QTextCursor::EndOfBlock);
        e->setTextCursor(c);
        e->ensureCursorVisible();
        e->setFocus();
    }
    checker.attach(&checked);
    while (checker.hasPendingChecks(&checked))
        QCoreApplication::processEvents();
    const int before = int(checker.misspelledRanges(&checked).size());

    constexpr int kWords = 4;
    std::vector<QString> bursts;
    for (int i = 0; i < pairs; ++i) {
        QString keys;
        for (int w = 0; w < kWords; ++w)
            keys += QStringLiteral(", ") + freshWord();
        bursts.push_back(keys);
    }
    const bench::Pair pair = bench::interleaveTimed(
        pairs, [&](int at) { typeKeys(checked, bursts.at(size_t(at)), &checker); },
        [&](int at) { typeKeys(bare, bursts.at(size_t(at)), nullptr); });
    // Every typed word is new to the dictionary: each must be underlined.
    const int after = int(checker.misspelledRanges(&checked).size());
    if (!pair.ok || checked.toPlainText() != bare.toPlainText() ||
        after != before + pairs * kWords) {
        std::fprintf(stderr, "typing: the keys did not arrive or were not checked (%d -> %d)\n",
                     before, after);
        return false;
    }
    const double perKey = 1e3 / bursts.front().size();
    bench::report("one key typed into the shown summary", "us", bench::scaled(pair.ours, perKey),
                  "same editor, no checker", bench::scaled(pair.theirs, perKey));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bench::Options options(argc, argv);
    const QString childFile =
        options.text("--child-check", QString(), "(run by the benchmark) list the misspelt words");
    const QString childFolder =
        options.text("--child-folder", QString(), "(run by the benchmark) the dictionary folder");
    const bool quick = options.quick();
    const int kilobytes =
        options.integer("--kilobytes", quick ? 50 : 400, "size of the summary (--quick: 50)");
    const int pairs = options.pairs();
    if (!options.check("Spell checking a batch summary: ours beside the hunspell tool and "
                       "Hunspell's own look-ups."))
        return options.helpAsked() ? 0 : 2;
    if (!childFile.isEmpty()) {
        QCoreApplication app(argc, argv);
        return childCheck(childFolder, childFile);
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::ScratchDir scratch;
    // A copy of the dictionary alone keeps any user dictionary of the program folder out of
    // the comparison.
    if (!scratch.isValid() || !bench::copyDictionary(scratch.path())) {
        std::fprintf(stderr, "en_US.dic and en_US.aff not found in %s\n",
                     qPrintable(bench::programFolder()));
        return 1;
    }
    const QStringList dictionary =
        bench::dictionaryWords(scratch.filePath(QStringLiteral("en_US.dic")));
    const QString text = bench::summaryText(dictionary, kilobytes * 1024);
    const QString textFile = scratch.filePath(QStringLiteral("summary.txt"));
    {
        QFile f(textFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
            return 1;
    }

    char title[160];
    std::snprintf(title, sizeof title, "Spell checking a summary of %d KB (%lld lines)", kilobytes,
                  static_cast<long long>(text.count(QLatin1Char('\n'))));
    bench::header(title, pairs);
    common::setProgramFolderOverride(scratch.path());
    platform::SpellChecker checker(common::programFolder());
    if (!checker.isAvailable())
        return 1;
    Hunspell hunspell(QFile::encodeName(scratch.filePath(QStringLiteral("en_US.aff"))).constData(),
                      QFile::encodeName(scratch.filePath(QStringLiteral("en_US.dic"))).constData());
    // The like-for-like comparison leads; the tool's, with its per-line overhead, follows.
    bool ok = wholeTextInProcess(pairs, hunspell, text);
    ok = wholeText(pairs, scratch, textFile) && ok;
    ok = lineChecks(pairs, checker, hunspell, text) && ok;
    ok = editorKeys(pairs, checker, text) && ok;
    return ok ? 0 : 1;
}
