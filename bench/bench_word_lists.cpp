// Merging another file into a Getty word list, as the word-list editor's "Update dictionary" and
// "Update blacklist" do: read the list file and the chosen file, take every trimmed line of the
// chosen file that is not empty (for the corrections list, only one holding "->") and that
// equals no line of the list without regard to case, append it, and write the list back with
// CR LF after every line.
//
// Both sides are whole processes, timed by the kernel, on the same two files, and their output
// files must be byte for byte the same or the benchmark fails:
//   ours    this program re-run with --child-list/--child-chosen/--child-out: the editor's own
//           reading (byte-order mark and encoding detection), merge and writing;
//   theirs  awk (mawk, Debian's own; the same merge in perl takes as long), remembering the
//           list's lines lower-cased in a hash and printing what it takes. No tool does this
//           merge in one go: sort -u, comm and join reorder the lines, and the merge must keep
//           them in place.
// The copy of the list to its ".bak" file that precedes a real merge is left out on both sides.
// The last line runs both on two empty files: what starting the process costs by itself.
//
// Our comparison follows the user's locale collation (case-insensitive); awk's tolower() is
// ASCII only. The generated lines are ASCII, where the two agree, and the check proves it.

#include "Paired.h"
#include "SampleText.h"

#include "platform/files/TextFile.h"
#include "tagger/WordLists.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <cstdio>

namespace {

// Lower-case words of 4 to 10 letters, the same on every run.
class Words : public bench::Random {
public:
    using bench::Random::Random;
    QString word() {
        const int length = 4 + int(next() % 7);
        QString w;
        for (int i = 0; i < length; ++i)
            w += QChar(char16_t(u'a' + next() % 26));
        return w;
    }
};

QString entry(Words& words, bool corrections) {
    if (corrections)
        return words.word() + QLatin1String("->") + words.word();
    // A blacklist holds single words and a few phrases.
    return words.next() % 5 == 0 ? words.word() + QLatin1Char(' ') + words.word() : words.word();
}

// The list, and a chosen file in which about half the lines are the list's own (some in capitals,
// some with blanks or tabs around them), some repeat within the file, some are empty, some lack
// "->", and the rest are new.
void makeFiles(const QString& listPath, const QString& chosenPath, int lines, bool corrections) {
    Words words(corrections ? 7 : 11);
    QStringList list;
    list.reserve(lines);
    for (int i = 0; i < lines; ++i)
        list << entry(words, corrections);
    QStringList chosen;
    chosen.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        const quint32 pick = words.next() % 20;
        if (pick < 6)
            chosen << list.at(int(words.next() % quint32(lines)));
        else if (pick < 8)
            chosen << list.at(int(words.next() % quint32(lines))).toUpper();
        else if (pick < 10)
            chosen << QLatin1String(" \t") + list.at(int(words.next() % quint32(lines))) +
                          QLatin1Char(' ');
        else if (pick < 11 && !chosen.isEmpty())
            chosen << chosen.at(int(words.next() % quint32(chosen.size())));
        else if (pick < 12)
            chosen << QString();
        else if (pick < 13)
            chosen << words.word();
        else
            chosen << entry(words, corrections);
    }
    platform::writeTextLines(listPath, list, platform::TextEncoding::Utf8);
    platform::writeTextLines(chosenPath, chosen, platform::TextEncoding::Utf8);
}

// The merge, in awk: lines end with CR LF on both sides of the pipe.
QString awkProgram(bool corrections) {
    QString p = QStringLiteral(
        "BEGIN { RS = \"\\r\\n\"; ORS = \"\\r\\n\" }\n"
        "FILENAME == ARGV[1] { seen[tolower($0)] = 1; print; next }\n"
        "{ line = $0; sub(/^[\\001- ]+/, \"\", line); sub(/[\\001- ]+$/, \"\", line)\n"
        "  if (line == \"\"%1) next\n"
        "  key = tolower(line); if (key in seen) next\n"
        "  seen[key] = 1; print line }\n");
    return p.arg(corrections ? QStringLiteral(" || index(line, \"->\") == 0") : QString());
}

