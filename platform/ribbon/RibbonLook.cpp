/*
 * Colours and drawings shared by the ribbon's widgets, all worked out from the palette they are
 * given. paintTint and paintChevron save and restore the painter, so callers keep their own pen,
 * brush and hints.
 */
#include "platform/ribbon/RibbonLook.h"

#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPolygonF>
#include <QRect>

#include <algorithm>

namespace platform::ribbon {

namespace {

// The tint while a button is pressed, and the edge of both tints.
QColor pressedFill(const QPalette& pal) {
    QColor c = pal.color(QPalette::Highlight);
    // Stronger than hoverFill's 40 of 255, so a press reads darker than a hover.
    c.setAlpha(85);
    return c;
}
QColor tintBorder(const QPalette& pal) {
    QColor c = pal.color(QPalette::Highlight);
    c.setAlpha(110);
    return c;
}

} // namespace

// Linear per channel: t = 0 gives a and 1 gives b. Alpha is not blended, so the result is opaque;
// a white window with black text at 0.22 gives 0.78 per channel.
QColor blend(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

QColor lineColor(const QPalette& pal) {
    return blend(pal.color(QPalette::Window), pal.color(QPalette::WindowText), 0.22);
}

QColor hoverFill(const QPalette& pal) {
    QColor c = pal.color(QPalette::Highlight);
    c.setAlpha(40);
    return c;
}

void paintTint(QPainter& p, const QRect& r, const QPalette& pal, bool pressed) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(tintBorder(pal));
    p.setBrush(pressed ? pressedFill(pal) : hoverFill(pal));
    // The half-pixel inset puts the 1-px border on pixel centres inside the rect.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    p.restore();
}

void paintChevron(QPainter& p, const QRectF& r, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = r.center();
    // Half-width, limited so the width is at most 1.6 times the height; a 7×7 rect gives w = 3.5,
    // so the chevron is 7 px wide and 3.5 px tall.
    const qreal w = std::min(r.width(), r.height() * 1.6) / 2;
    p.drawPolyline(QPolygonF({QPointF(c.x() - w, c.y() - w / 2), QPointF(c.x(), c.y() + w / 2),
                              QPointF(c.x() + w, c.y() - w / 2)}));
    p.restore();
}

} // namespace platform::ribbon
