/*
 * Implements the editor's selection, formatting, clipboard and selection-bar behaviour on top of
 * QTextEdit, plus free functions that do the same work on any QTextDocument and cursor. Editor
 * members such as appendLine, setRangeFormat and selAttributes forward to those free functions, so
 * the editor and a plain document share one set of rules. Clipboard traffic goes through rtf::read
 * and rtf::write, so pasted and copied rich text is limited to what the RTF code keeps. Readers of
 * the whole text call finishDisplay first. Nested beginUpdate/endUpdate calls share a depth
 * counter.
 */
#include "platform/richtext/RichEdit.h"

#include "platform/richtext/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

// Width of the strip at the left edge where a click selects whole lines.
constexpr int kSelectionBarWidth = 8;

// On paste all three types are accepted, checked in this order; on copy only the first is offered.
const char* const kRtfMimeTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

// Paragraph separators, line separators and frame marks all count as one position.
QString withLineBreaks(QString text, QStringView lineBreak) {
    if (lineBreak.size() == 1) {
        const QChar nl = lineBreak.at(0);
        for (QChar& c : text) {
            const char16_t u = c.unicode();
            if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 ||
                u == 0xFDD1)
                c = nl;
        }
        return text;
    }
    QString out;
    // Reserves room for about one break per 16 characters.
    out.reserve(text.size() + text.size() / 16);
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator || u == 0xFDD0 ||
            u == 0xFDD1)
            out += lineBreak;
        else
            out += c;
    }
    return out;
}

// What the editor's own copy offers, plus the selection as RTF for word processors.
class RtfMimeData : public QMimeData {
public:
    // The wrapper owns `base` and deletes it with itself.
    RtfMimeData(QMimeData* base, QByteArray rtf) : m_base(base), m_rtf(std::move(rtf)) {}

    QStringList formats() const override {
        QStringList f = m_base->formats();
        f << QLatin1String(kRtfMimeTypes[0]);
        return f;
    }
    bool hasFormat(const QString& type) const override {
        return type == QLatin1String(kRtfMimeTypes[0]) || m_base->hasFormat(type);
    }

protected:
    // RTF comes from the bytes stored at copy time; every other type is fetched from the wrapped
    // data.
    QVariant retrieveData(const QString& type, QMetaType) const override {
        if (type == QLatin1String(kRtfMimeTypes[0]))
            return m_rtf;
        return m_base->data(type);
    }

private:
    std::unique_ptr<QMimeData> m_base;
    QByteArray m_rtf;
};

// A position within the text: from the start to before the final paragraph mark.
int clampPosition(const QTextDocument& document, int position) {
    // characterCount includes the final paragraph mark, so an empty document (count 1) allows only
    // 0. The outer max keeps the upper bound from dropping below 0, which clamp needs.
    return std::clamp(position, 0, std::max(0, document.characterCount() - 1));
}

} // namespace

RichEdit::RichEdit(QWidget* parent) : QTextEdit(parent) {
    // Tab moves on to the next control, as in every box of the program; a pasted tab stays.
    setTabChangesFocus(true);
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // The left margin makes room for the selection bar, which is painted outside the viewport.
    setViewportMargins(kSelectionBarWidth, 0, 0, 0);
    // Goes through this class's setDefaultCharFormat, so the widget font is also set to 10 points.
    QTextCharFormat def;
    def.setFontPointSize(10);
    setDefaultCharFormat(def);
}

// --- selection --------------------------------------------------------------------------------

int RichEdit::SelStart() const {
    return textCursor().selectionStart();
}

void RichEdit::setSelStart(int position) {
    QTextCursor c = textCursor();
    // Setting a position without KeepAnchor collapses the selection.
    c.setPosition(clampPosition(*document(), position));
    setTextCursor(c);
}

