#pragma once

#include <QLabel>

namespace platform {

// A caption drawn in the link colour, underlined, with a pointing hand; a left click on it
// reports clicked(). What the click opens is the window's business.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& caption, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyLinkColour();
    bool m_pressed = false;
};

} // namespace platform
