#pragma once

// Drives the main window's record commands as a user would and reads back what the user and
// the database file see.
#include "ProgramFixture.h"

#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/dataset/Dataset.h"
#include "platform/widgets/StatusBar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace driver {

inline QString databasePath(const ProgramFixture& program) {
    return program.folder.file(QStringLiteral("DB/KeywordsDB.db"));
}

inline FixtureRecord record(const QString& group, const QString& title, const QString& keys,
                            const QByteArray& summary = QByteArray()) {
    return {group, title, keys,
            summary.isEmpty() ? QByteArray("{\\rtf1\\ansi ") + title.toUtf8() + "\\par}" : summary};
}

// The program started on a database holding these records, in this order of ID (1, 2, ...).
inline void startWith(ProgramFixture& program, const QList<FixtureRecord>& records) {
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), records);
    program.start();
}

// One column of the table, in ID order, read from the file by another connection.
inline QStringList column(const ProgramFixture& program, const char* name) {
    return ProgramFixture::queryColumn(
        databasePath(program),
        QStringLiteral("SELECT \"%1\" FROM tblTags ORDER BY ID").arg(QLatin1String(name)));
}

// A column of the record query's rows in the engine's order.
inline QStringList resultColumn(const char* name) {
    QStringList values;
    platform::Query* query = DM->FDQuery1;
    const int column = query->fieldIndex(QLatin1String(name));
    for (int row = 0; query->Active() && row < query->RecordCount(); ++row)
        values << query->value(row, column).toString();
    return values;
}

inline QStringList sortedResultColumn(const char* name) {
    QStringList values = resultColumn(name);
    values.sort();
    return values;
}

inline int currentId() {
    return int(DM->FDQuery1->FieldByName(QStringLiteral("ID")).asLargeInt());
}

inline QString panel(TForm1::StatusPanel index) {
    return Form1->StatusBar1->panelText(index);
}

inline QStringList comboItems() {
    QStringList items;
    for (int i = 0; i < Form1->GroupCombo->count(); ++i)
        items << Form1->GroupCombo->itemText(i);
    return items;
}

// Types a text into a search box and presses Enter there; returns when the search has ended
// and its result is shown (the statement runs in the background while the window goes on).
inline void enterIn(QLineEdit* box, const QString& text) {
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!DM->FDQuery1->isBusy(), 60000);
}

} // namespace driver

#include <QEvent>
#include <QLabel>
#include <QMutex>
#include <sqlite3.h>

namespace driver {

// Watches status panel 0 and the statements the engine starts on the program's connection:
// for each statement, the panel text that had been painted on screen when it started.
class StatementWatch : public QObject {
public:
    StatementWatch()
        : m_label(Form1->StatusBar1->panel(TForm1::ActivityPanel)),
          m_db(DM->FDConnection1->handle()) {
        m_label->installEventFilter(this);
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementWatch::traced, this);
    }
    ~StatementWatch() override {
        if (m_db && DM->FDConnection1->handle() == m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    QStringList statements;
    QStringList paintedAtStart;

    // What was painted when the statement holding `prefix` began (a listing runs inside an
    // outer statement that leaves its summaries in the file).
    QString paintedWhen(const QString& prefix) const {
        const QMutexLocker lock(&m_mutex);
        for (int i = 0; i < statements.size(); ++i)
            if (statements.at(i).contains(prefix))
                return paintedAtStart.at(i);
        return QStringLiteral("<statement not run>");
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label && event->type() == QEvent::Paint) {
            const QMutexLocker lock(&m_mutex);
            m_painted = m_label->text();
        }
        return false;
    }

private:
    // A search's statement starts on the worker thread that runs it.
    static int traced(unsigned, void* context, void* statement, void*) {
        auto* self = static_cast<StatementWatch*>(context);
        const QMutexLocker lock(&self->m_mutex);
        self->statements << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        self->paintedAtStart << self->m_painted;
        return 0;
    }

    QLabel* m_label;
    sqlite3* m_db;
    QString m_painted;
    mutable QMutex m_mutex;
};

} // namespace driver
