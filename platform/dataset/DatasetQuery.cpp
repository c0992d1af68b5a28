// A query's statement and parameters, and how it runs the statement, opens its result,
// closes it and reads it again.
#include "platform/dataset/DatasetQuery.h"

#include "platform/core/Error.h"
#include "platform/dataset/DatasetEngine.h"

namespace platform {

Query::Query(QObject* parent) : QObject(parent) {}

Query::Query(Connection* connection, QObject* parent) : QObject(parent) {
    setConnection(connection);
}

Query::~Query() {
    abandonBackground();
    if (m_connection)
        m_connection->detach(this);
}

void Query::setConnection(Connection* connection) {
    settle();
    if (m_connection == connection)
        return;
    // The open result belongs to the old connection, so it is closed before the switch. Setting
    // the same connection again keeps the result open.
    Close();
    if (m_connection)
        m_connection->detach(this);
    m_connection = connection;
    if (connection)
        connection->attach(this);
}

QString Query::SQL() const {
    settle();
    return m_sql;
}

void Query::setSQL(const QString& sql) {
    // The query closes even when the text is unchanged. Only a new text rebuilds the parameters,
    // so values already set survive setting the same text again.
    Close();
    if (sql == m_sql)
        return;
    m_sql = sql;
    m_params.clear();
    const QStringList names = parseParamNames(sql);
    m_params.reserve(names.size());
    // There is one Param per name parseParamNames returns, each starting unset.
    for (const QString& name : names)
        m_params.emplace_back(name);
}

Param& Query::ParamByName(const QString& name) {
    settle();
    for (Param& p : m_params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
}

QStringList Query::paramNames() const {
    settle();
    QStringList names;
    for (const Param& p : m_params)
        names.append(p.name());
    return names;
}

// Runs every statement of the text; none of them may be empty of statements altogether.
void Query::run() {
    if (!m_connection)
        throw Error(QStringLiteral("The query has no connection"));
    // The connection is opened on demand. A query with no connection at all throws instead.
    if (!m_connection->Connected())
        m_connection->Open();
    runStatements(m_connection->handle(), m_sql.toUtf8(), m_params);
}

void Query::runStatements(sqlite3* db, const QByteArray& utf8, const std::vector<Param>& params) {
    const char* tail = utf8.constData();
    const char* const end = tail + utf8.size();
    bool ranOne = false;
    // Each pass prepares one statement and moves tail past it. The same parameter list is bound to
    // every statement in the text.
    while (tail < end) {
        Statement stmt;
        const char* next = nullptr;
        if (!stmt.prepare(db, tail, end, &next))
            raiseEngineError(db, QStringLiteral("Cannot prepare the statement"));
        tail = next;
        if (!stmt.get()) // only blanks or a comment remained
            continue;
        bindParams(stmt.get(), params);
        // Rows a statement yields are stepped over and dropped, so a SELECT in the text runs to
        // its end and nothing is kept. Only an error stops the loop early.
        for (;;) {
            const int step = sqlite3_step(stmt.get());
            if (step == SQLITE_DONE)
                break;
            if (step != SQLITE_ROW)
                raiseEngineError(db, QStringLiteral("Cannot run the statement"));
        }
        ranOne = true;
    }
    // A text of only blanks or comments throws, so a run that did nothing never passes as success.
    if (!ranOne)
        throw Error(QStringLiteral("The statement text is empty"));
}

// ---------------------------------------------------------------------------------------
// Query: opening, closing and reading the result again

void Query::clearResult() {
    m_rows = RowStore();
    // Bumping the generation makes any cached row order stale, even when the new row count happens
    // to match.
    ++m_generation;
    m_columnNames.clear();
    m_columnCount = 0;
    m_current = -1;
    m_eof = true;
    m_bof = true;
    m_editBuffer.clear();
    m_editChanged.clear();
    m_onDemand.clear();
    m_order = Order();
    m_readStamp = FileStamp();
    forgetFetchedCells();
}

void Query::ExecSQL() {
    Close();
    run();
}

Query::ReadRequest Query::readRequest() const {
    ReadRequest request;
    request.sql = m_sql.toUtf8();
    request.params = m_params;
    request.heldFields = m_heldFields;
    request.presortField = m_presortField;
    request.presortDescending = m_presortDescending;
    return request;
}

bool Query::tryShortcut(ReadResult& result) {
    // With no shortcut, or when the shortcut returns false, the statement is read from the
    // database. A shortcut's result carries only names and rows.
    if (!m_shortcut)
        return false;
    QStringList names;
    RowStore rows;
    if (!m_shortcut(names, rows))
        return false;
    result.names = names;
    result.rows = std::move(rows);
    return true;
}

// Makes a read's rows the result; the state, current record and notifications are the
// caller's.
void Query::install(ReadResult&& result) {
    m_columnNames = std::move(result.names);
    m_columnCount = static_cast<int>(m_columnNames.size());
    m_rows = std::move(result.rows);
    ++m_generation;
    m_onDemand = std::move(result.onDemand);
    m_readStamp = result.stamp;
    // One empty fetch cache is created per column, so fetchValue can index it by any column of the
    // new result.
    m_fetched.assign(static_cast<size_t>(m_columnCount), FetchedColumn());
    m_order = Order();
    // A presort done during the read becomes the cached order under the new generation, so
    // rowOrder reuses it for that column and direction without sorting again.
    if (result.orderColumn >= 0) {
        m_order.generation = m_generation;
        m_order.version = m_valuesVersion;
        m_order.column = result.orderColumn;
        m_order.descending = result.orderDescending;
        m_order.rows = std::move(result.order);
    }
}

void Query::Open() {
    settle();
    if (Active())
        return;
    // The query starts from an empty result. On failure the catch clears whatever was read and
    // rethrows, with the state still Inactive and no signal sent.
    clearResult();
    try {
        ReadResult result;
        if (!tryShortcut(result)) {
            if (!m_connection)
                throw Error(QStringLiteral("The query has no connection"));
            if (!m_connection->Connected())
                m_connection->Open();
            result = readRows(m_connection->handle(), readRequest());
        }
        install(std::move(result));
    } catch (...) {
        clearResult();
        throw;
    }
    showOpened();
}

// The installed rows become the open result, its first row current.
void Query::showOpened() {
    m_state = State::Browse;
    m_current = m_rows.rowCount() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_rows.rowCount() == 0;
    notifyReset();
    notifyCurrent();
    emit AfterOpen(this);
}

void Query::Close() {
    settle();
    if (!Active())
        return;
    // The state turns Inactive before the result is cleared and listeners are told, so handlers
    // see a closed query.
    m_state = State::Inactive;
    clearResult();
    notifyReset();
    notifyCurrent();
    emit AfterClose(this);
}

bool Query::Active() const {
    settle();
    return m_state != State::Inactive;
}

Query::State Query::state() const {
    settle();
    return m_state;
}

void Query::setActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

void Query::Refresh() {
    if (!Active()) {
        Open();
        return;
    }
    checkBrowseMode();
    const int idCol = idColumn();
    // The current record's ID is kept, when the result has that column, so the same record can be
    // found in the new rows.
    const QVariant id = idCol >= 0 && m_current >= 0 ? value(m_current, idCol) : QVariant();
    const int oldRow = m_current;
    try {
        ReadResult result;
        if (!tryShortcut(result))
            result = readRows(m_connection->handle(), readRequest());
        install(std::move(result));
    } catch (...) {
        // A failed reread leaves the query closed and empty. It sends reset and current, but not
        // AfterClose.
        m_state = State::Inactive;
        clearResult();
        notifyReset();
        notifyCurrent();
        throw;
    }
    const int rows = m_rows.rowCount();
    // The old position is the fallback, clamped into range: row 7 with 5 rows left becomes row 4.
    // An ID match below overrides it.
    m_current = rows > 0 ? qBound(0, oldRow, rows - 1) : -1;
    if (id.isValid()) {
        const int col = idColumn();
        for (int r = 0; col >= 0 && r < rows; ++r)
            if (sameValue(value(r, col), id)) {
                m_current = r;
                break;
            }
    }
    // bof is set on the first row or when the result is empty. eof is set only when the result is
    // empty, even if the current row is the last.
    m_bof = m_current <= 0;
    m_eof = rows == 0;
    // Unlike Open, a refresh emits no AfterOpen. Listeners get a reset and the current row even
    // when the row number did not change.
    notifyReset();
    notifyCurrent();
}

} // namespace platform
