// The connection's LIKE: the engine's own rules, also for BLOB values.
#include "platform/dataset/Dataset.h"
#include "platform/dataset/SqlLike.h"

#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// An in-memory database, with or without our like().
class Memory {
public:
    // Opens a fresh in-memory database. With ours set, it registers like() so that LIKE on this
    // connection runs through it; otherwise the engine's built-in LIKE answers, and the tests
    // compare the two.
    explicit Memory(bool ours) {
        sqlite3_open(":memory:", &m_db);
        if (ours)
            platform::sqllike::registerLike(m_db);
    }
    // The handle is closed here. Copying is deleted so that only one object ever closes a given
    // handle.
    ~Memory() { sqlite3_close(m_db); }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    // Runs statements whose rows are not wanted. A failing statement is reported as a test failure
    // carrying the engine's message, which sqlite3_exec allocates and sqlite3_free releases.
    void exec(const QString& sql) {
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            QTest::qFail(error ? error : "statement failed", __FILE__, __LINE__);
            sqlite3_free(error);
        }
    }
    // The first column of the first row as text; "<null>" for NULL, "<error: ...>" on failure.
    QString value(const QString& sql) {
        sqlite3_stmt* stmt = nullptr;
        // This result stays when the statement yields no row, i.e. sqlite3_step returns
        // SQLITE_DONE.
        QString result = QStringLiteral("<no row>");
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return QStringLiteral("<error: %1>").arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
        // Only one step is taken, so only the first row is ever read. An error raised while
        // evaluating, such as from like(), shows up here rather than at prepare.
        const int rc = sqlite3_step(stmt);
        // The type is checked first because sqlite3_column_text returns a null pointer for NULL.
        // Other values come back as their text form, so a LIKE result reads as "1" or "0".
        if (rc == SQLITE_ROW)
            result = sqlite3_column_type(stmt, 0) == SQLITE_NULL
                         ? QStringLiteral("<null>")
                         : QString::fromUtf8(
                               reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        else if (rc != SQLITE_DONE)
            result = QStringLiteral("<error: %1>").arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
        // Reached on every path after a successful prepare, so the statement is always finalized.
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3* m_db = nullptr;
};

// Every string of 0 to maxLength characters over the alphabet.
QStringList strings(const QStringList& alphabet, int maxLength) {
    // The empty string is included, so length 0 is covered. previous holds only the strings of the
    // last length built. Example: 5 letters and maxLength 3 give 1 + 5 + 25 + 125 = 156 strings.
    QStringList all{QString()};
    QStringList previous{QString()};
    for (int length = 1; length <= maxLength; ++length) {
        QStringList next;
        for (const QString& stem : previous)
            for (const QString& c : alphabet)
                next << stem + c;
        all << next;
        previous = next;
    }
    return all;
}

// Makes an SQL string literal by doubling each single quote; it's becomes 'it''s'.
QString quoted(QString text) {
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// One digit per pattern and text pair: what `t LIKE p [ESCAPE e]` gives on the connection.
QString allResults(Memory& db, const QStringList& patterns, const QStringList& texts,
                   const QString& escape) {
    // INTEGER PRIMARY KEY numbers rows in insertion order. The ORDER BY on n below uses this to
    // fix the digit order.
    db.exec(QStringLiteral("CREATE TABLE p (n INTEGER PRIMARY KEY, v TEXT)"));
    db.exec(QStringLiteral("CREATE TABLE t (n INTEGER PRIMARY KEY, v TEXT)"));
    for (const QString& p : patterns)
        db.exec(QStringLiteral("INSERT INTO p (v) VALUES (%1)").arg(quoted(p)));
    for (const QString& t : texts)
        db.exec(QStringLiteral("INSERT INTO t (v) VALUES (%1)").arg(quoted(t)));
    // escape is pasted in as an SQL expression, so callers pass it already quoted, e.g. '\'.
    const QString like = escape.isEmpty() ? QStringLiteral("t.v LIKE p.v")
                                          : QStringLiteral("t.v LIKE p.v ESCAPE %1").arg(escape);
    // The cross join gives every pattern and text pair in pattern-major order. The digit for
    // pattern i and text j sits at position i * texts.size() + j. group_concat skips NULLs, so a
    // missing result would shorten the string.
    return db.value(QStringLiteral("SELECT group_concat(r, '') FROM (SELECT %1 AS r FROM p, t "
                                   "ORDER BY p.n, t.n)")
                        .arg(like));
}

} // namespace

class TestSqlLike : public QObject {
    Q_OBJECT
private slots:
    // On text our like() gives what the engine's own gives, for every short pattern.
    void agreesWithTheEngineOnText_data() {
        QTest::addColumn<QStringList>("patternAlphabet");
        QTest::addColumn<QStringList>("textAlphabet");
        QTest::addColumn<QString>("escape");
        QTest::addColumn<bool>("containsOnly");
        // The pattern alphabet mixes both wildcards with letters in either case and a two-byte
        // letter.
        QTest::newRow("wildcards and case") << QStringList{"a", "B", "%", "_", "é"}
                                            << QStringList{"a", "A", "b", "é"} << "" << false;
        // The escape is a backslash, and both alphabets contain it. This produces escaped
        // wildcards, an escaped escape and an escape at the very end of a pattern.
        QTest::newRow("with an escape") << QStringList{"a", "%", "_", "\\"}
                                        << QStringList{"a", "%", "_", "\\"} << "'\\'" << false;
        // The built-in LIKE folds only ASCII case, so é and É must not match each other.
        QTest::newRow("non-ASCII letters keep their case")
            << QStringList{"é", "É", "%"} << QStringList{"é", "É", "x"} << "" << false;
        // "%word%", the searches' own form, inside longer texts.
        QTest::newRow("word anywhere")
            << QStringList{"a", "B", "b"} << QStringList{"a", "A", "b", "B"} << "" << true;
        // The letters take two, three and four bytes in UTF-8, so matching cannot assume one byte
        // per character.
        QTest::newRow("word anywhere, beyond ASCII")
            << QStringList{"a", "é", "日", "😀"} << QStringList{"A", "é", "É", "日", "😀"} << ""
            << true;
    }
    void agreesWithTheEngineOnText() {
        QFETCH(QStringList, patternAlphabet);
        QFETCH(QStringList, textAlphabet);
        QFETCH(QString, escape);
        QFETCH(bool, containsOnly);
        // Patterns are at most 3 characters long. Texts are longer, so that wildcards have
        // something to span.
        QStringList patterns = strings(patternAlphabet, 3);
        // Each pattern is wrapped in percent signs; the empty pattern becomes "%%".
        if (containsOnly)
            for (QString& p : patterns)
                p = QLatin1Char('%') + p + QLatin1Char('%');
        // Example for "word anywhere": 4 letters up to length 6 give 5461 texts. With 40 patterns
        // (1 + 3 + 9 + 27) that makes 218440 pairs.
        const QStringList texts = strings(textAlphabet, containsOnly ? 6 : 4);
        Memory engine(false);
        Memory ours(true);
        // The engine runs first and its string is taken as the truth.
        const QString expected = allResults(engine, patterns, texts, escape);
        // The size check proves that every pair gave a single digit, with no NULL and no error
        // text.
        QCOMPARE(expected.size(), patterns.size() * texts.size());
        QCOMPARE(allResults(ours, patterns, texts, escape), expected);
    }

    // A word looked for anywhere in texts long enough to be scanned many bytes at a time: at
    // every place, in either letter case, among bytes that look like it (its letters, bytes
    // that differ only in bit 0x20 such as '@' for '`' or '[' for '{'), and cut off at the end.
    void wordAnywhereInLongTexts_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("background");
        QTest::newRow("letters") << "dog"
                                 << "dOgG@D`o";
        QTest::newRow("one letter") << "q"
                                    << "Qp1";
        QTest::newRow("two letters") << "Ab"
                                     << "aBbA!";
        QTest::newRow("escape in RTF") << "\\'e9"
                                       << "\\|'E9e<";
        QTest::newRow("digits and brackets") << "{9]"
                                             << "[9}{]";
        QTest::newRow("blank inside") << "a b"
                                      << "a@B A";
    }
    void wordAnywhereInLongTexts() {
        QFETCH(QString, word);
        QFETCH(QString, background);
        QStringList texts;
        // Lengths run 0, 3, …, 99, which is 34 base texts.
        for (int length = 0; length <= 100; length += 3) {
            QString text;
            for (int i = 0; i < length; ++i)
                text += background.at((i * 7 + length) % background.size());
            texts << text;
            // The word is planted at every offset where it fits whole.
            for (int at = 0; at + word.size() <= length; ++at) {
                QString planted = text;
                // At odd offsets the word is planted in upper case, so matching has to fold case.
                planted.replace(at, word.size(), at % 2 ? word.toUpper() : word);
                texts << planted;
                // The word cut short by the end of the text.
                texts << planted.left(at + int(word.size()) - 1);
            }
        }
        // Only the "%word%" form is tested here, the same form the searches use.
        const QStringList patterns{QLatin1Char('%') + word + QLatin1Char('%')};
        Memory engine(false);
        Memory ours(true);
        const QString expected = allResults(engine, patterns, texts, QString());
        // Both digits must occur, so the comparison cannot pass on an all-match or all-miss
        // string.
        QVERIFY(expected.contains(QLatin1Char('1')) && expected.contains(QLatin1Char('0')));
        QCOMPARE(allResults(ours, patterns, texts, QString()), expected);
    }

    void matchesBlobsAsText_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("result");
        // The blob's bytes are matched as text; "Dogs" matches "dog" by ASCII case folding.
        QTest::newRow("word in a blob") << "CAST('{\\rtf1 Dogs only}' AS BLOB) LIKE '%dog%'"
                                        << "1";
        QTest::newRow("blob without the word") << "CAST('{\\rtf1 Cats}' AS BLOB) LIKE '%dog%'"
                                               << "0";
        // A blob works on the pattern side too.
        QTest::newRow("blob pattern") << "'hotdog' LIKE CAST('%DOG' AS BLOB)"
                                      << "1";
        // A NULL on either side gives NULL, which value() shows as "<null>".
        QTest::newRow("null text") << "NULL LIKE '%a%'"
                                   << "<null>";
        QTest::newRow("null pattern") << "'a' LIKE NULL"
                                      << "<null>";
        // A multi-character ESCAPE is an error, and its message comes back through value().
        QTest::newRow("two-character escape")
            << "'a' LIKE 'a' ESCAPE 'xy'"
            << "<error: ESCAPE expression must be a single character>";
        // In SQL, 'a\' is "a" followed by a backslash. A pattern that ends in a lone escape
        // matches nothing and gives 0, not an error.
        QTest::newRow("escape at the end") << "'a\\' LIKE 'a\\' ESCAPE '\\'"
                                           << "0";
        // Runs of percent signs behave like a single one.
        QTest::newRow("many percent signs") << "'abcabc' LIKE '%%a%%c%%c'"
                                            << "1";
        // _ consumes the whole two-byte é, not one byte of it.
        QTest::newRow("underscore takes one character") << "'éx' LIKE '_x'"
                                                        << "1";
    }
    void matchesBlobsAsText() {
        QFETCH(QString, expression);
        QFETCH(QString, result);
        Memory ours(true);
        QCOMPARE(ours.value(QStringLiteral("SELECT ") + expression), result);
    }

    void patternLengthIsLimited() {
        Memory ours(true);
        // The pattern is 50001 characters, one more than the engine's default LIKE pattern length
        // limit of 50000 bytes.
        const QString pattern = QString(50001, QLatin1Char('a'));
        QCOMPARE(ours.value(QStringLiteral("SELECT 'a' LIKE '%1'").arg(pattern)),
                 QStringLiteral("<error: LIKE or GLOB pattern too complex>"));
    }

    // Every connection of the program carries it, so the summary search finds stored RTF.
    void connectionsMatchStoredSummaries() {
        // The folder and the database file inside it go away when dir is destroyed.
        QTemporaryDir dir;
        // A plain program Connection, with nothing registered by hand; it must already carry
        // like().
        platform::Connection connection;
        connection.setDatabase(dir.filePath(QStringLiteral("k.db")));
        platform::Query query(&connection);
        query.setSQL(QStringLiteral("CREATE TABLE tblTags (AllKeys BLOB)"));
        query.ExecSQL();
        query.setSQL(QStringLiteral("INSERT INTO tblTags VALUES (:b)"));
        // The RTF is stored as a BLOB, the form the summary search has to look inside.
        query.ParamByName(QStringLiteral("b")).setAsBlob("{\\rtf1\\ansi Sunset beach\\par}");
        query.ExecSQL();
        query.setSQL(QStringLiteral("Select * FROM tblTags WHERE \"AllKeys\" LIKE :w"));
        // The upper-case word must still find "beach" inside the blob.
        query.ParamByName(QStringLiteral("w")).setAsString(QStringLiteral("%BEACH%"));
        query.Open();
        QCOMPARE(query.RecordCount(), 1);
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test.
QTEST_MAIN(TestSqlLike)
#include "tst_sql_like.moc"
