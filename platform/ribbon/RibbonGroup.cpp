#include "platform/ribbon/RibbonGroup.h"

#include "platform/ribbon/Ribbon.h"
#include "platform/ribbon/RibbonButton.h"
#include "platform/ribbon/RibbonLook.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace platform {

using ribbon::blend;
using ribbon::lineColor;

RibbonGroup::RibbonGroup(Ribbon* ribbon, const QString& caption, const QString& toolbarName,
                         QWidget* parent)
    : QFrame(parent), m_ribbon(ribbon), m_caption(caption) {
    setObjectName(toolbarName);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);

    // The buttons stand in the middle of the height above the caption.
    auto* column = new QVBoxLayout(this);
    column->setSpacing(1);
    column->addStretch(1);
    m_items = new QHBoxLayout;
    m_items->setSpacing(2);
    column->addLayout(m_items);
    column->addStretch(1);

    m_captionLabel = new QLabel(caption, this);
    m_captionLabel->setObjectName(QStringLiteral("RibbonGroupCaption"));
    m_captionLabel->setAlignment(Qt::AlignCenter);
    m_captionLabel->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_captionLabel);

    applyLayout(ribbon ? ribbon->layout() : int(RibbonLayoutDefault));
}

RibbonButton* RibbonGroup::addLargeButton(const QString& objectName, const QString& caption,
                                          const QIcon& icon) {
    auto* button = new RibbonButton(m_ribbon, objectName, caption, icon, this);
    m_items->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

RibbonButton* RibbonGroup::addDropDown(const QString& objectName, const QString& caption,
                                       const QIcon& icon) {
    RibbonButton* button = addLargeButton(objectName, caption, icon);
    // The menu exists from the start so that the button shows its arrow even while empty.
    auto* popup = new QMenu(button);
    popup->setObjectName(objectName + QStringLiteral("Menu"));
    button->setMenu(popup);
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

void RibbonGroup::addSeparator() {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    m_separators.append(line);
    m_items->addWidget(line);
}

QList<RibbonButton*> RibbonGroup::buttons() const {
    QList<RibbonButton*> list;
    for (int i = 0; i < m_items->count(); ++i)
        if (auto* button = qobject_cast<RibbonButton*>(m_items->itemAt(i)->widget()))
            list << button;
    return list;
}

void RibbonGroup::applyLayout(int layout) {
    m_layout = layout;
    for (RibbonButton* button : findChildren<RibbonButton*>(QString(), Qt::FindDirectChildrenOnly))
        button->applyLayout(layout);

    auto* column = static_cast<QVBoxLayout*>(QFrame::layout());
    switch (layout) {
    case RibbonLayoutClassic:
        // A light frame drawn by the group itself; QFrame only lends it the frame's width.
        setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
        column->setContentsMargins(3, 2, 3, 1);
        break;
    case RibbonLayoutSimplified:
        setFrameStyle(QFrame::NoFrame);
        column->setContentsMargins(1, 0, 5, 0);
        break;
    default:
        setFrameStyle(QFrame::NoFrame);
        column->setContentsMargins(4, 2, 7, 2);
        break;
    }
    // The simplified row has no room for captions; a group designed without one never shows it
    // but keeps its place, so that its buttons line up with those of the captioned groups.
    QSizePolicy policy = m_captionLabel->sizePolicy();
    policy.setRetainSizeWhenHidden(layout != RibbonLayoutSimplified);
    m_captionLabel->setSizePolicy(policy);
    m_captionLabel->setVisible(layout != RibbonLayoutSimplified && !m_caption.isEmpty());
    update();
}

void RibbonGroup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor line = lineColor(palette());
    if (m_layout == RibbonLayoutClassic) {
        // A framed group with its caption on a band along the foot.
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_captionLabel->isVisible()) {
            QPainterPath clip;
            clip.addRoundedRect(box, 3, 3);
            const QRect band(0, m_captionLabel->y() - 1, width(),
                             height() - m_captionLabel->y() + 1);
            p.fillPath(clip.intersected([&] {
                QPainterPath b;
                b.addRect(band);
                return b;
            }()),
                       blend(palette().color(QPalette::Window), line, 0.25));
        }
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 3, 3);
        return;
    }
    // Groups of the flat layouts are told apart by a thin line at their right edge.
    p.setPen(line);
    const int x = width() - 1;
    const int inset = m_layout == RibbonLayoutSimplified ? 6 : 5;
    p.drawLine(x, inset, x, height() - inset - 1);
}

} // namespace platform
