#pragma once

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVector>

#include <utility>

class QTextDocument;

// The RTF reader's output side: characters in their formatting become runs and paragraphs of
// the document.
namespace platform::rtf {

// A character's formatting as the RTF states it, by indexes into the document's tables.
struct CharProps {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int font = -1;      // -1: the default font (\deff)
    int halfPoints = 0; // 0: the document's default size
    int fg = -1;        // colour table index; -1 or an "auto" entry: no colour
    int bg = -1;

    bool operator==(const CharProps& o) const {
        return bold == o.bold && italic == o.italic && underline == o.underline &&
               strike == o.strike && font == o.font && halfPoints == o.halfPoints && fg == o.fg &&
               bg == o.bg;
    }
    bool operator!=(const CharProps& o) const { return !(*this == o); }
};

// The font and colour tables as far as they have been read.
struct DocumentTables {
    struct Font {
        QString name;
        int codePage = 0;
    };
    QHash<int, Font> fonts;
    int defaultFont = -1; // \deff
    QVector<QColor> colors;
};

class DocumentBuilder {
public:
    // Starts the edit block that the whole read is; finish() ends it.
    DocumentBuilder(QTextDocument& doc, const DocumentTables& tables);

    void appendText(QStringView s, const CharProps& props);
    // A paragraph end, in the formatting of the paragraph's own mark.
    void paragraph(const CharProps& props);
    // The formats made so far may no longer match the tables.
    void forgetFormats() { m_formatCache.clear(); }
    void finish();

private:
    void emitText(QStringView s, const CharProps& props);
    void flushRun();
    QTextCharFormat formatFor(const CharProps& p);
    QTextCharFormat buildFormat(const CharProps& p);

    const DocumentTables& m_tables;
    QTextCursor m_cursor;
    QSet<QString> m_shownFamilies;

    QString m_run;
    CharProps m_runProps;
    QChar m_highSurrogate; // null when no high half waits
    CharProps m_highProps;
    QVector<std::pair<CharProps, QTextCharFormat>> m_formatCache;
    bool m_pendingPar = false;
};

} // namespace platform::rtf
