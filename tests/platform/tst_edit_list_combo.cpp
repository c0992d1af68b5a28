// A combo box that also takes typed text: its item index follows the text.
#include "platform/widgets/EditListCombo.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using platform::EditListCombo;

class TestEditListCombo : public QObject {
    Q_OBJECT
private slots:
    // Adding items to an empty box makes the first one current, so the index starts at 0 without
    // any call.
    void indexFollowsTheText() {
        EditListCombo combo;
        combo.addItems({QStringLiteral("Standard"), QStringLiteral("Getty Images")});
        QCOMPARE(combo.itemIndex(), 0);
        QSignalSpy changes(&combo, &EditListCombo::valueChanged);
        combo.setItemIndex(1);
        QCOMPARE(combo.currentText(), QStringLiteral("Getty Images"));
        QCOMPARE(combo.itemIndex(), 1);
        QCOMPARE(changes.size(), 1);
        // Setting the index it already has emits no valueChanged.
        combo.setItemIndex(1); // same value: nothing happens
        QCOMPARE(changes.size(), 1);

        combo.lineEdit()->selectAll();
        QTest::keyClicks(combo.lineEdit(), QStringLiteral("Ala"));
        QCOMPARE(combo.itemIndex(), -1);
        // One change from setItemIndex(1) plus three typed letters gives 4. "Ala" matches no item,
        // so the index is -1.
        QCOMPARE(changes.size(), 4); // one per keystroke
        combo.setItemIndex(-1);
        QCOMPARE(combo.currentText(), QString());
        // An index past the last item leaves the box with no item: -1.
        combo.setItemIndex(9);
        QCOMPARE(combo.itemIndex(), -1);

        combo.lineEdit()->selectAll();
        QTest::keyClicks(combo.lineEdit(), QStringLiteral("standard"));
        // "standard" matches the first item even though it is typed in lower case.
        QCOMPARE(combo.itemIndex(), 0);
    }

    // The item index ignores letter case, the text never changes it: what was typed stays,
    // also when the focus leaves the box.
    void typedTextKeepsItsLetterCase_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("index");
        QTest::newRow("item as written") << "Getty Images" << 1;
        QTest::newRow("item in other case") << "getty images" << 1;
        // Only the whole text can match an item. An item's text with more after it gives -1.
        QTest::newRow("item in capitals, more after it") << "STANDARDS" << -1;
        QTest::newRow("item in other case, more after it") << "standard x" << -1;
    }
    void typedTextKeepsItsLetterCase() {
        QFETCH(QString, typed);
        QFETCH(int, index);
        // A second field in the same window lets focus leave the combo, as in a form.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* combo = new EditListCombo;
        combo->addItems({QStringLiteral("Standard"), QStringLiteral("Getty Images")});
        auto* other = new QLineEdit;
        layout->addWidget(combo);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Typed keys reach the line edit only once the window is really active. QTRY waits until
        // it is.
        QTRY_VERIFY(window.isActiveWindow());
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), typed);
        QCOMPARE(combo->currentText(), typed);
        QCOMPARE(combo->itemIndex(), index);
        // Leaving the box must not replace the typed text with the item's own spelling, nor change
        // the index.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(combo->currentText(), typed);
        QCOMPARE(combo->itemIndex(), index);
    }

    // Choosing from the list the item Qt still counts as current puts its text back.
    void choosingTheStaleItemRestoresItsText() {
        EditListCombo combo;
        combo.addItems({QStringLiteral("3.5 Flash"), QStringLiteral("3.1 Flash Lite")});
        combo.lineEdit()->selectAll();
        QTest::keyClicks(combo.lineEdit(), QStringLiteral("mine"));
        QCOMPARE(combo.itemIndex(), -1);
        // Emitting activated stands for the user picking item 0 from the list while the typed text
        // is showing.
        emit combo.activated(0);
        QCOMPARE(combo.currentText(), QStringLiteral("3.5 Flash"));
        QCOMPARE(combo.itemIndex(), 0);
    }
};

QTEST_MAIN(TestEditListCombo)
#include "tst_edit_list_combo.moc"
