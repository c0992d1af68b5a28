#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A strict reader of comma-separated text as RFC 4180 defines it, the way spreadsheets and
// the agencies' importers read an upload file: records end with CR LF (the last one may
// not), a field is either bare (no comma, quote, CR or LF in it) or enclosed in double
// quotes with every quote inside doubled. Nothing else is accepted: a quote inside a bare
// field, text after a closing quote, or a lone CR or LF outside quotes gives no result.
inline std::optional<QList<QStringList>> readRfc4180(const QString& text) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (n == 0)
        return records;
    for (;;) {
        field.clear();
        if (i < n && text.at(i) == u'"') {
            ++i;
            for (;;) {
                if (i >= n)
                    return std::nullopt; // the closing quote is missing
                if (text.at(i) == u'"') {
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
        } else {
            while (i < n && text.at(i) != u',' && text.at(i) != u'\r' && text.at(i) != u'\n') {
                if (text.at(i) == u'"')
                    return std::nullopt;
                field += text.at(i++);
            }
        }
        record << field;
        if (i >= n) {
            records << record;
            return records;
        }
        if (text.at(i) == u',') {
            ++i;
            continue;
        }
        if (text.at(i) == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
            i += 2;
            records << record;
            record.clear();
            if (i >= n)
                return records;
            continue;
        }
        return std::nullopt; // a lone CR or LF, or text after a closing quote
    }
}
