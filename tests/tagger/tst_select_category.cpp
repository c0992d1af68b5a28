// Setting a category box from an answer or a batch-list cell.
#include "tagger/AIAnswer.h"

#include <QComboBox>
#include <QTest>

namespace {
// Twenty-one items, indexed 0 to 20, so any text this list does not hold is appended at index 21.
// The expected indexes below count on this order: "The Environment" is 4, "Food" 6, "Hobbies and
// Leisure" 8 and "Travel" 20.
const QStringList adobeCategories = {"Animals",
                                     "Buildings and Architecture",
                                     "Business",
                                     "Drinks",
                                     "The Environment",
                                     "States of Mind",
                                     "Food",
                                     "Graphic Resources",
                                     "Hobbies and Leisure",
                                     "Industry",
                                     "Landscape",
                                     "Lifestyle",
                                     "People",
                                     "Plants and Flowers",
                                     "Culture and Religion",
                                     "Science",
                                     "Social Issues",
                                     "Sports",
                                     "Technology",
                                     "Transport",
                                     "Travel"};

// Twenty-six items, with the given spelling always at index 21 and an appended text at 26. Both
// "Sport/Recreation" (22) and "Transportation" (24) contain "sport", which is what lets a row
// check that the first match wins.
QStringList shutterCategories(const QString& signsSpelling) {
    return {"Abstract",
            "Animals/Wildlife",
            "Arts",
            "Backgrounds/Textures",
            "Beauty/Fashion",
            "Buildings/Landmarks",
            "Business/Finance",
            "Celebrities",
            "Education",
            "Food and Drink",
            "Healthcare/Medical",
            "Holidays",
            "Industrial",
            "Interiors",
            "Miscellaneous",
            "Nature",
            "Objects",
            "Parks/Outdoor",
            "People",
            "Religion",
            "Science",
            signsSpelling,
            "Sport/Recreation",
            "Technology",
            "Transportation",
            "Vintage"};
}

// Any name not matched here, such as "shutter", gets the list with the corrected spelling.
// "accented" is a two-item list whose second item begins with a capital E with an acute accent.
QStringList itemsFor(const QString& list) {
    if (list == "adobe")
        return adobeCategories;
    if (list == "shutter-sings")
        return shutterCategories("Sings/Symbols");
    if (list == "accented")
        return {"Plain", QString::fromUtf8("\xc3\x89"
                                           "ducation")};
    return shutterCategories("Signs/Symbols");
}
} // namespace

class TestSelectCategory : public QObject {
    Q_OBJECT
private slots:
    // "before" is the index selected before the call, with -1 for none. "expectedIndex" is the
    // index selected afterwards. An empty "appended" means the item count must not change.
    void selectsOrAppends_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expectedIndex");
        QTest::addColumn<QString>("appended"); // the item added, or empty for none

