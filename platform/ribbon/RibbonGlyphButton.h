#pragma once

#include <QToolButton>

namespace platform {

// A small button of the ribbon's own chrome that shows one glyph: the display-options button
// at the right of the tab row, the overflow button at the end of the simplified row.
class RibbonGlyphButton : public QToolButton {
    Q_OBJECT
public:
    enum Glyph { DisplayOptions, Overflow };
    RibbonGlyphButton(Glyph glyph, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph m_glyph;
};

} // namespace platform
