// The search card's read-only viewer of the current record's summary: yellow marks of a
// word and its own plain-text copy.
#include "keyword_db/Unit1.h"

#include "common/TextMarks.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/ControlEvents.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace {
QTextCharFormat background(const QColor& colour) {
    QTextCharFormat f;
    f.setBackground(colour);
    return f;
}
} // namespace

void TForm1::bindRecordViewer() {
    // The viewer's marks are display only; nothing in it is ever to be undone.
    cxDBRichEdit1->document()->setUndoRedoEnabled(false);
    platform::onKeyPress(SearchEdit1, this, &TForm1::SearchEdit1KeyPress);
    platform::onKeyDown(cxDBRichEdit1, this, &TForm1::cxDBRichEdit1KeyDown);
}

void TForm1::SearchEdit1KeyPress(QChar& Key) {
    if (Key != QLatin1Char('\r'))
        return;
    Key = QChar();
    struct FocusBack {
        QLineEdit* box;
        ~FocusBack() { box->setFocus(); }
    } focusBack{SearchEdit1};
    if (!SearchEdit1->text().isEmpty())
        AddYellowHighlights();
    else
        RemoveYellowHighlights();
}

void TForm1::AddYellowHighlights() {
    const QString word = SearchEdit1->text();
    if (common::isBlankOrControl(word))
        return;
    platform::RichEdit* viewer = cxDBRichEdit1;
    // A long summary may still be arriving; markWord puts all of it in place first.
    QList<int> hits;
    {
        common::RepaintSuspended suspended(*viewer);
        hits = common::markWord(*viewer, word, background(QColor(255, 255, 0)),
                                background(QColor(255, 255, 255)));
        if (!hits.isEmpty())
            YellowActive = true;
    }
    if (hits.isEmpty())
        return;
    viewer->setFocus();
    viewer->setSelStart(hits.first());
    viewer->scrollCaretIntoView();
}

void TForm1::RemoveYellowHighlights() {
    platform::RichEdit* viewer = cxDBRichEdit1;
    viewer->finishDisplay();
    const int caret = viewer->SelStart();
    {
        common::RepaintSuspended suspended(*viewer);
        common::formatAll(*viewer, background(QColor(255, 255, 255)));
        viewer->setSelStart(caret);
    }
    viewer->setFocus();
    YellowActive = false;
}

// Ctrl+C, also with Shift or Alt, copies the selection as plain text without the line
// breaks that end it; the editor's own copy would carry rich text as well.
void TForm1::cxDBRichEdit1KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
    if (Key != Qt::Key_C || !(Shift & Qt::ControlModifier))
        return;
    QString text = cxDBRichEdit1->SelText();
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Lines end the desktop's way on the clipboard.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QGuiApplication::clipboard()->setText(text);
    Key = 0;
}
