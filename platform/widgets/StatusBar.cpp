#include "platform/widgets/StatusBar.h"

#include <QHBoxLayout>

#include <algorithm>

namespace platform {

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
    layout->addStretch(1);
    setFixedHeight(20);
}

QLabel* StatusBar::addPanel(const QString& text, Qt::Alignment alignment, int width, int minWidth) {
    auto* label = new QLabel(text, this);
    label->setObjectName(objectName() + QStringLiteral("Panel%1").arg(m_panels.size()));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(std::max(minWidth, 0));
    // A fixed caption is never cut: where the font is wider than the one the panel was
    // designed for, the panel takes the room its caption needs.
    const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->frameWidth() +
                       label->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    label->setFixedWidth(std::max({width, minWidth, text.isEmpty() ? 0 : needed}));
    auto* box = static_cast<QHBoxLayout*>(layout());
    box->insertWidget(box->count() - 1, label);
    m_panels.append(label);
    return label;
}

QString StatusBar::panelText(int index) const {
    const QLabel* label = m_panels.value(index);
    return label ? label->text() : QString();
}

void StatusBar::setPanelText(int index, const QString& text) {
    if (QLabel* label = m_panels.value(index))
        label->setText(text);
}

} // namespace platform