int RichEdit::SelLength() const {
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void RichEdit::setSelLength(int length) {
    QTextCursor c = textCursor();
    // The anchor is moved to the start, so a backward selection becomes a forward one. A negative
    // length leaves an empty selection.
    const int start = c.selectionStart();
    c.setPosition(start);
    c.setPosition(clampPosition(*document(), start + std::max(0, length)), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString RichEdit::SelText() const {
    // selectedText marks paragraph breaks with U+2029, which becomes "\r\n" here.
    return withLineBreaks(textCursor().selectedText(), u"\r\n");
}

// --- character attributes ------------------------------------------------------------------------

QTextCharFormat RichEdit::selAttributes() const {
    return selectionFormat(textCursor());
}

bool RichEdit::selBold() const {
    // Any weight heavier than Medium counts as bold, so DemiBold does too.
    return selAttributes().fontWeight() > QFont::Medium;
}

bool RichEdit::selItalic() const {
    return selAttributes().fontItalic();
}

QColor RichEdit::selColor() const {
    const QTextCharFormat f = selAttributes();
    // A foreground that is present but has NoBrush counts as unset.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        return f.foreground().color();
    return palette().color(QPalette::Text);
}

void RichEdit::mergeSelectionFormat(const QTextCharFormat& format) {
    // Without a selection this sets the format that the next typed or appended text gets.
    mergeCurrentCharFormat(format);
}

void RichEdit::setSelBold(bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelectionFormat(f);
}

void RichEdit::setSelItalic(bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeSelectionFormat(f);
}

void RichEdit::setSelColor(const QColor& color) {
    // An invalid colour is ignored instead of being merged in.
    if (!color.isValid())
        return;
    QTextCharFormat f;
    f.setForeground(color);
    mergeSelectionFormat(f);
}

void RichEdit::setSelBackground(const QColor& color) {
    if (!color.isValid())
        return;
    QTextCharFormat f;
    f.setBackground(color);
    mergeSelectionFormat(f);
}

void RichEdit::setSelSize(int points) {
    QTextCharFormat f;
    // Out-of-range sizes are pinned: 0 becomes 1 and 5000 becomes 1638.
    f.setFontPointSize(std::clamp(points, 1, 1638));
    mergeSelectionFormat(f);
}

void RichEdit::setRangeFormat(int start, int length, const QTextCharFormat& format) {
    // Qualified to call the free function, not this member.
    platform::setRangeFormat(*document(), start, length, format);
}

void RichEdit::setDefaultCharFormat(const QTextCharFormat& format) {
    m_defaultFormat = format;
    // Text without a format of its own is drawn in the document's default font, which
    // follows the widget's font.
    QFont f = font();
    // Family and size come from the format only when it sets them; other font properties stay as
    // the widget has them.
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        f.setFamilies(families);
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        f.setPointSizeF(format.fontPointSize());
    setFont(f);
    // Only an empty document takes the format on its block and insertion point; existing text
    // keeps its own formatting.
    if (document()->isEmpty()) {
        QTextCursor(document()).setBlockCharFormat(format);
        setCurrentCharFormat(format);
    }
}

void RichEdit::resetAllToDefaultFormat() {
    QTextCursor c(document());
    // A single edit block makes the reset one undo step.
    c.beginEditBlock();
    c.select(QTextCursor::Document);
    // setCharFormat replaces per-character formatting instead of merging. The block char format
    // also covers empty paragraphs.
    c.setCharFormat(m_defaultFormat);
    c.setBlockCharFormat(m_defaultFormat);
    c.endEditBlock();
    // With a selection, the selection has just been given the default already.
    if (!textCursor().hasSelection())
        setCurrentCharFormat(m_defaultFormat);
}

// --- text ----------------------------------------------------------------------------------------

void RichEdit::appendLine(const QString& line) {
    QTextCursor c = textCursor();
    // The free function moves the cursor past the new text; assigning it back makes that the
    // editor's caret.
    platform::appendLine(c, line);
    setTextCursor(c);
}

// A text still arriving through displayRtf is part of what the editor holds: readers get all
// of it.
QString RichEdit::plainText() const {
    // finishDisplay changes the document, hence the const_cast.
    const_cast<RichEdit*>(this)->finishDisplay();
    return platform::plainText(*document());
}

QString RichEdit::Text() const {
    const_cast<RichEdit*>(this)->finishDisplay();
    // toRawText keeps the paragraph and frame marks. Each becomes "\r\n", so offsets here move one
    // further per break than editor positions.
    return withLineBreaks(document()->toRawText(), u"\r\n");
}

void RichEdit::clearAll() {
    // clear() drops the formats; the default is put back on the single empty block and on the
    // insertion point.
    clear();
    QTextCursor(document()).setBlockCharFormat(m_defaultFormat);
    setCurrentCharFormat(m_defaultFormat);
}

// --- repainting and scrolling --------------------------------------------------------------------

void RichEdit::beginUpdate() {
    // Only the outermost call saves the current state and disables updates. For begin, begin, end,
    // end, updates come back at the second end, as they were before the first begin.
    if (m_updateDepth++ == 0) {
        m_viewportWasEnabled = updatesEnabled();
        setUpdatesEnabled(false);
    }
}

void RichEdit::endUpdate() {
    // An endUpdate without a matching begin is ignored, so the depth never goes negative.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        setUpdatesEnabled(m_viewportWasEnabled);
        // Repaints whatever changed while updates were off.
        viewport()->update();
    }
}

void RichEdit::scrollCaretIntoView() {
    ensureCursorVisible();
}

void RichEdit::scrollToEnd() {
    // The layout runs lazily for long texts; make it reach the last block so that the scroll
    // range is final.
    QTextDocument* doc = document();
    // The rectangle is discarded; asking for it forces layout through the last block.
    doc->documentLayout()->blockBoundingRect(doc->lastBlock());
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->maximum());
}

// --- storage -------------------------------------------------------------------------------------

QByteArray RichEdit::saveRtf() const {
    const_cast<RichEdit*>(this)->finishDisplay();
    return rtf::write(*document());
}

void RichEdit::loadRtf(const QByteArray& rtf) {
    try {
        rtf::read(rtf, *document());
    } catch (...) {
        // The reader does not throw; a failure here leaves what was read so far.
    }
    // The caret goes to the start of the loaded text.
    setTextCursor(QTextCursor(document()));
}

// --- clipboard -----------------------------------------------------------------------------------

bool RichEdit::canInsertFromMimeData(const QMimeData* source) const {
    // RTF types count only when rich text is accepted; otherwise the base class decides alone.
    if (acceptRichText()) {
        for (const char* type : kRtfMimeTypes) {
            if (source->hasFormat(QLatin1String(type)))
                return true;
        }
    }
    return QTextEdit::canInsertFromMimeData(source);
}

void RichEdit::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source)
        return;
    // Rich text arrives reduced to what our RTF keeps, so that what is pasted is also what
    // gets stored.
    QTextDocument clean;
    // The scratch document uses the editor's default font, so unformatted text matches it.
    clean.setDefaultFont(document()->defaultFont());
    bool rich = false;
    if (acceptRichText()) {
        for (const char* type : kRtfMimeTypes) {
            if (source->hasFormat(QLatin1String(type))) {
                rtf::read(source->data(QLatin1String(type)), clean);
                rich = true;
                break;
            }
        }
        // HTML passes through the RTF writer and reader, so only formatting the RTF keeps
        // survives.
        if (!rich && source->hasHtml()) {
            QTextDocument html;
            html.setDefaultFont(document()->defaultFont());
            html.setHtml(source->html());
            rtf::read(rtf::write(html), clean);
            rich = true;
        }
    }
    // Plain text and every other format are left to the base class.
    if (!rich) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor c = textCursor();
    // insertFragment replaces the current selection, as typing would.
    c.insertFragment(QTextDocumentFragment(&clean));
    setTextCursor(c);
}

