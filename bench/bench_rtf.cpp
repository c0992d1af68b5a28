// Reading and writing rich text: our RTF reader and writer beside Qt's own HTML reader and
// writer on the same documents (the other tool), for a batch summary of 200 KB and for a
// hostile text naming tens of thousands of fonts, whose reading once grew with the square of
// the number of fonts (Qt's HTML reader still does; it is timed up to 12,000 fonts). The last
// column is ours divided by the other.
//
//   bench_rtf [fonts]    (default 50000; the growth line compares with a sixth of it)

#include "platform/RichEdit.h"
#include "platform/Rtf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The best of a few runs, in milliseconds.
double bestOf(int runs, const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

// `other` 0: not timed.
void row(const char* what, double ours, double other) {
    if (other > 0)
        std::printf("%-44s %10.1f ms %10.1f ms %8.2f\n", what, ours, other, ours / other);
    else
        std::printf("%-44s %10.1f ms %13s %8s\n", what, ours, "-", "-");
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

// The same text as HTML, one span per font.
QString manyFontsHtml(int count) {
    QString html = QStringLiteral("<html><body><p>");
    for (int i = 0; i < count; ++i)
        html += QStringLiteral("<span style=\"font-family:'Font %1'\">word </span>").arg(i);
    html += QStringLiteral("</p></body></html>");
    return html;
}

void summary(QTextDocument& doc) {
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat plain;
    QTextCharFormat yellow;
    yellow.setBackground(QColor(255, 255, 0));
    QTextCursor c(&doc);
    for (int i = 0; doc.characterCount() < 200 * 1024; ++i) {
        c.insertText(QStringLiteral("IMAGE TITLE %1").arg(i), bold);
        c.insertText(QString::fromUtf8("\n\nA description of the photo, café and €\n\n"), plain);
        c.insertText(QStringLiteral("sky"), yellow);
        c.insertText(QStringLiteral(", blue, cloud, summer, nature, landscape\n-----\n"), plain);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int fonts = argc > 1 ? std::max(60, atoi(argv[1])) : 50000;
    using namespace platform;

    std::printf("%-44s %13s %13s %8s\n", "", "RTF (ours)", "HTML (Qt)", "ratio");

    QTextDocument doc;
    summary(doc);
    QByteArray rtf;
    QString html;
    row("200 KB summary: write", bestOf(5, [&] { rtf = rtf::write(doc); }),
        bestOf(5, [&] { html = doc.toHtml(); }));
    row("200 KB summary: read",
        bestOf(5,
               [&] {
                   QTextDocument d;
                   rtf::read(rtf, d);
               }),
        bestOf(5, [&] {
            QTextDocument d;
            d.setHtml(html);
        }));

    {
        RichEdit edit;
        edit.resize(600, 400);
        edit.show();
        QTextEdit qtEdit;
        qtEdit.resize(600, 400);
        qtEdit.show();
        row("200 KB summary: into a shown editor",
            bestOf(3,
                   [&] {
                       edit.loadRtf(rtf);
                       QCoreApplication::processEvents();
                   }),
            bestOf(3, [&] {
                qtEdit.setHtml(html);
                QCoreApplication::processEvents();
            }));
        row("200 KB summary: saved from the editor", bestOf(5, [&] { rtf = edit.saveRtf(); }),
            bestOf(5, [&] { html = qtEdit.toHtml(); }));
    }

    // Qt's HTML reader slows down with the square of the fonts (as our reader once did), so
    // it is timed only up to this many; past it the line shows our figure alone.
    const int otherLimit = 12000;
    double reads[2] = {0, 0};
    const int counts[2] = {fonts / 6, fonts};
    for (int k = 0; k < 2; ++k) {
        const QByteArray many = manyFonts(counts[k]);
        reads[k] = bestOf(3, [&] {
            QTextDocument d;
            rtf::read(many, d);
        });
        double other = 0;
        if (counts[k] <= otherLimit) {
            const QString manyHtml = manyFontsHtml(counts[k]);
            other = bestOf(1, [&] {
                QTextDocument d;
                d.setHtml(manyHtml);
            });
        }
        char what[64];
        std::snprintf(what, sizeof what, "%d fonts (%.1f MB): read", counts[k], many.size() / 1e6);
        row(what, reads[k], other);
    }
    std::printf("reading %d fonts took %.1f times as long as %d fonts (linear: %.1f)\n", counts[1],
                reads[1] / std::max(reads[0], 0.001), counts[0], double(counts[1]) / counts[0]);

    // In an editor that is shown, as a stored summary or a paste reaches the user: read, laid
    // out and painted.
    for (const int count : counts) {
        const QByteArray many = manyFonts(count);
        RichEdit edit;
        edit.resize(600, 400);
        edit.show();
        const double load = bestOf(1, [&] {
            edit.loadRtf(many);
            QCoreApplication::processEvents();
        });
        double other = 0;
        if (count <= otherLimit) {
            const QString manyHtml = manyFontsHtml(count);
            QTextEdit qtEdit;
            qtEdit.resize(600, 400);
            qtEdit.show();
            other = bestOf(1, [&] {
                qtEdit.setHtml(manyHtml);
                QCoreApplication::processEvents();
            });
        }
        char what[64];
        std::snprintf(what, sizeof what, "%d fonts: into a shown editor", count);
        row(what, load, other);
    }
    return 0;
}
