#include "keyword_db/DMUnit.h"

#include "platform/core/Error.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/DatasetSchema.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

TDM* DM = nullptr;

TDM::TDM(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DM"));

    FDConnection1 = new platform::Connection(this);
    FDConnection1->setObjectName(QStringLiteral("FDConnection1"));
    FDConnection1->setDriverID(QStringLiteral("SQLite"));
    FDConnection1->Params() << QStringLiteral("LockingMode=Normal");
    FDConnection1->setLoginPrompt(false);
    FDConnection1->setOpenCheck(&TDM::checkKeywordTable);

    FDQuery1 = new platform::Query(FDConnection1, this);
    FDQuery1->setObjectName(QStringLiteral("FDQuery1"));
    FDQuery1->setSQL(QString::fromLatin1(keyword_db::sql::ListingDesign));
    // A listing keeps for every row what the grid sorts and groups by, and the key every
    // command locates by. The rest (the tags, a record's summary and date) is read by the key
    // when it is shown or asked for: tens of thousands of rows are never on screen.
    FDQuery1->setHeldFields(
        {QStringLiteral("ID"), QStringLiteral("Group"), QStringLiteral("Title")});
    connect(FDQuery1, &platform::Query::AfterOpen, this, &TDM::FDQuery1AfterOpen);
    connect(FDQuery1, &platform::Query::AfterPost, this, &TDM::FDQuery1AfterPost);
    connect(FDQuery1, &platform::Query::AfterDelete, this, &TDM::FDQuery1AfterDelete);

    FDQueryGroups = new platform::Query(FDConnection1, this);
    FDQueryGroups->setObjectName(QStringLiteral("FDQueryGroups"));
    FDQueryGroups->setSQL(QString::fromLatin1(keyword_db::sql::Groups));
    FDQueryGroups->setShortcut([this](QStringList& columns, platform::RowStore& rows) {
        return groupsFromListing(columns, rows);
    });
}

TDM::~TDM() = default;

void TDM::FDQuery1AfterOpen() {
    showRecordCount();
}
void TDM::FDQuery1AfterPost() {
    showRecordCount();
}
void TDM::FDQuery1AfterDelete() {
    showRecordCount();
}

// The group list is every distinct group of the table in the engine's order. When the record
// query holds a listing of the whole table that nothing has changed since it was read, the
// list is taken from its rows rather than from a second pass over the file. That gives the
// statement's own result only when the engine would compare the groups byte for byte: every
// group a text, the file in UTF-8 and the column without a collation of its own; otherwise the
// statement runs.
bool TDM::groupsFromListing(QStringList& columns, platform::RowStore& rows) {
    platform::Query* listing = FDQuery1;
    if (listing->isBusy() || !listing->Active() || !isListing(listing->SQL()) ||
        !listing->unchangedSinceRead())
        return false;
    const int group = listing->fieldIndex(QStringLiteral("Group"));
    const platform::RowStore& listed = listing->rows();
    if (group < 0 || !listed.isHeld(group) || !comparesGroupsByBytes())
        return false;

    // Few groups among many records: the distinct names are gathered, then put in order.
    std::unordered_set<std::string_view> seen;
    std::vector<std::string_view> groups;
    bool allText = true;
    listed.forEachCell(group, [&](int, platform::RowStore::Type type, std::string_view name) {
        allText = allText && type == platform::RowStore::Type::Text;
        if (allText && seen.insert(name).second)
            groups.push_back(name);
    });
    if (!allText)
        return false;
    std::sort(groups.begin(), groups.end());
    columns = QStringList{QStringLiteral("TagGroup")};
    rows = platform::RowStore({true});
    for (const std::string_view name : groups)
        rows.appendTextRow({name});
    return true;
}

bool TDM::isListing(const QString& statement) {
    for (const char* listing :
         {keyword_db::sql::ListingStartup, keyword_db::sql::ListingDesign,
          keyword_db::sql::ListingAfterDelete, keyword_db::sql::ListingAfterNew,
          keyword_db::sql::ListingAfterGroupMove, keyword_db::sql::ListingAfterInsert})
        if (statement == QLatin1String(listing))
            return true;
    return false;
}

bool TDM::comparesGroupsByBytes() const {
    sqlite3* db = FDConnection1->handle();
    return db && platform::storesUtf8(db) &&
           platform::columnCollation(db, "tblTags", "Group")
                   .compare(QLatin1String("BINARY"), Qt::CaseInsensitive) == 0;
}

void TDM::showRecordCount() {
    emit recordCountChanged(FDQuery1->RecordCount());
}

void TDM::checkKeywordTable(sqlite3* db) {
    const QString refused = QStringLiteral("This file cannot be opened as a keyword database: ");
    // Table and view names ignore letter case, as the program's statements do.
    const QStringList kinds = platform::firstColumnTexts(
        db, "SELECT type || ' ' || coalesce(sql, '') FROM main.sqlite_master "
            "WHERE name = 'tblTags' COLLATE NOCASE AND type IN ('table', 'view')");
    if (kinds.isEmpty())
        return;
    const QString kind = kinds.first();
    if (kind.startsWith(QLatin1String("view ")))
        throw platform::Error(refused + QStringLiteral("tblTags must be a table, not a view."));
    if (kind.mid(6).trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
        throw platform::Error(refused +
                              QStringLiteral("tblTags must be a table, not a virtual table."));
    // Hidden 2 and 3: a column computed from the others, when read or when written.
    const QStringList computed = platform::firstColumnTexts(
        db, "SELECT name FROM pragma_table_xinfo('tblTags', 'main') WHERE hidden IN (2, 3)");
    if (!computed.isEmpty())
        throw platform::Error(refused +
                              QStringLiteral("the columns of tblTags must hold their values, "
                                             "but it computes %1.")
                                  .arg(computed.join(QStringLiteral(", "))));
}
