/*
 * Helpers for the fuzz targets. They start one headless application, report a failed check
 * together with the current input's name and then abort, and flatten a document into its text plus
 * one format string per character. They also give a printable ASCII excerpt of a text. viewOf
 * walks blocks and fragments, and formatOf describes a character's weight, style, size, font and
 * colours.
 */
#include "FuzzSupport.h"

#include "platform/richtext/Rtf.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

// This name appears in every failure report until setCurrentInput replaces it.
QString g_input = QStringLiteral("(libFuzzer input)");

QString formatOf(const QTextDocument& doc, const QTextCharFormat& f) {
    QString family = platform::rtf::fontNameOf(f);
    if (family.isEmpty())
        family = doc.defaultFont().family();
    // A missing or zero size falls back to the document's default font size.
    const qreal pt = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0
                         ? f.fontPointSize()
                         : doc.defaultFont().pointSizeF();
    auto colour = [](const QTextCharFormat& format, int property) {
        const QBrush brush = format.brushProperty(property);
        // A property that is set but has no brush reads as "none", just like an unset one.
        return format.hasProperty(property) && brush.style() != Qt::NoBrush
                   ? brush.color().name()
                   : QStringLiteral("none");
    };
    return QStringLiteral("%1%2%3%4 %5pt [%6] fg=%7 bg=%8")
        .arg(f.fontWeight() > QFont::Medium ? "B" : "-")
        .arg(f.fontItalic() ? "I" : "-")
        .arg(f.fontUnderline() ? "U" : "-")
        .arg(f.fontStrikeOut() ? "S" : "-")
        .arg(qRound(pt * 2) / 2.0)
        .arg(family, colour(f, QTextFormat::ForegroundBrush),
             colour(f, QTextFormat::BackgroundBrush));
}

} // namespace

void ensureGuiApplication() {
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // These are static because QGuiApplication keeps references to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends: destroying it among the static objects at exit crashes.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);
}

void setCurrentInput(const QString& name) {
    g_input = name;
}

void fail(const char* file, int line, const char* condition, const QString& detail) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n  input: %s\n  %s\n", file, line, condition,
                 qPrintable(g_input), qPrintable(detail));
    std::fflush(stderr);
    // abort rather than exit, so the run ends as a crash.
    std::abort();
}

DocumentView viewOf(const QTextDocument& document) {
    DocumentView view;
    for (QTextBlock b = document.begin(); b != document.end(); b = b.next()) {
        // Blocks are joined by '\n', and each block's end adds "|" to formats, so formats[i]
        // matches text[i]; for "ab" and "c", formats holds a, b, |, c, |.
        if (b != document.begin())
            view.text += QLatin1Char('\n');
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            view.text += fragment.text();
            const QString format = formatOf(document, fragment.charFormat());
            for (int i = 0; i < fragment.length(); ++i)
                view.formats << format;
        }
        view.formats << QStringLiteral("|");
    }
    return view;
}

QString excerpt(const QString& text) {
    QString out;
    for (const QChar c : text.left(400)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else if (c.unicode() > 0x7E)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    // The cut falls after 400 characters of the original, before escaping, and a cut is marked
    // with "...".
    return text.size() > 400 ? out + QStringLiteral("...") : out;
}

} // namespace fuzz
