#pragma once

#include "platform/ribbon/RibbonLayout.h"

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QString>

class QHBoxLayout;
class QLabel;

namespace platform {

class Ribbon;
class RibbonButton;

// A captioned group of items inside a tab. Its objectName is the toolbar name.
class RibbonGroup : public QFrame {
    Q_OBJECT
public:
    RibbonGroup(Ribbon* ribbon, const QString& caption, const QString& toolbarName,
                QWidget* parent);

    QString caption() const { return m_caption; }
    QString toolbarName() const { return objectName(); }

    RibbonButton* addLargeButton(const QString& objectName, const QString& caption,
                                 const QIcon& icon);
    RibbonButton* addDropDown(const QString& objectName, const QString& caption, const QIcon& icon);
    void addSeparator();
    // The group's buttons in order.
    QList<RibbonButton*> buttons() const;

    // Called by the ribbon when its layout changes.
    void applyLayout(int layout);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Ribbon* m_ribbon;
    QString m_caption;
    QHBoxLayout* m_items;
    QLabel* m_captionLabel;
    QList<QFrame*> m_separators;
    int m_layout = RibbonLayoutDefault;
};

} // namespace platform
