#pragma once

// A query: one statement text with named parameters, its whole result in memory and a current
// record that bound controls follow. Its code is spread by concern: the statement, opening and
// closing (DatasetQuery.cpp), the current record and bound controls (DatasetNavigation.cpp),
// changing records (DatasetEdit.cpp), reading the rows (DatasetFetch.cpp), statements on a
// worker thread (DatasetBackground.cpp) and scanning statement texts (DatasetSqlScan.cpp).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/dataset/DatasetConnection.h"
#include "platform/dataset/DatasetField.h"
#include "platform/dataset/DatasetParam.h"
#include "platform/dataset/DatasetRows.h"

#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace platform {

class Query : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit };

    explicit Query(QObject* parent = nullptr);
    explicit Query(Connection* connection, QObject* parent = nullptr);
    ~Query() override;

    void setConnection(Connection* connection);
    Connection* connection() const { return m_connection; }

    // Replaces the statement and closes the query. The same text again keeps the bound
    // parameter values; a new text starts with the (unbound) parameters it names.
    void setSQL(const QString& sql);
    QString SQL() const;

    // Names compare without letter case; an unknown name raises platform::Error.
    Param& ParamByName(const QString& name);
    QStringList paramNames() const;
    int paramCount() const { return static_cast<int>(m_params.size()); }

    // Runs statements that return no rows; the query stays closed.
    void ExecSQL();
    // Runs the statement and reads the whole result; an open query stays open unchanged.
    void Open();
    void Close();
    bool Active() const;
    void setActive(bool active);
    State state() const;
    // Runs the open statement again, keeping the current record where possible.
    void Refresh();

    // --- statements in the background (DatasetBackground.cpp) ---
    // Opens like Open, but the statement runs on a worker thread while this thread's event
    // loop goes on. When it has ended, its rows are put in place here (AfterOpen and the
    // controls as for Open) and `done` runs on this thread, with the error when the statement
    // failed (the query then stays closed). `done` is left out when `context` is gone by then.
    // Until then the query is busy: any other use of it or of its connection first waits for
    // the statement to end and `done` to run, so that no command works on a half-finished
    // state. An open query stays as it is and `done` runs at once.
    void openInBackground(QObject* context, std::function<void(std::exception_ptr)> done);
    // Runs statements that return no rows, like ExecSQL, on a worker thread, with the query
    // busy as for openInBackground until `done` has run. A write is never interrupted: what
    // comes next waits for it, its commit included.
    void execInBackground(QObject* context, std::function<void(std::exception_ptr)> done);
    // Stops a statement that reads in the background: its rows are dropped and never shown,
    // the query stays closed, and its `done` runs at once with platform::Interrupted. The last
    // command asked for takes its place without waiting for it. Work in the background on
    // another query of the connection is stopped the same way. A write is waited for instead,
    // and a read that its command then starts is stopped.
    void interruptBackground();
    bool isBusy() const { return m_pending != nullptr; }
    // Waits for the statement running in the background, puts its rows in place and runs its
    // `done`; nothing when none runs.
    void finishBackground();
    // For tests: the worker waits after every `instructions` steps of the engine until this
    // thread's event loop has turned once, so that a statement cannot end without it; 0 (the
    // default) lets it run freely.
    void setBackgroundPace(int instructions) { m_pace = instructions; }

    // Result and navigation.
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecNo() const;
    void setRecNo(int row);
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const;
    bool Bof() const;
    // Exact match on the first column of that name; moves only when found.
    bool Locate(const QString& fieldName, const QVariant& value);

    // Raises platform::Error for a name the result does not carry (or a closed query).
    Field FieldByName(const QString& name);
    Field fields(int column) { return Field(this, column); }
    int fieldIndex(const QString& name) const;
    int fieldCount() const;
    QStringList fieldNames() const;
    // Stored value of a cell; null outside the result. A cell left in the database is read
    // now; when that read fails the cell reads as null (fetchValue reports the failure).
    QVariant value(int row, int column) const;
    // Changes whenever the rows are replaced or removed, so a bound control can tell that
    // what it was last told about is gone. It changes when a statement starts in the
    // background, and reading it does not wait for that statement.
    quint64 resultGeneration() const { return m_generation; }
    // The current record's value, with the pending change while in edit state. Raises
    // platform::Error when a value left in the database cannot be read.
    QVariant currentValue(int column) const;
    // The rows as held (values left in the database read as null there).
    const RowStore& rows() const;

    // The result's rows in the order of one column (see orderRows), worked out once per
    // result and kept until a value changes.
    const std::vector<int>& rowOrder(int column, bool descending) const;
    // The field whose order is worked out while the rows are read (by the worker, for a
    // statement in the background), so that it is ready when they come in.
    void setPresortedField(const QString& name, bool descending = false);

    // Whether the rows still are what the statement would give: nothing has been written to
    // the file since they were read, by this connection or another one, and its schema is the
    // same. False for a closed query.
    bool unchangedSinceRead() const;

    // A way to have the result without running the statement: it fills the column names and
    // rows and returns true, or returns false to let the statement run. Asked at every Open
    // and Refresh.
    using Shortcut = std::function<bool(QStringList& columns, RowStore& rows)>;
    void setShortcut(Shortcut shortcut) { m_shortcut = std::move(shortcut); }

    // --- how rows are fetched (DatasetFetch.cpp) ---
    // Whether the open result leaves this column's values in the database. That is done for a
    // column that comes straight from a table whose integer key the result also carries, when
    // it is declared BLOB or when held fields are named and it is not one of them. Such a
    // value is read when it is asked for (the current record's summary, an export), always
    // as stored at that moment.
    bool isFetchedOnDemand(int column) const;
    // The fields a result keeps in memory for every row (names without letter case), e.g.
    // those a grid shows; empty keeps every field but blobs. Applies from the next open.
    void setHeldFields(const QStringList& names) { m_heldFields = names; }
    QStringList heldFields() const { return m_heldFields; }
    // One cell of the result, read from the database when the result did not hold it.
    // Raises platform::Error when that read fails; null outside the result.
    QVariant fetchValue(int row, int column) const;

    // Change the current record and write it back as one UPDATE of the row with its ID, in a
    // transaction that must change exactly that row. A Post that fails, or would change any
    // other number of rows, leaves the file as it was, gives the edit up and raises the reason.
    void Edit();
    void setFieldValue(const QString& name, const QVariant& value);
    void setFieldValue(int column, const QVariant& value);
    void Post();
    void Cancel();
    // Deletes the current record's row (by its ID) and drops it from the result; in a
    // transaction that must delete exactly that row, or nothing is deleted and the reason is
    // raised.
    void Delete();

    // Nested: bound controls hear nothing until the last EnableControls, then one reset.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // The table the statement reads (after its first FROM), without quotes.
    static QString tableNameOf(const QString& sql);
    // The parameter names of a statement in order of first appearance.
    static QStringList parseParamNames(const QString& sql);

