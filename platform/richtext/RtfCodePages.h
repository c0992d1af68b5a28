#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

class QStringDecoder;

// The code pages of RTF text: the document's own (\ansicpg) and those of fonts with a
// character set (\fcharset).
namespace platform::rtf {

// The code page of a font's character set, or 0 for the document's code page.
int codePageForCharset(int charset);

// Bytes of text gathered in one code page and decoded together, so that a character of
// several bytes (\'hh\'hh in an East Asian code page) comes out whole.
class PendingBytes {
public:
    bool isEmpty() const { return m_bytes.isEmpty(); }
    // The code page of the bytes held, or of the last ones taken.
    int codePage() const { return m_codePage; }
    void append(char byte, int codePage);
    // The bytes decoded; nothing is held afterwards.
    QString take();

private:
    QStringDecoder* decoderFor(int codePage);

    QByteArray m_bytes;
    int m_codePage = 1252;
    QHash<int, std::shared_ptr<QStringDecoder>> m_decoders;
};

} // namespace platform::rtf
