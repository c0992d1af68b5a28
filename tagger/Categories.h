#pragma once

#include <QString>
#include <QStringList>

namespace tagger {

// The agencies' own category names, in the order the upload files number them (an Adobe
// Stock category's number is its position plus 1).
const QStringList& adobeStockCategories();   // 21 names
const QStringList& shutterstockCategories(); // 26 names

// Older answers and lists carry the Shutterstock category misspelt "Sings/Symbols"; the agency
// knows only "Signs/Symbols". Returns the agency's spelling for that text (letter case and
// surrounding blanks ignored) and every other text unchanged.
QString canonicalCategoryName(const QString& text);

} // namespace tagger