QMimeData* RichEdit::createMimeDataFromSelection() const {
    // The caller takes ownership of the returned object; a null result or an empty selection
    // passes through unchanged.
    QMimeData* data = QTextEdit::createMimeDataFromSelection();
    const QTextCursor c = textCursor();
    if (!data || !c.hasSelection())
        return data;
    // The base's data builds its formats on demand, so it is wrapped rather than added to.
    QTextDocument part;
    part.setDefaultFont(document()->defaultFont());
    // The selection is copied into a document of its own, so that only it is written as RTF.
    QTextCursor(&part).insertFragment(c.selection());
    // The wrapper takes ownership of `data`.
    return new RtfMimeData(data, rtf::write(part));
}

// --- selection bar -------------------------------------------------------------------------------

QRect RichEdit::selectionBarRect() const {
    const QRect vp = viewport()->geometry();
    // Widget coordinates of the strip just left of the viewport, inside the margin set in the
    // constructor.
    return QRect(vp.left() - kSelectionBarWidth, vp.top(), kSelectionBarWidth, vp.height());
}

void RichEdit::selectBarLines(int fromY, int toY) {
    // The y values are viewport coordinates. x = 0 picks the line at that height.
    QTextCursor first = cursorForPosition(QPoint(0, std::min(fromY, toY)));
    QTextCursor last = cursorForPosition(QPoint(0, std::max(fromY, toY)));
    first.movePosition(QTextCursor::StartOfLine);
    last.movePosition(QTextCursor::StartOfLine);
    last.movePosition(QTextCursor::EndOfLine);
    // Moving past the block end takes in the paragraph mark, so the last line is selected with its
    // break, except at the document's end.
    if (last.atBlockEnd() && !last.atEnd())
        last.movePosition(QTextCursor::NextCharacter);
    QTextCursor c(document());
    // Anchoring at the upper line gives a forward selection whichever way the mouse moved.
    c.setPosition(first.position());
    c.setPosition(last.position(), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

bool RichEdit::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Paint: {
        // The strip lies outside the viewport; give it the text's background.
        QPainter p(this);
        // After the strip is painted, the event still goes on to the base class for its own
        // painting.
        p.fillRect(selectionBarRect(), viewport()->palette().brush(viewport()->backgroundRole()));
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPoint pos = me->position().toPoint();
        if (me->button() == Qt::LeftButton && selectionBarRect().contains(pos)) {
            // Converts from widget to viewport y.
            const int y = pos.y() - viewport()->y();
            m_barAnchorY = y;
            m_barSelecting = true;
            // A press selects the line under it and keeps its y as the anchor for a drag.
            selectBarLines(m_barAnchorY, y);
            // Consuming the event keeps the base from placing the caret. The matching release is
            // also consumed, so no clicked signal follows.
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_barSelecting) {
            auto* me = static_cast<QMouseEvent*>(e);
            // Dragging selects every line from the anchor to the one under the mouse.
            selectBarLines(m_barAnchorY, me->position().toPoint().y() - viewport()->y());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_barSelecting) {
            m_barSelecting = false;
            return true;
        }
        break;
    default:
        break;
    }
    return QTextEdit::event(e);
}

void RichEdit::mouseReleaseEvent(QMouseEvent* e) {
    // The base runs first, so the caret or selection is set before clicked is emitted.
    QTextEdit::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    // The release right after a double-click only clears the flag.
    if (m_releaseEndsDoubleClick) {
        m_releaseEndsDoubleClick = false;
        return;
    }
    emit clicked();
}

void RichEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    QTextEdit::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    // Set after the base has selected the word, so the next release is not reported as a click.
    m_releaseEndsDoubleClick = true;
    emit doubleClicked();
}

