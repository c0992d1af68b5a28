#pragma once

// The Getty word lists as text: the corrections list ("word->correction" per line) and the
// blacklist (one word or phrase per line), their ordering and the merge of another file.

#include <QString>
#include <QStringList>

namespace tagger {

// What separates a source word from its correction.
inline constexpr char kArrow[] = "->";

// Equal when only the case of the letters A to Z differs.
bool sameTextIgnoringAZCase(const QString& a, const QString& b);

// The order in which the lists are saved and shown: the user's locale collation without
// regard to case. Lines that compare equal keep their order.
int compareWords(const QString& a, const QString& b);
void sortWordList(QStringList& lines);

// Appends to list every trimmed line of chosen that is not empty (and, for the corrections
// list, holds "->") and that equals no line of the list by compareWords, taking a line
// that repeats in chosen once. Returns how many lines were appended.
int mergeWordList(QStringList& list, const QStringList& chosen, bool correctionsOnly);

} // namespace tagger
