#pragma once

#include <QColor>
#include <QWidget>

namespace platform {

// A filled rectangle without outline that shows one colour.
class ColorShape : public QWidget {
    Q_OBJECT
public:
    explicit ColorShape(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QSize sizeHint() const override { return QSize(65, 25); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color = Qt::white;
};

// Colour values as the settings keep them: red + 256 * green + 65536 * blue.
int colorValue(const QColor& color);
QColor fromColorValue(int value);

} // namespace platform
