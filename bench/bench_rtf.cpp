// Reading and writing rich text. No other program reads or writes our RTF into a Qt document
// (converters such as unrtf or pandoc produce other documents, and Qt's own HTML and Markdown
// round trips are other work), so each figure stands beside the physical floor of the same job,
// in the same process, in interleaved pairs:
//   read    ours: the file's bytes read and parsed into a new document. Floor: the same bytes
//           read, and the very same document built from its runs (each paragraph and each
//           piece of text with its format, taken from our result beforehand) in one edit
//           block with undo off, as the reader builds it: everything but the parsing. Both
//           documents must be equal, paragraph by paragraph and run by run.
//   write   ours: the document written as RTF. Floor: a walk over the same document's runs
//           that copies their text and reads their formats, the least any writer does.
//   editor  ours: the RTF loaded into a shown rich editor and painted. Floor: the same runs
//           built into the same kind of editor, of the same size, and painted.
// Documents: a batch summary of about 200 KB (bold titles, a yellow mark, accented letters and
// a euro sign), and a hostile text naming tens of thousands of fonts, one word each, whose
// reading once grew with the square of the number of fonts; the last line compares its
// reading time at two sizes, and the floor's, with what linear growth would give.

#include "Paired.h"
#include "SampleText.h"

#include "platform/richtext/RichEdit.h"
#include "platform/richtext/Rtf.h"

#include <QApplication>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <vector>

namespace {

struct Run {
    QString text;
    QTextCharFormat format;
};

struct Paragraph {
    QTextBlockFormat format;
    QTextCharFormat charFormat;
    std::vector<Run> runs;
};

std::vector<Paragraph> paragraphsOf(const QTextDocument& doc) {
    std::vector<Paragraph> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        Paragraph p{b.blockFormat(), b.charFormat(), {}};
        for (auto it = b.begin(); !it.atEnd(); ++it)
            p.runs.push_back({it.fragment().text(), it.fragment().charFormat()});
        out.push_back(std::move(p));
    }
    return out;
}

bool sameParagraphs(const std::vector<Paragraph>& a, const std::vector<Paragraph>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].format != b[i].format || a[i].charFormat != b[i].charFormat ||
            a[i].runs.size() != b[i].runs.size())
            return false;
        for (size_t k = 0; k < a[i].runs.size(); ++k)
            if (a[i].runs[k].text != b[i].runs[k].text ||
                a[i].runs[k].format != b[i].runs[k].format)
                return false;
    }
    return true;
}

// The floor of reading: the same document, from its runs, built the way the reader builds it.
void build(const std::vector<Paragraph>& paragraphs, QTextDocument& doc) {
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    doc.clear();
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const Paragraph& p = paragraphs[i];
        if (i == 0) {
            cursor.setBlockFormat(p.format);
            cursor.setBlockCharFormat(p.charFormat);
        } else {
            cursor.insertBlock(p.format, p.charFormat);
        }
        for (const Run& r : p.runs)
            cursor.insertText(r.text, r.format);
    }
    cursor.endEditBlock();
    doc.setUndoRedoEnabled(undo);
}

// The floor of writing: every run visited, its text copied and its format read.
QByteArray walk(const QTextDocument& doc, qsizetype reserve) {
    QByteArray out;
    out.reserve(reserve);
    int formats = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            formats += f.charFormat().fontWeight();
            out += f.text().toUtf8();
        }
        out += "\r\n";
    }
    out += QByteArray::number(formats);
    return out;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

void summary(QTextDocument& doc, const QStringList& dictionary) {
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat plain;
    QTextCharFormat yellow;
    yellow.setBackground(QColor(255, 255, 0));
    QTextCursor c(&doc);
    const QStringList lines = bench::summaryText(dictionary, 200 * 1024).split(QLatin1Char('\n'));
    bool title = true;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            c.insertBlock();
        const QString& line = lines.at(i);
        if (title && !line.isEmpty()) {
            c.insertText(line, bold);
        } else if (line.count(QLatin1Char(',')) > 10) {
            // A keyword line: the first keyword marked, a café and a price in euros.
            const int comma = int(line.indexOf(QLatin1Char(',')));
            c.insertText(line.left(comma), yellow);
            c.insertText(line.mid(comma) + QString::fromUtf8(", café, 5 €"), plain);
        } else {
            c.insertText(line, plain);
        }
        title = line == QLatin1String("-----");
    }
}

// One word per font, all in one paragraph, as the hostile text had it.
QByteArray manyFonts(int count) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl";
    for (int i = 0; i < count; ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fnil Font " + QByteArray::number(i) + ";}";
    rtf += "}\r\n";
    for (int i = 0; i < count; ++i)
        rtf += "\\f" + QByteArray::number(i) + " word ";
    rtf += "}";
    return rtf;
}

