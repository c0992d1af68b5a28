// The Getty word lists on any files: a list file as found on disk (any encoding, or none)
// merged with any chosen file, written back and read again, as the word-list editor and the
// prompt builder read it; then the editor's Save and the next showing's load. The merge keeps
// the old lines in order, appends each new trimmed line once and only lines that equal no
// other by the list's collation; what is written reads back line for line; a Save sorts the
// rows without losing or changing one.

#include "FuzzSupport.h"

#include "common/AppPaths.h"
#include "common/TextMarks.h"
#include "platform/files/TextFile.h"
#include "tagger/WordLists.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzz::fail(__FILE__, __LINE__, "file written", path);
}

QStringList readLines(const QString& path) {
    QStringList lines;
    QString error;
    if (!platform::readTextLines(path, &lines, nullptr, &error))
        fuzz::fail(__FILE__, __LINE__, "file read", error);
    return lines;
}

QString shown(const QStringList& lines) {
    QStringList parts;
    for (const QString& line : lines.mid(0, 20))
        parts << fuzz::excerpt(line);
    return parts.join(QStringLiteral(" | "));
}

QString shown(const QList<QPair<QString, QString>>& rows) {
    QStringList lines;
    for (const auto& [word, correction] : rows)
        lines << word + QStringLiteral(" => ") + correction;
    return shown(lines);
}

// The rows a list file gives the editor: (word, correction) pairs, or words alone.
using Rows = QList<QPair<QString, QString>>;
Rows rowsOf(const QStringList& lines, bool corrections) {
    const QLatin1String arrow(tagger::kArrow);
    Rows rows;
    for (const QString& line : lines) {
        if (corrections) {
            const qsizetype at = line.indexOf(arrow);
            if (at < 0)
                continue;
            const QString word = common::trimControls(line.left(at));
            if (word.isEmpty())
                continue; // a row Save drops
            rows.append({word, common::trimControls(line.mid(at + arrow.size()))});
        } else {
            const QString word = common::trimControls(line);
            if (!word.isEmpty())
                rows.append({word, QString()});
        }
    }
    return rows;
}

// The lines the editor's Save writes for rows.
QStringList savedLines(const Rows& rows, bool corrections) {
    QStringList lines;
    for (const auto& [word, correction] : rows)
        lines << (corrections ? word + QLatin1String(tagger::kArrow) + correction : word);
    tagger::sortWordList(lines);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The lists are ordered by the user's locale; take a real one rather than C.
    qputenv("LC_ALL", "en_US.UTF-8");
    return 0;
}

// The input: a byte of switches (bit 0: the corrections list, bit 1: the list file exists),
// two bytes giving the length of the list file, its bytes, then the chosen file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 4096)
        return 0;
    const bool corrections = data[0] & 1;
    const bool listExists = data[0] & 2;
    const size_t listSize = std::min<size_t>(size - 3, size_t(data[1]) | (size_t(data[2]) << 8));
    const QByteArray listBytes(reinterpret_cast<const char*>(data + 3), qsizetype(listSize));
    const QByteArray chosenBytes(reinterpret_cast<const char*>(data + 3 + listSize),
                                 qsizetype(size - 3 - listSize));

    const QString listPath = folder().filePath(QLatin1String(
        corrections ? common::GettyCorrectionsFileName : common::GettyBlacklistFileName));
    const QString chosenPath = folder().filePath(QStringLiteral("chosen.txt"));
    QFile::remove(listPath);
    if (listExists)
        writeBytes(listPath, listBytes);
    writeBytes(chosenPath, chosenBytes);

    // The merge, as the editor makes it.
    const QStringList old = listExists ? readLines(listPath) : QStringList();
    const QStringList chosen = readLines(chosenPath);
    QStringList merged = old;
    const int taken = tagger::mergeWordList(merged, chosen, corrections);
    QString error;
    if (!platform::writeTextLines(listPath, merged, platform::TextEncoding::Utf8, &error))
        fuzz::fail(__FILE__, __LINE__, "list written", error);

    const QString context = QStringLiteral("old: %1\nchosen: %2\nmerged: %3")
                                .arg(shown(old), shown(chosen), shown(merged));
    FUZZ_CHECK(merged.size() == old.size() + taken && merged.mid(0, old.size()) == old, context);
    const QStringList added = merged.mid(old.size());
    for (const QString& line : added) {
        FUZZ_CHECK(!line.isEmpty() && line == common::trimControls(line), context);
        FUZZ_CHECK(!corrections || line.contains(QLatin1String(tagger::kArrow)), context);
        FUZZ_CHECK(chosen.contains(line) || std::any_of(chosen.begin(), chosen.end(),
                                                        [&](const QString& c) {
                                                            return common::trimControls(c) == line;
                                                        }),
                   context);
    }
    // Each added line equals no other line; every line it could have taken is there. Pairs
    // are compared one by one, so only for lists of a modest length.
    if (merged.size() <= 300 && chosen.size() <= 300) {
        for (qsizetype i = old.size(); i < merged.size(); ++i) {
            for (qsizetype j = 0; j < i; ++j)
                FUZZ_CHECK(tagger::compareWords(merged[i], merged[j]) != 0,
                           QStringLiteral("%1 equals %2\n%3")
                               .arg(fuzz::excerpt(merged[i]), fuzz::excerpt(merged[j]), context));
        }
        for (const QString& raw : chosen) {
            const QString line = common::trimControls(raw);
            if (line.isEmpty() || (corrections && !line.contains(QLatin1String(tagger::kArrow))))
                continue;
            FUZZ_CHECK(
                std::any_of(merged.begin(), merged.end(),
                            [&](const QString& m) { return tagger::compareWords(m, line) == 0; }),
                QStringLiteral("%1 neither taken nor present\n%2")
                    .arg(fuzz::excerpt(line), context));
        }
    }

    // What the editor and the prompt builder read next is what was written.
    const QStringList reread = readLines(listPath);
    FUZZ_CHECK(reread == merged, QStringLiteral("read back: %1\n%2").arg(shown(reread), context));

    // Save writes the rows sorted; the next showing loads the same rows.
    const Rows rows = rowsOf(reread, corrections);
    const QStringList saved = savedLines(rows, corrections);
    for (qsizetype i = 1; i < saved.size(); ++i)
        FUZZ_CHECK(tagger::compareWords(saved[i - 1], saved[i]) <= 0,
                   QStringLiteral("out of order: %1 before %2")
                       .arg(fuzz::excerpt(saved[i - 1]), fuzz::excerpt(saved[i])));
    if (!platform::writeTextLines(listPath, saved, platform::TextEncoding::Utf8, &error))
        fuzz::fail(__FILE__, __LINE__, "list saved", error);
    Rows before = rows;
    Rows after = rowsOf(readLines(listPath), corrections);
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    FUZZ_CHECK(after == before,
               QStringLiteral("rows before Save: %1\nafter: %2").arg(shown(before), shown(after)));
    return 0;
}
