/*
 * Maps font character sets to code pages and decodes queued text bytes in one batch per code page.
 * PendingBytes holds bytes under the code page its caller names. take() decodes them all at once,
 * then empties the buffer. Windows-1252 uses the project's own cp1252 decoder. Other code pages
 * get a Qt decoder, built on first use and cached per code page. When Qt has no decoder for a
 * name, the bytes fall back to cp1252.
 */
#include "platform/richtext/RtfCodePages.h"

#include "platform/core/Cp1252.h"

#include <QStringDecoder>

namespace platform::rtf {

namespace {

// The listed code pages have names of their own; any other number becomes "windows-N", so 1251
// gives "windows-1251". A name Qt does not know yields an invalid decoder, which decoderFor
// handles.
QByteArray decoderName(int codePage) {
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "EUC-KR";
    case 950:
        return "Big5";
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

} // namespace

// A charset not listed here, or -1 for none given, gives 0. For example, charset 128 gives 932,
// which decoderName turns into "Shift_JIS".
int codePageForCharset(int charset) {
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    default:
        return 0; // the document's code page
    }
}

void PendingBytes::append(char byte, int codePage) {
    // The last byte's code page wins. Reader::queueByte flushes before the code page changes, so
    // all held bytes share one code page.
    m_codePage = codePage;
    m_bytes.append(byte);
}

QString PendingBytes::take() {
    QString text;
    if (m_codePage == 1252) {
        text = cp1252::decode(m_bytes.constData(), m_bytes.size());
    } else {
        QStringDecoder* dec = decoderFor(m_codePage);
        // Without a valid decoder, the bytes still show as Windows-1252 characters rather than
        // vanishing.
        text = dec ? dec->decode(m_bytes) : cp1252::decode(m_bytes.constData(), m_bytes.size());
        // Clears whatever this batch left in the decoder, such as an error state, so the next take
        // starts fresh.
        if (dec)
            dec->resetState();
    }
    m_bytes.clear();
    return text;
}

QStringDecoder* PendingBytes::decoderFor(int codePage) {
    auto it = m_decoders.find(codePage);
    if (it == m_decoders.end()) {
        // A byte-order mark inside the text is a character like any other.
        auto dec = std::make_shared<QStringDecoder>(decoderName(codePage).constData(),
                                                    QStringConverter::Flag::Stateless |
                                                        QStringConverter::Flag::ConvertInitialBom);
        // An invalid decoder is cached as null, so each name is tried only once; later takes go
        // straight to the cp1252 fallback.
        it = m_decoders.insert(codePage, dec->isValid() ? dec : nullptr);
    }
    return it->get();
}

} // namespace platform::rtf
