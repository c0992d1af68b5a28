#include "platform/dataset/DatasetEngine.h"

#include "platform/core/Error.h"
#include "platform/dataset/DatasetParam.h"
#include "platform/dataset/DatasetRows.h"

#include <QList>

namespace platform {

namespace {

bool isNumeric(const QVariant& v) {
    return holdsInteger(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

} // namespace

namespace {

// What the authorizer has seen on this thread. A connection is used by one thread at a time,
// a statement is prepared on the thread that runs it, and its error is read right after it
// failed there.
thread_local QByteArray refusedTrigger;
thread_local QByteArray readingTrigger;
thread_local int triggerReads = 0;

// Functions a guard of the file may call: none of them can make a big value or a slow one.
bool cheapFunction(const char* name) {
    static const char* const cheap[] = {"count",    "length", "lower", "upper", "trim", "ifnull",
                                        "coalesce", "nullif", "abs",   "min",   "max",  "typeof"};
    for (const char* c : cheap)
        if (sqlite3_stricmp(name, c) == 0)
            return true;
    return false;
}

} // namespace

int refuseTriggerWork(void* fileTriggers, int action, const char* detail1, const char* detail2,
                      const char*, const char* trigger) {
    // A common table expression of the statement itself is named here too; it is the
    // program's own.
    if (trigger && !static_cast<const QList<QByteArray>*>(fileTriggers)->contains(trigger))
        trigger = nullptr;
    if (!trigger) {
        readingTrigger.clear();
        triggerReads = 0;
        return SQLITE_OK;
    }
    bool allowed = false;
    switch (action) {
    case SQLITE_SELECT:
        allowed = true;
        break;
    case SQLITE_FUNCTION:
        allowed = detail2 && cheapFunction(detail2);
        break;
    case SQLITE_READ:
        // The engine asks once for every column a query of the trigger names, and once for
        // every table it names without a column: a second read is a join or a second query.
        if (readingTrigger != trigger) {
            readingTrigger = trigger;
            triggerReads = 0;
        }
        allowed = ++triggerReads == 1 && detail1 && sqlite3_stricmp(detail1, "tblTags") == 0;
        break;
    default:
        break;
    }
    if (allowed)
        return SQLITE_OK;
    refusedTrigger = trigger;
    return SQLITE_DENY;
}

QString engineErrorText(sqlite3* db) {
    if (sqlite3_errcode(db) == SQLITE_AUTH && !refusedTrigger.isEmpty())
        return QStringLiteral("The change was not made: the database file has a trigger \"%1\" "
                              "that does more than check the change, and this program runs a "
                              "file's trigger only when it checks.")
            .arg(QString::fromUtf8(refusedTrigger));
    return QString::fromUtf8(sqlite3_errmsg(db));
}

void raiseEngineError(sqlite3* db, const QString& fallback) {
    const QString text = db ? engineErrorText(db) : fallback;
    throw Error(text.isEmpty() ? fallback : text);
}

// Dates travel as text: the table stores them as YYYY-MM-DD.
QVariant storedForm(const QVariant& v) {
    if (!v.isValid())
        return v;
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (holdsInteger(v))
        return QVariant(v.toLongLong());
    return v;
}

int bindValue(sqlite3_stmt* stmt, int index, const QVariant& raw) {
    const QVariant v = storedForm(raw);
    if (!v.isValid())
        return sqlite3_bind_null(stmt, index);
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        // An empty blob is a value, not NULL; a null data pointer would bind NULL.
        if (bytes.isEmpty())
            return sqlite3_bind_zeroblob(stmt, index, 0);
        return sqlite3_bind_blob64(stmt, index, bytes.constData(),
                                   static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = v.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, text.isNull() ? "" : text.constData(),
                                   static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
    }
}

void bindParams(sqlite3_stmt* stmt, const std::vector<Param>& params) {
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(stmt, i);
        const Param* found = nullptr;
        if (raw && raw[0] == ':') {
            const QString name = QString::fromUtf8(raw + 1);
            for (const Param& p : params)
                if (p.name().compare(name, Qt::CaseInsensitive) == 0) {
                    found = &p;
                    break;
                }
        }
        const int rc = found ? bindValue(stmt, i, found->value()) : sqlite3_bind_null(stmt, i);
        if (rc != SQLITE_OK)
            raiseEngineError(sqlite3_db_handle(stmt), QStringLiteral("Cannot bind a parameter"));
    }
}

bool sameValue(const QVariant& cell, const QVariant& wanted) {
    if (!cell.isValid() || !wanted.isValid())
        return !cell.isValid() && !wanted.isValid();
    if (holdsInteger(cell) && holdsInteger(wanted))
        return cell.toLongLong() == wanted.toLongLong();
    if (isNumeric(cell) && isNumeric(wanted))
        return cell.toDouble() == wanted.toDouble();
    if (cell.typeId() == QMetaType::QByteArray || wanted.typeId() == QMetaType::QByteArray)
        return cell.toByteArray() == wanted.toByteArray();
    return cell.toString() == wanted.toString();
}

} // namespace platform
