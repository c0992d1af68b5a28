#include "platform/ribbon/RibbonTabBar.h"

#include "platform/ribbon/RibbonLook.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

using ribbon::blend;
using ribbon::hoverFill;
using ribbon::kTabRowHeight;
using ribbon::lineColor;

RibbonTabBar::RibbonTabBar(QWidget* parent) : QTabBar(parent) {
    setObjectName(QStringLiteral("RibbonTabBar"));
    setFocusPolicy(Qt::NoFocus);
    setExpanding(false);
    setDrawBase(false);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

void RibbonTabBar::setBodyColor(const QColor& color) {
    m_body = color;
    update();
}

void RibbonTabBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // Treated as a plain click: the tab under the cursor is selected and nothing else happens.
    if (event->button() == Qt::LeftButton) {
        const int index = tabAt(event->position().toPoint());
        if (index >= 0 && isTabEnabled(index))
            setCurrentIndex(index);
    }
    event->accept();
}

bool RibbonTabBar::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverEnter: {
        const int hovered = tabAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        if (hovered != m_hovered) {
            m_hovered = hovered;
            update();
        }
        break;
    }
    case QEvent::HoverLeave:
    case QEvent::Leave:
        if (m_hovered != -1) {
            m_hovered = -1;
            update();
        }
        break;
    default:
        break;
    }
    return QTabBar::event(event);
}

QSize RibbonTabBar::tabSizeHint(int index) const {
    return {fontMetrics().horizontalAdvance(tabText(index)) + 26, kTabRowHeight};
}

// Flat text tabs: the active one is a box open at its foot, in the body's colour, so it and
// the body read as one; the others are bare text with a tint under the mouse.
void RibbonTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette pal = palette();
    const QColor body = m_body.isValid() ? m_body : pal.color(QPalette::Base);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        QColor ink = pal.color(QPalette::WindowText);
        if (i == currentIndex()) {
            const QRect box = r.adjusted(0, 2, -1, 0);
            p.fillRect(box, body);
            p.setPen(lineColor(pal));
            p.drawLine(box.topLeft(), box.bottomLeft());
            p.drawLine(box.topLeft(), box.topRight());
            p.drawLine(box.topRight(), box.bottomRight());
            ink = blend(pal.color(QPalette::Highlight), pal.color(QPalette::WindowText), 0.35);
        } else if (i == m_hovered && isTabEnabled(i)) {
            p.fillRect(r.adjusted(1, 4, -2, -3), hoverFill(pal));
        }
        p.setPen(ink);
        p.drawText(r.adjusted(0, 2, 0, 0), Qt::AlignCenter, tabText(i));
    }
}

} // namespace platform
