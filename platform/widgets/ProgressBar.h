#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

namespace platform {

// A progress bar that can run a marquee: an endless animation for work of unknown length.
// The marquee is a block sweeping across the groove, repainted 25 times a second; the
// style's own busy animation costs the user-interface thread far more per frame.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    void setMarquee(bool running);
    bool marqueeRunning() const { return m_marquee; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_marquee = false;
    QTimer m_frames;
    QElapsedTimer m_clock;
};

} // namespace platform
