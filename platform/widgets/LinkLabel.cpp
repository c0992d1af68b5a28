/*
 * Shows a caption as a link and turns a left press followed by a left release over it into
 * clicked().
 */
#include "platform/widgets/LinkLabel.h"

#include <QEvent>
#include <QMouseEvent>

namespace platform {

LinkLabel::LinkLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    applyLinkColour();
}

void LinkLabel::applyLinkColour() {
    QPalette pal = palette();
    // The current palette's link colour becomes the text colour, so each palette switch must apply
    // it again.
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Link));
    setPalette(pal);
}

void LinkLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new skin palette brings its own link colour.
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyLinkColour();
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the label and released outside is no click; m_pressed is reset on every
    // release so a later stray release cannot fire.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

} // namespace platform
