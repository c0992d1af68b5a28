/*
 * Asks the engine directly through its C interface. Each function prepares, steps and finalizes
 * its own statement, or reads column metadata, and the three share no state. Only firstColumnTexts
 * raises an error; the other two fall back to false or an empty name.
 */
#include "platform/dataset/DatasetSchema.h"

#include "platform/core/Error.h"

#include <sqlite3.h>

namespace platform {

QStringList firstColumnTexts(sqlite3* db, const char* statement) {
    QStringList values;
    sqlite3_stmt* query = nullptr;
    int rc = sqlite3_prepare_v2(db, statement, -1, &query, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(query)) == SQLITE_ROW)
            values << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    }
    sqlite3_finalize(query);
    // rc ends as SQLITE_DONE only when every row was read, so a failed prepare or step reaches the
    // throw; finalizing a statement left null by a failed prepare does nothing.
    if (rc != SQLITE_DONE)
        throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
    return values;
}

bool storesUtf8(sqlite3* db) {
    bool utf8 = false;
    sqlite3_stmt* encoding = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &encoding, nullptr) == SQLITE_OK &&
        sqlite3_step(encoding) == SQLITE_ROW)
        utf8 =
            qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(encoding, 0)), "UTF-8") == 0;
    sqlite3_finalize(encoding);
    return utf8;
}

QString columnCollation(sqlite3* db, const char* table, const char* column) {
    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(db, "main", table, column, nullptr, &collation, nullptr,
                                      nullptr, nullptr) != SQLITE_OK ||
        !collation)
        return {};
    return QString::fromUtf8(collation);
}

} // namespace platform
