#pragma once

#include <QChar>
#include <QString>

// Windows-1252, the code page of older Windows files. It differs from Latin-1 only in
// 0x80..0x9F; the five bytes it leaves undefined map to the C1 controls, as Windows itself
// decodes them, so every byte decodes to a character and encodes back to the same byte.
namespace platform::cp1252 {

inline constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline QChar toChar(uchar b) {
    return QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
}

// The byte for a character, or -1 when the code page has none.
inline int toByte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return 0x80 + i;
    }
    return -1;
}

inline QString decode(const char* data, qsizetype size) {
    QString s;
    s.reserve(size);
    for (qsizetype i = 0; i < size; ++i)
        s.append(toChar(uchar(data[i])));
    return s;
}

} // namespace platform::cp1252