void RichEdit::changeEvent(QEvent* e) {
    QTextEdit::changeEvent(e);
    // After switching to read-only, the keyboard selection flag is set along with mouse selection.
    if (e->type() == QEvent::ReadOnlyChange && isReadOnly()) {
        // A viewer still has a caret and keyboard selection, as the Windows controls do.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

// --- the same on a document ----------------------------------------------------------------------

QString plainText(const QTextDocument& document) {
    // The single "\n" takes the in-place path, so the length and positions are kept.
    return withLineBreaks(document.toRawText(), u"\n");
}

QTextCharFormat selectionFormat(const QTextCursor& caret) {
    if (!caret.hasSelection())
        return caret.charFormat();
    // The first selected character's own format (a cursor would report a neighbour's at the
    // edges of a paragraph).
    const int start = caret.selectionStart();
    const QTextBlock block = caret.document()->findBlock(start);
    // Looks for the fragment of the start block that contains the start position.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().contains(start))
            return it.fragment().charFormat();
    }
    // No fragment matches when the start is a paragraph mark, for example in an empty block. The
    // next block's char format is used then, or this block's if there is no next.
    return block.next().isValid() ? block.next().charFormat() : block.charFormat();
}

void setRangeFormat(QTextDocument& document, int start, int length, const QTextCharFormat& format) {
    if (length <= 0)
        return;
    // For "abc" (characterCount 4), start 2 and length 10 give 2..3. A start of 5 gives 3..3, and
    // nothing changes.
    const int from = clampPosition(document, start);
    const int to = clampPosition(document, start + length);
    if (to <= from)
        return;
    QTextCursor c(&document);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    // Merging keeps the properties that `format` does not set.
    c.mergeCharFormat(format);
}

void appendLine(QTextCursor& caret, const QString& line) {
    // Read before editing, while the selection still points at the old text.
    const QTextCharFormat format = selectionFormat(caret);
    QTextDocument* doc = caret.document();
    const int count = doc->characterCount(); // includes the final paragraph mark
    const bool empty = count <= 1;
    bool endsWithBreak = false;
    if (!empty) {
        // Index count-2 is the last real character. For "ab" (count 3), that is 'b', not a break,
        // so a new block is opened first.
        const QChar last = doc->characterAt(count - 2);
        endsWithBreak = last == QChar::ParagraphSeparator || last == QChar::LineSeparator;
    }
    // "\r\n" is tried first, so it counts as one break: "a\r\nb" splits into "a" and "b". A
    // trailing break yields an empty last piece, which adds an empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = line.split(breaks);

    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    c.beginEditBlock();
    // New paragraphs copy the block format of the last paragraph.
    const QTextBlockFormat blockFormat = c.blockFormat();
    if (!empty && !endsWithBreak)
        c.insertBlock(blockFormat, format);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            c.insertBlock(blockFormat, format);
        if (!lines.at(i).isEmpty())
            c.insertText(lines.at(i), format);
    }
    // In this case the text went into the existing last paragraph; the break comes after it. An
    // empty document given "x" ends up with "x" and an empty paragraph.
    if (empty || endsWithBreak)
        c.insertBlock(blockFormat, format);
    c.endEditBlock();

    caret = c;
    // The caret ends with no selection, after the new text, carrying the captured format.
    caret.setCharFormat(format);
}

} // namespace platform
