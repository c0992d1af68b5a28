#pragma once

#include <QColor>

class QPainter;
class QPalette;
class QRect;
class QRectF;

// What the ribbon's widgets share of its look: the height of the tab row, the thin lines, and
// the tint under the mouse.
namespace platform::ribbon {

constexpr int kTabRowHeight = 26;

QColor blend(const QColor& a, const QColor& b, qreal t);

// The ribbon's thin lines: tab outline, body edges, group separators and frames.
QColor lineColor(const QPalette& pal);

// The flat tint of a button or tab under the mouse.
QColor hoverFill(const QPalette& pal);

// A button's tint under the mouse, or the stronger one while it is pressed.
void paintTint(QPainter& p, const QRect& r, const QPalette& pal, bool pressed);

// A small downward chevron centred in `r`.
void paintChevron(QPainter& p, const QRectF& r, const QColor& color);

} // namespace platform::ribbon
