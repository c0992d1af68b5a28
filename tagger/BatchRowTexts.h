#pragma once

#include <QString>

namespace tagger {

// The cell texts of one batch-list row, as the grid holds them (an empty cell is empty text):
// what a review puts back into the editors and what the upload files are written from.
struct BatchRowTexts {
    QString fileName; // the image's full path
    QString title;
    QString description;
    QString keywords;
    QString adobeCategory;
    QString shutterCategory1;
    QString shutterCategory2;
};

} // namespace tagger