int childMerge(const QString& listPath, const QString& chosenPath, const QString& outPath,
               bool corrections) {
    QStringList list;
    QStringList chosen;
    QString error;
    if (!platform::readTextLines(listPath, &list, nullptr, &error) ||
        !platform::readTextLines(chosenPath, &chosen, nullptr, &error)) {
        std::fprintf(stderr, "cannot read: %s\n", qPrintable(error));
        return 1;
    }
    const int taken = tagger::mergeWordList(list, chosen, corrections);
    if (!platform::writeTextLines(outPath, list, platform::TextEncoding::Utf8, &error)) {
        std::fprintf(stderr, "cannot write: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d\n", taken);
    return 0;
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One interleaved measurement of both merges; false when a run failed or the outputs differ.
bool measure(const char* what, int pairs, const QString& self, const QString& awk,
             const QString& list, const QString& chosen, const QString& dir, bool corrections) {
    const QString oursOut = dir + QStringLiteral("/ours.txt");
    const QString theirsOut = dir + QStringLiteral("/theirs.txt");
    QStringList oursArgs{
        self,   QStringLiteral("--child-list"), list,   QStringLiteral("--child-chosen"),
        chosen, QStringLiteral("--child-out"),  oursOut};
    if (!corrections)
        oursArgs << QStringLiteral("--child-blacklist");
    const QStringList theirsArgs{awk, awkProgram(corrections), list, chosen};
    const bench::PairSet set = bench::interleaveMany(
        pairs, [&] { return bench::processFigures(bench::runProcess(oursArgs)); },
        [&] { return bench::processFigures(bench::runProcess(theirsArgs, theirsOut)); });
    if (!set.ok) {
        std::fprintf(stderr, "%s: a run failed\n", what);
        return false;
    }
    const QByteArray a = contents(oursOut);
    const QByteArray b = contents(theirsOut);
    if (a != b) {
        std::fprintf(stderr, "%s: the outputs differ (%lld and %lld bytes)\n", what,
                     static_cast<long long>(a.size()), static_cast<long long>(b.size()));
        return false;
    }
    bench::reportProcesses(what, set, "awk");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::Options options(argc, argv);
    const QString childList =
        options.text("--child-list", QString(), "(run by the benchmark) merge into this list");
    const QString childChosen =
        options.text("--child-chosen", QString(), "(run by the benchmark) the chosen file");
    const QString childOut =
        options.text("--child-out", QString(), "(run by the benchmark) where the list goes");
    const bool childBlacklist =
        options.flag("--child-blacklist", "(run by the benchmark) merge as the blacklist");
    const bool quick = options.quick();
    const int lines = options.integer("--lines", quick ? 20000 : 200000,
                                      "lines in the list and in the chosen file (--quick: 20000)");
    const int pairs = options.pairs();
    if (!options.check("Merging a file into the Getty word lists: ours beside awk, both as "
                       "whole processes writing the same bytes."))
        return options.helpAsked() ? 0 : 2;
    if (!childList.isEmpty())
        return childMerge(childList, childChosen, childOut, !childBlacklist);

    const QString awk = bench::findTool(QStringLiteral("mawk")).isEmpty()
                            ? bench::findTool(QStringLiteral("awk"))
                            : bench::findTool(QStringLiteral("mawk"));
    if (awk.isEmpty()) {
        std::fprintf(stderr, "awk is not installed\n");
        return 1;
    }
    bench::ScratchDir scratch;
    if (!scratch.isValid() || lines < 1) {
        std::fprintf(stderr, "no scratch folder, or no lines to merge\n");
        return 1;
    }
    const QString self = bench::selfExecutable();
    char title[160];
    std::snprintf(title, sizeof title,
                  "Word-list merge: %d lines into %d, collation of locale %s; awk is %s", lines,
                  lines, qPrintable(QLocale::system().name()), qPrintable(awk));
    bench::header(title, pairs);

    bool ok = true;
    for (const bool corrections : {true, false}) {
        const QString list = scratch.filePath(corrections ? QStringLiteral("GettyDict.txt")
                                                          : QStringLiteral("GettyBlackList.txt"));
        const QString chosen = scratch.filePath(QStringLiteral("chosen.txt"));
        makeFiles(list, chosen, lines, corrections);
        ok = measure(corrections ? "corrections list" : "blacklist", pairs, self, awk, list, chosen,
                     scratch.path(), corrections) &&
             ok;
    }
    const QString empty = scratch.filePath(QStringLiteral("empty.txt"));
    QFile(empty).open(QIODevice::WriteOnly);
    ok = measure("start-up alone (empty files)", pairs, self, awk, empty, empty, scratch.path(),
                 true) &&
         ok;
    return ok ? 0 : 1;
}
