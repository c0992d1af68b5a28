#pragma once

// The dataset's connection to one database file: name=value parameter lines, and the engine
// handle that its queries share.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace platform {

class Query;

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    // name=value lines; when a name occurs more than once the first line is the one in force.
    QStringList& Params() { return m_params; }
    const QStringList& Params() const { return m_params; }
    // The value in force for a name (names compare without letter case); empty when absent.
    QString paramValue(const QString& name) const;

    void setDriverID(const QString& driver);
    QString driverID() const { return paramValue(QStringLiteral("DriverID")); }
    // Changing the database of a connected connection disconnects it first.
    void setDatabase(const QString& path);
    QString database() const { return paramValue(QStringLiteral("Database")); }
    void setLoginPrompt(bool prompt) { m_loginPrompt = prompt; }
    bool loginPrompt() const { return m_loginPrompt; }

    // A look at the file that every connect takes before the connection is in use; an error it
    // raises fails that connect.
    void setOpenCheck(std::function<void(sqlite3*)> check) { m_openCheck = std::move(check); }

    // Raises platform::Error with the engine's text; a failed connect leaves it disconnected.
    void Open();
    // Closes every query attached to the connection first.
    void Close();
    bool Connected() const { return m_db != nullptr; }
    void setConnected(bool connected);

    // The engine handle while connected (nullptr otherwise). A statement that one of the
    // connection's queries runs in the background is waited for first.
    sqlite3* handle() const;

signals:
    void AfterConnect();
    void AfterDisconnect();

private:
    friend class Query;
    void attach(Query* query);
    void detach(Query* query);
    void setParam(const QString& name, const QString& value);

    // Waits for the statement a query runs in the background on this connection.
    void settle() const;

    QStringList m_params;
    bool m_loginPrompt = false;
    std::function<void(sqlite3*)> m_openCheck;
    // The names of the file's triggers when it was opened, for the connection's authorizer.
    QList<QByteArray> m_fileTriggers;
    sqlite3* m_db = nullptr;
    QList<QPointer<Query>> m_queries;
    // The query whose statement is running on a worker thread: until it has ended, nothing
    // else may use the engine handle.
    Query* m_lentTo = nullptr;
};

} // namespace platform
