#pragma once

#include <QLabel>
#include <QList>
#include <QWidget>

namespace platform {

// A status bar made of text panels of fixed width; the last panel takes what is left.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // width and minWidth in logical pixels at 96 dpi.
    QLabel* addPanel(const QString& text, Qt::Alignment alignment, int width, int minWidth = 0);

    int panelCount() const { return int(m_panels.size()); }
    QLabel* panel(int index) const { return m_panels.value(index); }
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);

private:
    QList<QLabel*> m_panels;
};

} // namespace platform
