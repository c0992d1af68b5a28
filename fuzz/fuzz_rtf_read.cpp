// The RTF reader on any bytes (a stored summary, a paste): it must not crash or hang, and what
// it read must survive a save and a load unchanged, so that a summary never changes by itself:
// read → write → read gives the same text and attributes, and writing again the same bytes.

#include "FuzzSupport.h"

#include "platform/richtext/Rtf.h"

#include <QTextDocument>

#include <cstddef>
#include <cstdint>

namespace {

bool isAsciiWithCrLf(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes.at(i));
        if (b > 127)
            return false;
        if (b == '\n' && (i == 0 || bytes.at(i - 1) != '\r'))
            return false;
        if (b == '\r' && (i + 1 >= bytes.size() || bytes.at(i + 1) != '\n'))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::ensureGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024)
        return 0;
    fuzz::ensureGuiApplication();
    using namespace platform;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    QTextDocument first;
    rtf::read(input, first);
    const QByteArray saved = rtf::write(first);
    FUZZ_CHECK(isAsciiWithCrLf(saved), QString::fromLatin1(saved.left(400)));
    FUZZ_CHECK(rtf::looksLikeRtf(saved), QString::fromLatin1(saved.left(400)));

    QTextDocument second;
    second.setDefaultFont(first.defaultFont());
    rtf::read(saved, second);
    const fuzz::DocumentView a = fuzz::viewOf(first);
    const fuzz::DocumentView b = fuzz::viewOf(second);
    FUZZ_CHECK(a.text == b.text, QStringLiteral("read: %1\nreread: %2\nsaved: %3")
                                     .arg(fuzz::excerpt(a.text), fuzz::excerpt(b.text),
                                          QString::fromLatin1(saved.left(600))));
    if (a.formats != b.formats) {
        qsizetype i = 0;
        while (i < a.formats.size() && i < b.formats.size() && a.formats[i] == b.formats[i])
            ++i;
        fuzz::fail(
            __FILE__, __LINE__, "a.formats == b.formats",
            QStringLiteral("at %1: %2 became %3\nsaved: %4")
                .arg(i)
                .arg(a.formats.value(i), b.formats.value(i), QString::fromLatin1(saved.left(600))));
    }
    const QByteArray again = rtf::write(second);
    FUZZ_CHECK(again == saved, QStringLiteral("first save: %1\nsecond save: %2")
                                   .arg(QString::fromLatin1(saved.left(600)),
                                        QString::fromLatin1(again.left(600))));
    return 0;
}
