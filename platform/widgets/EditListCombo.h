#pragma once

#include <QComboBox>

namespace platform {

// A combo box whose text may also be typed. Its item index follows the text: the item whose
// text equals it (letter case aside), or -1 for a text of the user's own.
class EditListCombo : public QComboBox {
    Q_OBJECT
public:
    explicit EditListCombo(QWidget* parent = nullptr);

    int itemIndex() const { return m_itemIndex; }
    // Shows that item's text; -1 (or an index beyond the items) empties the text.
    void setItemIndex(int index);

signals:
    // Once for every change of the text, whether typed, chosen or set by the program.
    void valueChanged();

private:
    void onTextChanged(const QString& text);

    int m_itemIndex = -1;
};

// For a combo whose text may be typed: completion proposes only items that go on from the
// typed letters as written. Qt's own completion ignores letter case and, when the box loses
// the focus, replaces the text with the item it matched, so a typed "sea" would leave as "Sea".
void keepTypedLetterCase(QComboBox* combo);

} // namespace platform
