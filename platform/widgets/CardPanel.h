#pragma once

#include <QStackedWidget>

namespace platform {

// Shows one card at a time; cards keep their index in the order they were added.
class CardPanel : public QStackedWidget {
    Q_OBJECT
public:
    explicit CardPanel(QWidget* parent = nullptr) : QStackedWidget(parent) {}

    QWidget* ActiveCard() const { return currentWidget(); }
    void setActiveCard(QWidget* card) { setCurrentWidget(card); }
    int cardIndex(QWidget* card) const { return indexOf(card); }
};

} // namespace platform
