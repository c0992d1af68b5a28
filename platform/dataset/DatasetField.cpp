/*
 * Each accessor passes its column index to the owning query: names come from its column list,
 * reads from currentValue (the edit buffer or the row's value) and writes from setFieldValue.
 */
#include "platform/dataset/DatasetField.h"

#include "platform/dataset/DatasetQuery.h"
#include "platform/dataset/DatasetRows.h"

namespace platform {

QString Field::fieldName() const {
    return m_query->m_columnNames.value(m_column);
}

QVariant Field::value() const {
    return m_query->currentValue(m_column);
}

QString Field::asString() const {
    return shownText(value());
}

int Field::asInteger() const {
    return value().toInt();
}

qint64 Field::asLargeInt() const {
    return value().toLongLong();
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    if (!v.isValid())
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // Numbers and text come out as UTF-8 text, so 42 gives the bytes of "42".
    return v.toString().toUtf8();
}

void Field::setValue(const QVariant& value) {
    m_query->setFieldValue(m_column, value);
}

} // namespace platform
