#pragma once

#include <QObject>

#include <QStringList>

struct sqlite3;

namespace platform {
class Connection;
class Query;
class RowStore;
} // namespace platform

// The record store: one connection, the record query every command borrows, and the
// fixed group query.
class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    platform::Connection* FDConnection1 = nullptr;
    platform::Query* FDQuery1 = nullptr;
    platform::Query* FDQueryGroups = nullptr;

    // The three notifications share one body: they announce the record count.
    void FDQuery1AfterOpen();
    void FDQuery1AfterPost();
    void FDQuery1AfterDelete();

    // Whether a statement is one of the listings, which read every row of the table.
    static bool isListing(const QString& statement);

    // Refuses, with platform::Error, a file whose tblTags is not a table that stores its rows:
    // a view (which can be an endless query), a virtual table, or a table that computes
    // columns as they are read. A file without tblTags passes: New creates the table.
    static void checkKeywordTable(sqlite3* db);

signals:
    // The number of rows of the record query's result, after it opened, posted or deleted.
    void recordCountChanged(int count);

private:
    void showRecordCount();
    bool groupsFromListing(QStringList& columns, platform::RowStore& rows);
    bool comparesGroupsByBytes() const;
};

extern TDM* DM;

// Statements the program runs on the records, kept in one place so every command uses
// exactly the same text.
namespace keyword_db::sql {
inline constexpr const char* ListingStartup = "SELECT * FROM tblTags";
inline constexpr const char* ListingDesign = "Select * FROM tblTags";
inline constexpr const char* ListingAfterDelete = "Select * From tblTags";
inline constexpr const char* ListingAfterNew = "Select * FROM TblTags";
inline constexpr const char* ListingAfterGroupMove = "Select * FROM tbltags";
inline constexpr const char* ListingAfterInsert = "SELECT ID, * FROM tblTags";
inline constexpr const char* TitleSearch = "Select * FROM tblTags WHERE \"Title\" LIKE :titleword";
// Followed by one "Keys LIKE :wordN" per tag word, joined by " AND ".
inline constexpr const char* TagSearchStart = "SELECT * FROM tblTags WHERE ";
// The summary is matched as the viewer shows it, not as the RTF that stores it: a word of
// escaped letters is found, and RTF's own control words are not.
inline constexpr const char* SummarySearch =
    "Select * FROM tblTags WHERE shown_text_like(:allkeysword, \"AllKeys\")";
inline constexpr const char* CreateTable =
    "CREATE TABLE IF NOT EXISTS TblTags (ID INTEGER PRIMARY KEY AUTOINCREMENT, \"Group\" VARCHAR "
    "NOT NULL, Title VARCHAR NOT NULL, Keys VARCHAR NOT NULL, Datum DATE, AllKeys BLOB, Selected "
    "BOOLEAN DEFAULT FALSE)";
inline constexpr const char* Groups =
    "SELECT DISTINCT [Group] AS TagGroup\r\nFROM tblTags\r\nORDER BY TagGroup;";
inline constexpr const char* GroupDelete = "DELETE FROM tblTags WHERE \"Group\" = :GroupValue";
inline constexpr const char* GroupSelect = "SELECT * FROM tblTags WHERE \"Group\" = :GroupValue";
// The restore's placeholder table: no Datum, no Selected, and no IF NOT EXISTS.
inline constexpr const char* PlaceholderTable =
    "CREATE TABLE tblTags (ID INTEGER PRIMARY KEY AUTOINCREMENT, \"Group\" VARCHAR NOT NULL, "
    "Title VARCHAR NOT NULL, Keys VARCHAR NOT NULL, AllKeys BLOB)";
} // namespace keyword_db::sql
