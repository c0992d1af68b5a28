#pragma once

#include <QProgressBar>

namespace platform {

// A progress bar that can run a marquee: an endless animation for work of unknown length.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr) : QProgressBar(parent) {
        setTextVisible(false);
        setMarquee(false);
    }

    void setMarquee(bool running) {
        m_marquee = running;
        if (running) {
            setRange(0, 0);
        } else {
            setRange(0, 100);
            setValue(0);
        }
    }
    bool marqueeRunning() const { return m_marquee; }

private:
    bool m_marquee = false;
};

} // namespace platform
