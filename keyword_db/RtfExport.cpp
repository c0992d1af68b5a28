#include "keyword_db/RtfExport.h"

namespace keyword_db {

namespace {
bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QString numberBareControlWord(const QString& line, const QString& word, const QString& number) {
    QString out;
    out.reserve(line.size() + 8);
    const int n = int(line.size());
    const int wordLength = int(word.size());
    int i = 0;
    while (i < n) {
        const QChar c = line.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            ++i;
            continue;
        }
        // A backslash followed by a non-letter is a control symbol ("\\\\", "\\{", "\\'hh"):
        // copy it whole so that the character after it never starts a control word.
        if (i + 1 >= n || !isAsciiLetter(line.at(i + 1))) {
            out += line.mid(i, 2);
            i += 2;
            continue;
        }
        int end = i + 1;
        while (end < n && isAsciiLetter(line.at(end)))
            ++end;
        out += QStringView(line).mid(i, end - i);
        const bool sameWord = end - i == wordLength && QStringView(line).mid(i, end - i) == word;
        const bool hasNumber =
            end < n &&
            (isAsciiDigit(line.at(end)) ||
             (line.at(end) == QLatin1Char('-') && end + 1 < n && isAsciiDigit(line.at(end + 1))));
        if (sameWord && !hasNumber)
            out += number;
        i = end;
    }
    return out;
}

QStringList rewriteLines(const QStringList& lines) {
    QStringList fixed;
    fixed.reserve(lines.size());
    const QString cf = QStringLiteral("\\cf");
    const QString highlight = QStringLiteral("\\highlight");
    for (const QString& line : lines) {
        QString step = numberBareControlWord(line, cf, QStringLiteral("1"));
        step = numberBareControlWord(step, highlight, QStringLiteral("0"));
        fixed.append(step);
    }
    // The paper height goes in as the text stands, wherever the width's text occurs; no line
    // break can be part of it, so each line can take it on its own.
    for (QString& line : fixed)
        line.replace(QStringLiteral("\\paperw255"), QStringLiteral("\\paperw255\\paperh255"));
    return fixed;
}

} // namespace keyword_db
