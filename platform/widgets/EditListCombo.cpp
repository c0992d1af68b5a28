#include "platform/widgets/EditListCombo.h"

#include <QCompleter>
#include <QLineEdit>

namespace platform {

EditListCombo::EditListCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would turn a typed "S" into an item behind the user's back.
    setCompleter(nullptr);
    connect(this, &QComboBox::editTextChanged, this, &EditListCombo::onTextChanged);
    // Choosing the item that Qt still counts as current leaves the text alone; put it back.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0 && currentText() != itemText(index))
            setEditText(itemText(index));
    });
}

void EditListCombo::setItemIndex(int index) {
    const QString text = index >= 0 && index < count() ? itemText(index) : QString();
    if (currentText() == text)
        return;
    setEditText(text);
}

void EditListCombo::onTextChanged(const QString& text) {
    m_itemIndex = findText(text, Qt::MatchFixedString);
    // Making an item current shows its text; only an item written exactly as typed may be made
    // current, or the letter case the user typed would change under their hands.
    if (m_itemIndex >= 0 && currentIndex() != m_itemIndex && itemText(m_itemIndex) == text) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(m_itemIndex);
    }
    emit valueChanged();
}

void keepTypedLetterCase(QComboBox* combo) {
    // Qt matches the text against the items with the completer's letter-case rule when the
    // box loses the focus; a case-sensitive completer makes that match exact.
    if (QCompleter* completer = combo->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
}

} // namespace platform