// Reading one RTF file against building its document; returns the minima (ours, floor).
std::pair<double, double> readPair(const char* what, int pairs, const QString& file, bool* ok) {
    QTextDocument reference;
    platform::rtf::read(readFile(file), reference);
    const std::vector<Paragraph> paragraphs = paragraphsOf(reference);
    QTextDocument ours;
    QTextDocument floor;
    const bench::Pair pair = bench::interleaveTimed(
        pairs, [&](int) { platform::rtf::read(readFile(file), ours); },
        [&](int) {
            readFile(file);
            build(paragraphs, floor);
        });
    if (!pair.ok || !sameParagraphs(paragraphsOf(ours), paragraphsOf(floor))) {
        std::fprintf(stderr, "%s: the built document differs from the one read\n", what);
        *ok = false;
        return {0, 0};
    }
    bench::report(what, "ms", pair.ours, "bytes + build it", pair.theirs);
    return {bench::figures(pair.ours).min, bench::figures(pair.theirs).min};
}

bool editorPair(const char* what, int pairs, const QString& file) {
    const QByteArray bytes = readFile(file);
    QTextDocument reference;
    platform::rtf::read(bytes, reference);
    const std::vector<Paragraph> paragraphs = paragraphsOf(reference);
    platform::RichEdit ours;
    platform::RichEdit floor;
    for (platform::RichEdit* e : {&ours, &floor}) {
        e->resize(600, 400);
        e->show();
    }
    QCoreApplication::processEvents();
    const bench::Pair pair = bench::interleaveTimed(
        pairs,
        [&](int) {
            ours.loadRtf(bytes);
            QCoreApplication::processEvents();
        },
        [&](int) {
            build(paragraphs, *floor.document());
            floor.setTextCursor(QTextCursor(floor.document()));
            QCoreApplication::processEvents();
        });
    if (!pair.ok || !sameParagraphs(paragraphsOf(*ours.document()), paragraphs)) {
        std::fprintf(stderr, "%s: the editor does not show the document read\n", what);
        return false;
    }
    bench::report(what, "ms", pair.ours, "build it in an editor", pair.theirs);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bench::Options options(argc, argv);
    const bool quick = options.quick();
    const int fonts = options.integer("--fonts", quick ? 6000 : 48000,
                                      "fonts of the hostile text (--quick: 6000); the growth "
                                      "line also reads a sixth of them");
    const int pairs = options.pairs();
    if (!options.check("Reading and writing RTF: ours beside the physical floor of the same "
                       "document."))
        return options.helpAsked() ? 0 : 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::ScratchDir scratch;
    const QStringList dictionary = bench::dictionaryWords(QCoreApplication::applicationDirPath() +
                                                          QStringLiteral("/../en_US.dic"));
    if (!scratch.isValid() || dictionary.size() < 1000 || fonts < 6) {
        std::fprintf(stderr, "no scratch folder, en_US.dic not found, or too few fonts\n");
        return 1;
    }

    QTextDocument doc;
    summary(doc, dictionary);
    const QByteArray rtf = platform::rtf::write(doc);
    const QString summaryFile = scratch.filePath(QStringLiteral("summary.rtf"));
    const int counts[2] = {fonts / 6, fonts};
    QString fontFiles[2];
    bool ok = writeFile(summaryFile, rtf);
    for (int k = 0; k < 2; ++k) {
        fontFiles[k] = scratch.filePath(QStringLiteral("fonts-%1.rtf").arg(counts[k]));
        ok = writeFile(fontFiles[k], manyFonts(counts[k])) && ok;
    }
    if (!ok)
        return 1;

    char title[160];
    std::snprintf(title, sizeof title,
                  "RTF: a summary of %d characters (%.0f KB of RTF); %d and %d fonts",
                  doc.characterCount(), rtf.size() / 1024.0, counts[0], counts[1]);
    bench::header(title, pairs);

    QByteArray written;
    QByteArray walked;
    const bench::Pair write = bench::interleaveTimed(
        pairs, [&](int) { written = platform::rtf::write(doc); },
        [&](int) { walked = walk(doc, rtf.size()); });
    if (!write.ok || written != rtf)
        return 1;
    bench::report("summary: write", "ms", write.ours, "walk its runs", write.theirs);
    readPair("summary: read", pairs, summaryFile, &ok);
    ok = editorPair("summary: into a shown editor", pairs, summaryFile) && ok;

    std::pair<double, double> reads[2];
    for (int k = 0; k < 2; ++k) {
        char what[64];
        std::snprintf(what, sizeof what, "%d fonts: read", counts[k]);
        reads[k] = readPair(what, pairs, fontFiles[k], &ok);
    }
    char what[64];
    std::snprintf(what, sizeof what, "%d fonts: into a shown editor", counts[1]);
    ok = editorPair(what, pairs, fontFiles[1]) && ok;
    std::printf("reading %d fonts took %.1f times as long as %d fonts, building their document "
                "%.1f times (linear: %.1f; minima)\n",
                counts[1], reads[1].first / std::max(reads[0].first, 0.001), counts[0],
                reads[1].second / std::max(reads[0].second, 0.001), double(counts[1]) / counts[0]);
    return ok ? 0 : 1;
}
