/*
 * Paints the ribbon's two chrome buttons by hand over the shared hover and press tint: three dots
 * for the overflow button, or a bar over a chevron for display options. The glyph chosen at
 * construction sets both the size and the drawing.
 */
#include "platform/ribbon/RibbonGlyphButton.h"

#include "platform/ribbon/RibbonLook.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace platform {

using ribbon::paintChevron;
using ribbon::paintTint;

RibbonGlyphButton::RibbonGlyphButton(Glyph glyph, QWidget* parent)
    : QToolButton(parent), m_glyph(glyph) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    // A press opens the attached menu at once, with no separate arrow part.
    setPopupMode(QToolButton::InstantPopup);
}

QSize RibbonGlyphButton::sizeHint() const {
    // The overflow button is a little larger than the display-options button: 28×26 against 24×22.
    return m_glyph == Overflow ? QSize(28, 26) : QSize(24, 22);
}

void RibbonGlyphButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    const bool pressed = opt.state & (QStyle::State_Sunken | QStyle::State_On);
    if ((opt.state & QStyle::State_Enabled) && (pressed || (opt.state & QStyle::State_MouseOver)))
        paintTint(p, rect(), palette(), pressed);
    const QColor ink = palette().color(QPalette::ButtonText);
    const QPointF c = QRectF(rect()).center();
    if (m_glyph == Overflow) {
        // Three dots: more commands.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(c.x() + i * 5, c.y()), 1.6, 1.6);
        return;
    }
    // A bar over a chevron: how the ribbon is laid out.
    p.setPen(QPen(ink, 1.3));
    p.drawLine(QPointF(c.x() - 5, c.y() - 4), QPointF(c.x() + 5, c.y() - 4));
    paintChevron(p, QRectF(c.x() - 4, c.y() - 1, 8, 6), ink);
}

} // namespace platform
