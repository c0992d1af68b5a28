// Reading a statement's text the way the engine will: the parameters it names and the table
// it reads, with quoted text, bracketed names and comments passed over.
#include "platform/dataset/DatasetQuery.h"

namespace platform {

namespace {

// Besides letters, digits and underscore, '$' continues a name, so ":a$b" yields the parameter
// a$b.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Index just past the quoted text, bracketed name or comment that starts at i, or i itself
// when none starts there.
int skipNonCode(const QString& sql, int i) {
    const int n = static_cast<int>(sql.size());
    const QChar c = sql.at(i);
    // Inside quotes, a doubled quote character stands for itself and does not end the text: in
    // 'it''s' the scan steps over '' and returns just past the last quote. Text left unclosed runs
    // to n, the end of the statement.
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
        int j = i + 1;
        while (j < n) {
            if (sql.at(j) == c) {
                if (j + 1 < n && sql.at(j + 1) == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return n;
    }
    if (c == QLatin1Char('[')) {
        const int end = static_cast<int>(sql.indexOf(QLatin1Char(']'), i + 1));
        return end < 0 ? n : end + 1;
    }
    // A line comment ends just after its newline. An unclosed bracket or block comment, like
    // unclosed quotes, returns n, which ends the caller's loop.
    if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
        const int end = static_cast<int>(sql.indexOf(QLatin1Char('\n'), i + 2));
        return end < 0 ? n : end + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
        const int end = static_cast<int>(sql.indexOf(QLatin1String("*/"), i + 2));
        return end < 0 ? n : end + 2;
    }
    return i;
}

} // namespace

QStringList Query::parseParamNames(const QString& sql) {
    QStringList names;
    const int n = static_cast<int>(sql.size());
    int i = 0;
    while (i < n) {
        const int skipped = skipNonCode(sql, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (sql.at(i) != QLatin1Char(':')) {
            ++i;
            continue;
        }
        if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) { // a "::" cast, not a parameter
            i += 2;
            continue;
        }
        int j = i + 1;
        while (j < n && isNameChar(sql.at(j)))
            ++j;
        // A lone ':' with no name after it, as in ":)", adds nothing. Names compare without regard
        // to case, so ":Id" then ":id" gives only Id, and names keep the order of their first use.
        if (j > i + 1) {
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
        i = j;
    }
    return names;
}

QString Query::tableNameOf(const QString& sql) {
    const int n = static_cast<int>(sql.size());
    int i = 0;
    // Only the first word after the first FROM that stands outside quotes and comments is taken.
    // For example, SELECT a FROM "my""t" gives my"t, and main.t gives main because '.' stops a
    // bare word.
    bool afterFrom = false;
    while (i < n) {
        const QChar c = sql.at(i);
        if (afterFrom && c.isSpace()) {
            ++i;
            continue;
        }
        if (afterFrom) {
            // A quoted or bracketed table name, or a bare word.
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
                const int end = skipNonCode(sql, i);
                // end - i - 2 drops both delimiters. Brackets have no doubled form, so only names
                // in quotes have their doubled quotes collapsed.
                QString name = sql.mid(i + 1, end - i - 2);
                if (c != QLatin1Char('['))
                    name.replace(QString(2, c), QString(c));
                return name;
            }
            // When FROM is followed by something other than a name, such as '(', this loop stops
            // at once and the name is empty.
            int j = i;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            return sql.mid(i, j - i);
        }
        const int skipped = skipNonCode(sql, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        if (isNameChar(c)) {
            int j = i;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            if (sql.mid(i, j - i).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0)
                afterFrom = true;
            i = j;
            continue;
        }
        ++i;
    }
    // Empty when no FROM keyword appears outside quotes and comments.
    return QString();
}

} // namespace platform
