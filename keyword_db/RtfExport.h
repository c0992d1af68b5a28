#pragma once

#include <QString>
#include <QStringList>

// The text rewrite of an exported RTF file. The rich-text control's RTF may carry the colour
// and highlight control words without a number, which some word processors read wrongly; the
// export gives them an explicit one and adds the paper height that belongs to a 255 paper
// width. Numbered references and text that only looks like a control word are left alone, so
// the document keeps its meaning.
namespace keyword_db {

// Every bare control word `word` (a backslash and letters, such as \cf) that carries no
// number gets `number` appended. An escaped backslash (\\cf is the text \cf) starts no
// control word, and a longer word such as \cfpat is another control word.
QString numberBareControlWord(const QString& line, const QString& word, const QString& number);

// The three replacements of the export, in order: \cf -> \cf1 and \highlight -> \highlight0
// on each line (bare words only), then the text \paperw255 -> \paperw255\paperh255.
QStringList rewriteLines(const QStringList& lines);

} // namespace keyword_db
