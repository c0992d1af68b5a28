#pragma once

#include <QByteArray>

// CRC-32 as ZIP and PNG store it (ISO 3309, reflected, initial and final value all ones),
// computed bit by bit so that tests check the program's files independently of its libraries.
inline quint32 crc32Of(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}
