#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

class Query;

// A column of the query's current record, as bound controls and commands read and write it.
class Field {
public:
    Field(Query* query, int column) : m_query(query), m_column(column) {}

    QString fieldName() const;
    int index() const { return m_column; }
    QVariant value() const;
    bool isNull() const { return value().isNull(); }
    // Null reads as an empty text, 0 or empty bytes.
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    QByteArray asBytes() const;

    // Only while the query is in edit state (Edit()).
    void setValue(const QVariant& value);
    void setAsString(const QString& text) { setValue(text); }
    void setAsInteger(int value) { setValue(value); }
    void setAsLargeInt(qint64 value) { setValue(value); }

private:
    Query* m_query;
    int m_column;
};

} // namespace platform