        // Matching is by containment, not equality: "Environment" finds "The Environment".
        QTest::newRow("contained in an item") << "adobe" << -1 << "Environment" << 4 << "";
        QTest::newRow("contained, shutter") << "shutter" << -1 << "Animals" << 1 << "";
        // "sport" is inside both index 22 and index 24; the earlier one is selected.
        QTest::newRow("first item containing it") << "shutter" << -1 << "sport" << 22 << "";
        QTest::newRow("letter case ignored") << "adobe" << -1 << "TRAVEL" << 20 << "";
        // Spaces, tabs and CR/LF around the text are ignored when matching.
        QTest::newRow("trimmed for matching") << "adobe" << -1 << " \tFood\r\n" << 6 << "";
        // No Adobe item contains "nature", so it is appended at index 21 and selected, replacing
        // the earlier choice of 3.
        QTest::newRow("contained in no item: appended")
            << "adobe" << 3 << "Nature" << 21 << "Nature";
        // Only the matching trims; the appended item keeps its surrounding spaces.
        QTest::newRow("appended untrimmed") << "adobe" << -1 << "  Nature " << 21 << "  Nature ";
        // Case folding must handle the accented capital, so "ÉDUCATION" matches "Éducation" at
        // index 1.
        QTest::newRow("locale lower-casing") << "accented" << -1
                                             << QString::fromUtf8("\xc3\x89"
                                                                  "DUCATION")
                                             << 1 << "";
        // With index 5 selected beforehand, empty text clears the selection to -1 and appends
        // nothing. The previous choice is not kept.
        QTest::newRow("empty selects nothing") << "adobe" << 5 << "" << -1 << "";
        QTest::newRow("blank selects nothing") << "adobe" << 5 << "  \t " << -1 << "";
        // "null" counts as naming no category, not as text to match or append.
        QTest::newRow("null selects nothing") << "shutter" << 5 << "null" << -1 << "";
        QTest::newRow("null in capitals selects nothing") << "shutter" << 5 << " NULL " << -1 << "";
        // Either spelling finds index 21 in either list, as these four rows show.
        QTest::newRow("old spelling finds the corrected item")
            << "shutter" << -1 << "Sings/Symbols" << 21 << "";
        QTest::newRow("corrected spelling") << "shutter" << -1 << "signs/symbols" << 21 << "";
        QTest::newRow("corrected spelling finds the old item")
            << "shutter-sings" << -1 << "Signs/Symbols" << 21 << "";
        QTest::newRow("old spelling, old item")
            << "shutter-sings" << -1 << "Sings/Symbols" << 21 << "";
        // Only the spelling itself is treated as the old one. "Blessings" matches nothing and is
        // appended at 26.
        QTest::newRow("a word merely ending in sings is not corrected")
            << "shutter" << -1 << "Blessings" << 26 << "Blessings";
    }
    // Builds a real combo from the named list, selects "before", applies the text, then checks the
    // selection and the item count. When a text is appended, it must also be the last item.
    void selectsOrAppends() {
        QFETCH(QString, list);
        QFETCH(int, before);
        QFETCH(QString, text);
        QFETCH(int, expectedIndex);
        QFETCH(QString, appended);

        QComboBox combo;
        const QStringList items = itemsFor(list);
        combo.addItems(items);
        combo.setCurrentIndex(before);

        tagger::SelectCategoryItem(&combo, text);

        QCOMPARE(combo.currentIndex(), expectedIndex);
        if (appended.isEmpty()) {
            QCOMPARE(combo.count(), items.size());
        } else {
            QCOMPARE(combo.count(), items.size() + 1);
            QCOMPARE(combo.itemText(combo.count() - 1), appended);
        }
    }

    // An appended category is offered from then on: the same text later selects it again
    // instead of adding it twice.
    void appendedItemIsFoundAgain() {
        // "Nature" is appended at 21. "Travel" then moves the selection away to 20. "nature" in
        // lower case must find the appended item again, leaving 22 items.
        QComboBox combo;
        combo.addItems(adobeCategories);
        tagger::SelectCategoryItem(&combo, "Nature");
        tagger::SelectCategoryItem(&combo, "Travel");
        QCOMPARE(combo.currentIndex(), 20);
        tagger::SelectCategoryItem(&combo, "nature");
        QCOMPARE(combo.currentIndex(), 21);
        QCOMPARE(combo.count(), adobeCategories.size() + 1);
    }

    // The choice itself, on lists of item texts: what the box would select, or -1 where it
    // would select nothing or append the text.
    void itemIndexForText_data() {
        // The same choice made on a plain list of texts, with no combo involved, and without
        // appending.
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");

        const QStringList both = {"Abstract", "Sings/Symbols", "Nature", "Signs/Symbols"};
        // An empty list yields -1 for any text.
        QTest::newRow("empty list") << QStringList{} << "Travel" << -1;
        QTest::newRow("inside an item") << adobeCategories << "leisure" << 8;
        // "and" occurs first in "Buildings and Architecture" (1), ahead of "Hobbies and Leisure"
        // (8).
        QTest::newRow("first of the items holding it") << adobeCategories << "and" << 1;
        // The text must be inside an item, not the other way round. "Travel" is inside this text,
        // yet the result is -1.
        QTest::newRow("longer than every item") << adobeCategories << "Travel and Tourism" << -1;
        // Control characters are trimmed as well.
        QTest::newRow("control characters trimmed") << adobeCategories << "\tTravel\r\n" << 20;
        // Here the item is in capitals and the text is in lower case, so the items are case-folded
        // too.
        QTest::newRow("items lower-cased by the locale")
            << QStringList{"Plain", QString::fromUtf8("\xc3\x89"
                                                      "DUCATION")}
            << QString::fromUtf8("\xc3\xa9"
                                 "ducation")
            << 1;
        // Every item holds the empty text; naming no category must still select nothing.
        QTest::newRow("empty text") << adobeCategories << "" << -1;
        // Text made only of whitespace behaves like empty text.
        QTest::newRow("blank text") << adobeCategories << " \r\n" << -1;
        // "Null" in mixed case also names no category.
        QTest::newRow("null text") << adobeCategories << "Null" << -1;
        // When both spellings are listed, text that names one spelling finds that item: index 1
        // for the old one here, and index 3 for the new one in the next row.
        QTest::newRow("both spellings listed: old one as given") << both << "Sings/Symbols" << 1;
        QTest::newRow("both spellings listed: new one as given") << both << "signs/symbols" << 3;
        // A fragment of either spelling, in any case, still reaches the other spelling's item at
        // 21.
        QTest::newRow("old spelling alone finds the new item")
            << shutterCategories("Signs/Symbols") << "Sings" << 21;
        QTest::newRow("new spelling alone finds the old item")
            << shutterCategories("Sings/Symbols") << "SIGNS" << 21;
        // Inside a word, "sings" is not swapped, so "Blessings" finds nothing here and is appended
        // in the combo test.
        QTest::newRow("sings inside a word is not the old spelling")
            << shutterCategories("Signs/Symbols") << "Blessings" << -1;
        // After the spelling swap, the text must still be contained in an item. This text is
        // longer than every item, so the result is -1.
        QTest::newRow("respelt text must still be inside an item")
            << shutterCategories("Signs/Symbols") << "Sings/Symbols and Icons" << -1;
    }
    void itemIndexForText() {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QFETCH(int, index);
        QCOMPARE(tagger::categoryItemIndex(items, text), index);
    }

    // The whole trimmed text, in any case, must be "null". A word that merely starts with it, such
    // as "nullified", names a category.
    void noCategoryTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("none");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blank") << " \t\r\n" << true;
        QTest::newRow("null") << "null" << true;
        QTest::newRow("Null padded") << " Null " << true;
        QTest::newRow("a category") << "Travel" << false;
        QTest::newRow("null inside a word") << "nullified" << false;
    }
    void noCategoryTexts() {
        QFETCH(QString, text);
        QFETCH(bool, none);
        QCOMPARE(tagger::isNoCategoryText(text), none);
    }
};

// A single test object run by QTest's standard main.
QTEST_MAIN(TestSelectCategory)
#include "tst_select_category.moc"
