/*
 * Holds the two agencies' category lists as function-local statics, built on the first call and
 * kept for the program's run, and hands them out by reference. canonicalCategoryName maps the one
 * known misspelling onto the agency's name and returns any other text as given, untrimmed;
 * BatchList applies it to every category cell it stores.
 */
#include "tagger/Categories.h"

namespace tagger {

const QStringList& adobeStockCategories() {
    // The order carries meaning: an Adobe Stock category's number is its position plus 1, so
    // "Animals" is 1 and "Travel" is 21, and reordering changes every number after the move.
    static const QStringList names = {
        QStringLiteral("Animals"),
        QStringLiteral("Buildings and Architecture"),
        QStringLiteral("Business"),
        QStringLiteral("Drinks"),
        QStringLiteral("The Environment"),
        QStringLiteral("States of Mind"),
        QStringLiteral("Food"),
        QStringLiteral("Graphic Resources"),
        QStringLiteral("Hobbies and Leisure"),
        QStringLiteral("Industry"),
        QStringLiteral("Landscape"),
        QStringLiteral("Lifestyle"),
        QStringLiteral("People"),
        QStringLiteral("Plants and Flowers"),
        QStringLiteral("Culture and Religion"),
        QStringLiteral("Science"),
        QStringLiteral("Social Issues"),
        QStringLiteral("Sports"),
        QStringLiteral("Technology"),
        QStringLiteral("Transport"),
        QStringLiteral("Travel"),
    };
    return names;
}

const QStringList& shutterstockCategories() {
    static const QStringList names = {
        QStringLiteral("Abstract"),
        QStringLiteral("Animals/Wildlife"),
        QStringLiteral("Arts"),
        QStringLiteral("Backgrounds/Textures"),
        QStringLiteral("Beauty/Fashion"),
        QStringLiteral("Buildings/Landmarks"),
        QStringLiteral("Business/Finance"),
        QStringLiteral("Celebrities"),
        QStringLiteral("Education"),
        QStringLiteral("Food and Drink"),
        QStringLiteral("Healthcare/Medical"),
        QStringLiteral("Holidays"),
        QStringLiteral("Industrial"),
        QStringLiteral("Interiors"),
        QStringLiteral("Miscellaneous"),
        QStringLiteral("Nature"),
        QStringLiteral("Objects"),
        QStringLiteral("Parks/Outdoor"),
        QStringLiteral("People"),
        QStringLiteral("Religion"),
        QStringLiteral("Science"),
        QStringLiteral("Signs/Symbols"),
        QStringLiteral("Sport/Recreation"),
        QStringLiteral("Technology"),
        QStringLiteral("Transportation"),
        QStringLiteral("Vintage"),
    };
    return names;
}

QString canonicalCategoryName(const QString& text) {
    // Trimming and letter case matter only for the match: " sings/symbols " becomes
    // "Signs/Symbols", while "Signs/Symbols " comes back with its trailing blank.
    if (text.trimmed().compare(QLatin1String("Sings/Symbols"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Signs/Symbols");
    return text;
}

} // namespace tagger
