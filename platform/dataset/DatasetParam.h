#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

class QIODevice;

namespace platform {

enum class ParamType { Unknown, String, Integer, LargeInt, Date, Blob };

// One named parameter of a statement (written ":name" in the text).
class Param {
public:
    explicit Param(const QString& name = QString()) : m_name(name) {}

    QString name() const { return m_name; }
    // Null until a value is set; an unset parameter is bound as NULL.
    bool isNull() const { return m_value.isNull(); }
    QVariant value() const { return m_value; }

    void setAsString(const QString& text);
    void setAsInteger(int value);
    void setAsLargeInt(qint64 value);
    // Stored as the text YYYY-MM-DD.
    void setAsDate(const QDate& date);
    void setAsBlob(const QByteArray& bytes);
    // Takes the whole content of the device (from its start when it can seek).
    void loadFromStream(QIODevice& device);
    void loadFromStream(const QByteArray& bytes) { setAsBlob(bytes); }
    void clear();

    QString asString() const { return m_value.toString(); }

private:
    QString m_name;
    ParamType m_type = ParamType::Unknown;
    QVariant m_value;
};

} // namespace platform
