#include "ProgramFixture.h"

#include "app/Windows.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/dataset/Dataset.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <sqlite3.h>

ProgramFixture::ProgramFixture() = default;

ProgramFixture::~ProgramFixture() {
    if (m_created)
        destroyProgramWindows();
}

void ProgramFixture::create() {
    if (m_created)
        return;
    createProgramWindows();
    m_created = true;
}

void ProgramFixture::start() {
    create();
    Form1->show();
    QCoreApplication::processEvents();
    waitForRecords();
}

void ProgramFixture::waitForRecords() {
    QDeadlineTimer deadline(60000);
    while (DM && DM->FDQuery1->isBusy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool ProgramFixture::close() {
    const bool closed = Form1->close();
    QCoreApplication::processEvents();
    return closed;
}

void ProgramFixture::restart() {
    if (m_created) {
        destroyProgramWindows();
        m_created = false;
    }
    start();
}

void ProgramFixture::hideAllButMain() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != Form1 && w->isVisible())
            w->hide();
}

namespace {
void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        qWarning("fixture statement failed: %s", error ? error : "?");
        sqlite3_free(error);
    }
}
} // namespace

void ProgramFixture::makeDatabase(const QString& path, const QList<FixtureRecord>& records) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    exec(db, keyword_db::sql::CreateTable);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO tblTags (\"Group\", Title, Keys, Datum, AllKeys) VALUES (?, ?, "
                       "?, '2026-01-02', ?)",
                       -1, &stmt, nullptr);
    for (const FixtureRecord& r : records) {
        const QByteArray g = r.group.toUtf8(), t = r.title.toUtf8(), k = r.keys.toUtf8();
        sqlite3_bind_text(stmt, 1, g.constData(), int(g.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(stmt, 4, r.allKeys.constData(), int(r.allKeys.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void ProgramFixture::makeDatabaseAt(const QString& relative,
                                    const QList<FixtureRecord>& records) const {
    makeDatabase(folder.file(relative), records);
}

QStringList ProgramFixture::queryColumn(const QString& path, const QString& sql) {
    QStringList values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return values;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            values << (v ? QString::fromUtf8(v) : QString());
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return values;
}

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

QStringList closeModalsDuring(const std::function<void()>& action) {
    QStringList shown;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown << modal->objectName();
            modal->close();
        }
    });
    timer.start();
    action();
    timer.stop();
    return shown;
}
