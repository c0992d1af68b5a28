/*
 * Draws the label's text itself, elided to the contents width by fontMetrics, and keeps the
 * tooltip holding the full text only while elision hides part of it.
 */
#include "platform/widgets/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace platform {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent, Qt::TextElideMode mode)
    : QLabel(text, parent), m_mode(mode) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString ElidedLabel::shownText() const {
    return fontMetrics().elidedText(text(), m_mode, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const {
    const QSize full = QLabel::minimumSizeHint();
    // As narrow as an ellipsis, so a layout can shrink the label that far and the text is elided
    // rather than the window widened.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("...")), full.height());
}

QSize ElidedLabel::sizeHint() const {
    return QSize(minimumSizeHint().width(), QLabel::sizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    const QString shown = shownText();
    const QString tip = shown == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

} // namespace platform
