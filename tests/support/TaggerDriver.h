#pragma once

// Driving the tagger window the way a user does: the program started in a fresh folder with
// a key, pictures on disk, the batch list filled through "Open Images", and a script of
// steps that runs inside whatever event loop is going (a batch run waits in its own).
#include "ProgramFixture.h"

#include "keyword_db/Unit1.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TableView.h"
#include "tagger/AITaggerPro.h"
#include "tagger/UploadImage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>

namespace tagger_driver {

inline const QByteArray kWithKey = "[AISettings]\r\nGeminiKey=test-key\r\n";

// Starts the program on an empty database with these settings and shows the tagger as the
// ribbon does.
inline TfrmTaggerPro* showTagger(ProgramFixture& program, const QByteArray& settings = kWithKey) {
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
    if (!settings.isEmpty())
        program.writeSettings(settings);
    program.start();
    frmTaggerPro->show();
    QCoreApplication::processEvents();
    return frmTaggerPro;
}

// A picture file of this size below the program folder; returns its full path.
inline QString writePicture(const ProgramFixture& program, const QString& name, int width = 40,
                            int height = 30, const char* format = "JPEG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, QColor(220, 180, 40));
    painter.end();
    const QString path = program.folder.file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, format, 95);
    return path;
}

// Adds the files to the batch list through "Open Images".
inline void openImages(ProgramFixture& program, const QStringList& files) {
    program.dialogs.chooseNextFiles(files);
    frmTaggerPro->btnLoadImages->click();
}

// Right-clicks the batch list at a point of its viewport; tells whether the popup menu opened
// (and closes it again).
inline bool rightClickOpensMenu(TfrmTaggerPro* t, const QPoint& at = QPoint(5, 5)) {
    QWidget* viewport = t->cxTableView1->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    const bool open = t->PopupMenu1->isVisible();
    t->PopupMenu1->hide();
    return open;
}

inline QString status() {
    return frmTaggerPro->dxStatusBar1->panelText(TfrmTaggerPro::ActivityPanel);
}

inline QString cell(int row, const platform::TableColumn* column) {
    return frmTaggerPro->cxTableView1->value(row, column).toString();
}

// A reply with every member the tagger reads.
inline QString fullReply(const QString& title, const QString& adobe = QStringLiteral("Travel"),
                         const QString& shutter1 = QStringLiteral("Nature"),
                         const QString& shutter2 = QStringLiteral("Holidays")) {
    return QStringLiteral(R"({"title":"%1","description":"About %1.","keywords":["%1","sea"],)"
                          R"("adobe_category":"%2","shutterstock_category_1":"%3",)"
                          R"("shutterstock_category_2":"%4"})")
        .arg(title, adobe, shutter1, shutter2);
}

// A batch run's picture preparation that the test holds: the first `held` pictures wait
// until release() (or a generous while, so that a fault fails the test instead of hanging),
// then are made as the program makes them. Tells whether a preparation is under way and on
// which thread they ran.
class HeldPreparation {
public:
    explicit HeldPreparation(int held = 1) : m_held(held) {
        frmTaggerPro->batchUploadMaker = [this](const QString& path, int maxSide) {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                m_onUiThread = true;
            const int call = m_calls.fetch_add(1);
            m_preparing = true;
            if (call < m_held)
                m_gate.tryAcquire(1, 60000);
            m_preparing = false;
            return tagger::makeUploadJpeg(path, maxSide);
        };
    }
    ~HeldPreparation() {
        m_gate.release(m_held);
        frmTaggerPro->batchUploadMaker = nullptr;
    }
    HeldPreparation(const HeldPreparation&) = delete;
    HeldPreparation& operator=(const HeldPreparation&) = delete;

    void release() { m_gate.release(); }
    bool preparing() const { return m_preparing; }
    int calls() const { return m_calls; }
    bool ranOnUiThread() const { return m_onUiThread; }

private:
    const int m_held;
    QSemaphore m_gate;
    std::atomic<bool> m_preparing{false};
    std::atomic<bool> m_onUiThread{false};
    std::atomic<int> m_calls{0};
};

// Steps that run from inside the event loop, whichever loop that is: each waits until its
// condition holds, then acts. A step that has not come after a generous while ends the
// script by running its give-up action, so that a fault fails the test instead of hanging.
class EventScript {
public:
    explicit EventScript(std::function<void()> giveUp = {}) : m_giveUp(std::move(giveUp)) {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    }

    EventScript& then(std::function<bool()> when, std::function<void()> act) {
        m_steps.append({std::move(when), std::move(act)});
        return *this;
    }
    void start() {
        m_patience.start();
        m_timer.start();
    }
    bool finished() const { return m_steps.isEmpty(); }
    bool gaveUp() const { return m_gaveUp; }

private:
    struct Step {
        std::function<bool()> when;
        std::function<void()> act;
    };

    void poll() {
        if (m_running)
            return;
        m_running = true;
        while (!m_steps.isEmpty() && m_steps.front().when()) {
            const Step step = m_steps.takeFirst();
            step.act();
            m_patience.restart();
        }
        if (!m_steps.isEmpty() && m_patience.elapsed() > 60000 && !m_gaveUp) {
            m_gaveUp = true;
            m_steps.clear();
            if (m_giveUp)
                m_giveUp();
        }
        if (m_steps.isEmpty())
            m_timer.stop();
        m_running = false;
    }

    QTimer m_timer;
    QElapsedTimer m_patience;
    QList<Step> m_steps;
    std::function<void()> m_giveUp;
    bool m_running = false;
    bool m_gaveUp = false;
};

} // namespace tagger_driver
