#pragma once

#include "platform/dataset/Dataset.h"

#include <QString>

#include <utility>
#include <vector>

namespace keyword_db {

// A statement with the values of its parameters, to be put back after the record query was
// borrowed for other statements.
struct RememberedStatement {
    QString sql;
    std::vector<std::pair<QString, platform::Param>> params;

    static RememberedStatement of(platform::Query* query) {
        RememberedStatement remembered{query->SQL(), {}};
        for (const QString& name : query->paramNames())
            remembered.params.emplace_back(name, query->ParamByName(name));
        return remembered;
    }
    void restoreTo(platform::Query* query) const {
        query->setSQL(sql);
        for (const auto& [name, value] : params)
            query->ParamByName(name) = value;
    }
};

// The record query's result as the user sees it: its statement, whether it was open, and the
// current record.
struct ShownResult {
    RememberedStatement statement;
    bool open = false;
    qint64 currentId = -1;

    static ShownResult of(platform::Query* query) {
        ShownResult shown{RememberedStatement::of(query), query->Active(), -1};
        if (shown.open && !query->IsEmpty() && query->RecNo() >= 0)
            shown.currentId = query->FieldByName(QStringLiteral("ID")).asLargeInt();
        return shown;
    }
};

} // namespace keyword_db
