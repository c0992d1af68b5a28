// The dataset over database files it did not make (mutated SQLite files): opening, listing,
// editing and deleting must not crash or hang, and after every Post and Delete, succeeded or
// refused, the rows shown must be the rows the file holds.

#include "FuzzSupport.h"

#include "platform/core/Error.h"
#include "platform/dataset/Dataset.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

using platform::Connection;
using platform::Query;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QStringList rowsOf(const Query& q) {
    QStringList rows;
    for (int r = 0; r < q.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c) {
            const QVariant v = q.value(r, c);
            cells << (v.isNull() ? QStringLiteral("<null>")
                      : v.typeId() == QMetaType::QByteArray
                          ? QString::fromLatin1(v.toByteArray().toHex())
                          : v.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The file's rows as a fresh query reads them; nothing when the file cannot be read (a damaged
// page) or when triggers may change rows behind a statement's back.
std::optional<QStringList> fileRows(Connection& conn, const QString& sql) {
    try {
        Query triggers(&conn);
        triggers.setSQL(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"));
        triggers.Open();
        if (triggers.value(0, 0).toLongLong() != 0)
            return std::nullopt;
        Query fresh(&conn);
        fresh.setSQL(sql);
        fresh.Open();
        return rowsOf(fresh);
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

void checkTrueToFile(Connection& conn, const Query& q, const QString& sql, const char* step,
                     bool intact) {
    if (!intact || !q.Active())
        return;
    const std::optional<QStringList> file = fileRows(conn, sql);
    if (!file)
        return;
    const QStringList shown = rowsOf(q);
    FUZZ_CHECK(shown == *file, QStringLiteral("after %1 the list shows\n  %2\nthe file holds\n  %3")
                                   .arg(QLatin1String(step), shown.join(QStringLiteral("\n  ")),
                                        file->join(QStringLiteral("\n  "))));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512 * 1024)
        return 0;
    const QString path = folder().filePath(QStringLiteral("KeywordsDB.db"));
    QFile::remove(path + QStringLiteral("-journal"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            fuzz::fail(__FILE__, __LINE__, "file written", path);
    }

    Connection conn;
    conn.setDatabase(path);
    try {
        conn.Open();
    } catch (const platform::Error&) {
        return 0;
    }
    // In a damaged file the engine may find other rows after a write than before it; such a
    // file must only not crash or hang the program.
    bool intact = false;
    try {
        Query check(&conn);
        check.setSQL(QStringLiteral("PRAGMA quick_check"));
        check.Open();
        intact = check.RecordCount() == 1 && check.value(0, 0).toString() == QLatin1String("ok");
    } catch (const platform::Error&) {
    }
    const QString sql = QStringLiteral("SELECT * FROM tblTags");
    Query q(&conn);
    q.setSQL(sql);
    try {
        q.Open();
    } catch (const platform::Error&) {
        return 0;
    }
    checkTrueToFile(conn, q, sql, "the open", intact);

    // The group move: every row put into its new group, one Post each.
    const int rows = std::min(q.RecordCount(), 16);
    for (int r = 0; r < rows && q.Active(); ++r) {
        const int group = q.fieldIndex(QStringLiteral("Group"));
        if (group < 0)
            break;
        try {
            q.setRecNo(r);
            q.Edit();
            q.setFieldValue(group, QStringLiteral("Moved"));
            q.Post();
        } catch (const platform::Error&) {
            FUZZ_CHECK(q.state() != Query::State::Edit, QStringLiteral("row %1").arg(r));
        }
        checkTrueToFile(conn, q, sql, "a post", intact);
    }
    // Deleting the first and the last record.
    for (int pass = 0; pass < 2 && q.Active() && !q.IsEmpty(); ++pass) {
        try {
            if (pass == 0)
                q.First();
            else
                q.Last();
            q.Delete();
        } catch (const platform::Error&) {
        }
        checkTrueToFile(conn, q, sql, "a delete", intact);
    }
    return 0;
}
