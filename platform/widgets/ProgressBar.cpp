/*
 * Paints either the normal bar or, while the marquee runs, the groove and a highlight block whose
 * place comes from the time since setMarquee(true). The frame timer only asks for repaints and the
 * clock decides the block's place, so a late frame never slows the sweep.
 */
#include "platform/widgets/ProgressBar.h"

#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QStylePainter>

namespace platform {

namespace {
constexpr int kFrameMs = 40;
constexpr qint64 kSweepMs = 1600; // one pass of the block across the groove
} // namespace

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
    m_frames.setInterval(kFrameMs);
    connect(&m_frames, &QTimer::timeout, this, [this] { update(); });
}

void ProgressBar::setMarquee(bool running) {
    m_marquee = running;
    setValue(0);
    if (running) {
        m_clock.start();
        m_frames.start();
    } else {
        m_frames.stop();
    }
    update();
}

void ProgressBar::paintEvent(QPaintEvent* event) {
    if (!m_marquee) {
        QProgressBar::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_ProgressBarGroove, option);
    const QRect groove = rect().adjusted(2, 2, -2, -2);
    if (groove.width() <= 0 || groove.height() <= 0)
        return;
    // At least 8 pixels, so a narrow bar still shows a block.
    const int block = std::max(8, groove.width() / 3);
    const qint64 phase = m_clock.elapsed() % kSweepMs;
    // The block travels groove width plus block width per sweep, starting wholly left of the
    // groove; e.g. width 300 gives block 100, and phase 800 of 1600 gives left = groove.left() -
    // 100 + 200. The part outside the groove is clipped off below.
    const int left = groove.left() - block + int(phase * (groove.width() + block) / kSweepMs);
    painter.fillRect(QRect(left, groove.top(), block, groove.height()) & groove,
                     palette().brush(QPalette::Highlight));
}

} // namespace platform
