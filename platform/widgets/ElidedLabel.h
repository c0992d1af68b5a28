#pragma once

#include <QLabel>

namespace platform {

// A one-line label whose text, when it does not fit, is shown shortened with an ellipsis
// (in the middle, for a path) and in full in its tooltip. text() is always the whole text.
// A label tells of no new text, so the tooltip is brought up to date whenever it is drawn.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr,
                         Qt::TextElideMode mode = Qt::ElideMiddle);

    // The text as it is drawn at the present width.
    QString shownText() const;

    // Takes no more width than the layout gives it.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_mode;
};

} // namespace platform
