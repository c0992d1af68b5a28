#pragma once

#include <QObject>

namespace platform {

class Query;

// Hands one query's current result to the controls bound to it. It never starts an edit
// of a record on a control's behalf.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr) : QObject(parent) {}

    Query* DataSet() const { return m_dataSet; }
    void setDataSet(Query* query) {
        if (m_dataSet == query)
            return;
        m_dataSet = query;
        emit dataSetChanged(query);
    }

signals:
    void dataSetChanged(platform::Query* query);

private:
    Query* m_dataSet = nullptr;
};

} // namespace platform