signals:
    void AfterOpen(platform::Query* dataSet);
    void AfterPost(platform::Query* dataSet);
    void AfterDelete(platform::Query* dataSet);
    void AfterClose(platform::Query* dataSet);

    // For bound controls; not sent while controls are disabled.
    void dataReset();
    void currentChanged(int row);
    void rowChanged(int row);

private:
    friend class Connection;
    friend class Field;

    // Per column of the result: how to read one of its values by the record's key.
    struct OnDemandColumn {
        QByteArray select; // one value by key, or empty when the column is held
        int keyColumn = -1;
    };
    // What the file looked like when the rows were read.
    struct FileStamp {
        qint64 dataVersion = -1;
        qint64 totalChanges = -1;
        qint64 schemaVersion = -1;
        bool operator==(const FileStamp& o) const {
            return dataVersion == o.dataVersion && totalChanges == o.totalChanges &&
                   schemaVersion == o.schemaVersion;
        }
    };
    // Everything a read needs, copied, so that a worker thread can run it.
    struct ReadRequest {
        QByteArray sql;
        std::vector<Param> params;
        QStringList heldFields;
        QString presortField;
        bool presortDescending = false;
        // The caller works out the order itself once the engine is no longer needed.
        bool orderLater = false;
    };
    // The outcome of a read.
    struct ReadResult {
        QStringList names;
        RowStore rows;
        std::vector<OnDemandColumn> onDemand;
        FileStamp stamp;
        int orderColumn = -1;
        bool orderDescending = false;
        std::vector<int> order;
    };
    struct Background;

    // Waits for work in the background on this query or its connection (see isBusy).
    void settle() const {
        if (m_pending || (m_connection && m_connection->m_lentTo))
            settleSlow();
    }
    void settleSlow() const;
    void abandonBackground();
    void startBackground(bool reading, QObject* context,
                         std::function<void(std::exception_ptr)> done);
    void finishBackgroundLater(quint64 ticket);
    void acknowledgeSlice(quint64 ticket);

    ReadRequest readRequest() const;
    // Reads the rows of the first statement of the request (DatasetFetch.cpp). Runs on any
    // thread that may use the connection.
    static ReadResult readRows(sqlite3* db, const ReadRequest& request);
    // The order of the request's presorted field, for rows already read.
    static void presort(ReadResult& result, const ReadRequest& request);
    // Runs every statement of a text with the parameters; any thread that may use the engine.
    static void runStatements(sqlite3* db, const QByteArray& utf8,
                              const std::vector<Param>& params);
    static FileStamp stampOf(sqlite3* db);
    bool tryShortcut(ReadResult& result);
    void install(ReadResult&& result);
    void showOpened();

    void run();
    void forgetFetchedCells();
    // A record that becomes current shows what the file holds now.
    void forgetFetchedRow(int row);
    void clearResult();
    void checkBrowseMode();
    void requireActive() const;
    void requireRecord() const;
    int idColumn() const;
    void writeEditedRecord();
    void changeCurrentRow(const QString& sql, const QList<QVariant>& values, const QString& table,
                          bool deleting);
    // Makes the row current with the ends of the result as given; the controls hear of it
    // when the row is another.
    void moveTo(int row, bool bof = false, bool eof = false);
    void notifyReset();
    void notifyCurrent();
    void notifyRow(int row);

    QPointer<Connection> m_connection;
    QString m_sql;
    std::vector<Param> m_params;

    State m_state = State::Inactive;
    QStringList m_columnNames;
    int m_columnCount = 0;
    // The rows; a cell of a column fetched on demand is null there unless a Post put a value.
    RowStore m_rows;
    // Empty (or shorter than the columns) while every value is held.
    std::vector<OnDemandColumn> m_onDemand;
    QStringList m_heldFields;
    // Values read for each on-demand column, so that every control and command that looks at
    // the current record, and a grid that paints the same rows again, reads them from the file
    // once. Small values are kept for a few hundred rows, a large one only while it is the last.
    struct FetchedColumn {
        std::unordered_map<int, QVariant> small;
        int largeRow = -1;
        QVariant large;
    };
    mutable std::vector<FetchedColumn> m_fetched;
    int m_current = -1;
    quint64 m_generation = 0;
    // Changes with every posted value, so that an order worked out before is worked out again.
    quint64 m_valuesVersion = 0;
    bool m_eof = true;
    bool m_bof = true;
    FileStamp m_readStamp;

    struct Order {
        quint64 generation = 0;
        quint64 version = 0;
        int column = -1;
        bool descending = false;
        std::vector<int> rows;
    };
    mutable Order m_order;
    QString m_presortField;
    bool m_presortDescending = false;
    Shortcut m_shortcut;

    std::vector<QVariant> m_editBuffer;
    std::vector<bool> m_editChanged;

    int m_disableCount = 0;

    // Shared with the worker, which may outlive an interrupted statement while it drops what
    // it had read.
    std::shared_ptr<Background> m_pending;
    quint64 m_tickets = 0;
    int m_pace = 0;
};

} // namespace platform
