/*
 * Paints one flat colour and converts colours to and from the packed integer the settings store.
 */
#include "platform/widgets/ColorShape.h"

#include <QPainter>

namespace platform {

ColorShape::ColorShape(QWidget* parent) : QWidget(parent) {}

void ColorShape::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ColorShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

int colorValue(const QColor& color) {
    const QColor rgb = color.toRgb();
    // Red takes the low byte. For example, red 0x12, green 0x34 and blue 0x56 give 0x563412. Alpha
    // is dropped.
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

QColor fromColorValue(int value) {
    // Bits above the lowest 24 are ignored.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

} // namespace platform
