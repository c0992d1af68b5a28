/*
 * Each setter records the parameter's type along with its value in the form that is bound: a null
 * text becomes an empty one, a date becomes YYYY-MM-DD text (or null when invalid), and a device's
 * content becomes a blob.
 */
#include "platform/dataset/DatasetParam.h"

#include <QIODevice>

namespace platform {

void Param::setAsString(const QString& text) {
    m_type = ParamType::String;
    m_value = text.isNull() ? QString(QLatin1String("")) : text;
}

void Param::setAsInteger(int value) {
    m_type = ParamType::Integer;
    m_value = value;
}

void Param::setAsLargeInt(qint64 value) {
    m_type = ParamType::LargeInt;
    m_value = value;
}

void Param::setAsDate(const QDate& date) {
    m_type = ParamType::Date;
    m_value = date.isValid() ? QVariant(date.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

void Param::setAsBlob(const QByteArray& bytes) {
    m_type = ParamType::Blob;
    m_value = bytes;
}

void Param::loadFromStream(QIODevice& device) {
    // A seekable device is rewound so readAll takes its whole content, not only what an earlier
    // read left.
    if (!device.isSequential())
        device.seek(0);
    setAsBlob(device.readAll());
}

void Param::clear() {
    m_type = ParamType::Unknown;
    m_value = QVariant();
}

} // namespace platform
