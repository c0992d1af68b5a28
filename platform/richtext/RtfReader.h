#pragma once

#include "platform/richtext/RtfCodePages.h"
#include "platform/richtext/RtfDocumentBuilder.h"

#include <QByteArrayView>
#include <QString>
#include <QVector>

class QTextDocument;

// The RTF reader behind rtf::read (platform/richtext/Rtf.h). Its byte-level reading is in
// RtfReader.cpp, the control words and the tables they fill in RtfReaderWords.cpp.
namespace platform::rtf {

// Where the RTF group starts (after blanks or a UTF-8 byte-order mark), or -1 when the bytes
// are not RTF.
qsizetype rtfStart(QByteArrayView bytes);

// The text of bytes that are not RTF, as read() loads it: UTF-8 when valid, else Windows-1252,
// every line end as "\n", other control characters dropped.
QString plainTextOf(QByteArrayView bytes);

// Reads RTF byte by byte: groups, control words and symbols, and text, each in the destination
// of its group; the text goes to a DocumentBuilder in the formatting the group states.
class Reader {
public:
    Reader(QByteArrayView bytes, QTextDocument& doc);

    void run();

private:
    enum class Dest : unsigned char { Text, Skip, FontTable, ColorTable };

    struct GroupState {
        CharProps chr;
        int uc = 1;
        Dest dest = Dest::Text;
    };

    // What a control word means to the reader; a word not listed is Unknown and passed over.
    enum class Kw : unsigned char {
        Unknown,
        Bin,
        FontTable,
        ColorTable,
        SkipDest,
        Par,
        Line,
        Tab,
        Pard,
        Plain,
        U,
        Uc,
        Bold,
        Italic,
        Strike,
        UnderlineOn,
        UnderlineOff,
        Font,
        FontSize,
        Fg,
        Bg,
        Deff,
        AnsiCpg,
        CodePage,
        FCharset,
        Red,
        Green,
        Blue,
        Char
    };
    struct Keyword {
        Kw kind = Kw::Unknown;
        int value = 0; // a character for Char, a code page for CodePage
    };

    // --- groups (RtfReader.cpp) ---
    void openGroup();
    bool closeGroup();

    // --- control words and symbols (RtfReader.cpp) ---
    void controlWord();
    void controlSymbol(char c);
    void hexByte();
    void unicodeChar(int param);

    // --- plain text (RtfReader.cpp) ---
    void plainByte(uchar b);
    void queueByte(uchar b);
    int currentCodePage() const;
    void flushBytes();
    void textChar(QChar c);

    // --- what each control word does (RtfReaderWords.cpp) ---
    static Keyword lookup(QByteArrayView name);
    void handleWord(QByteArrayView name, bool hasParam, int param);
    void skipBinary(bool hasParam, int param);
    bool standsInForUnicode(Kw kind);
    bool enterDestination(Kw kind);
    void fontTableWord(Kw kind, int param);
    void colorTableWord(Kw kind, int param);
    void textWord(const Keyword& key, bool hasParam, int param);
    void formatWord(Kw kind, bool hasParam, int param);

    // --- tables (RtfReaderWords.cpp) ---
    void fontNameChar(QChar c, bool rawBlank);
    void commitFont();
    void resetColor();
    void commitColor();

    const char* m_p;
    const char* m_end;

    QVector<GroupState> m_stack;
    GroupState m_st;
    int m_overflowDepth = 0;
    int m_skipChars = 0;

    DocumentTables m_tables;
    int m_fontNum = -1;
    int m_fontCharset = -1;
    QString m_fontName;
    qsizetype m_fontNameEnd = 0;
    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;

    int m_docCodePage = 1252;
    PendingBytes m_pending;

    DocumentBuilder m_builder;
};

} // namespace platform::rtf
