// The search card's three searches and Select All. Each borrows the record query: the
// statement in force outlives the search and decides what Select All has to do.
#include "keyword_db/Unit1.h"

#include "common/TextMarks.h"
#include "keyword_db/DMUnit.h"
#include "platform/Dataset.h"
#include "platform/StatusBar.h"

#include <QLabel>
#include <QLineEdit>

namespace {
const char* const kTitleSearch = "Select * FROM tblTags WHERE \"Title\" LIKE :titleword";
const char* const kTagListing = "SELECT * FROM tblTags";
const char* const kTagSearch = "SELECT * FROM tblTags WHERE ";
const char* const kSummarySearch = "Select * FROM tblTags WHERE \"AllKeys\" LIKE :allkeysword";

bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isTagSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char(';') || c == QLatin1Char(':') ||
           c == QLatin1Char(',') || c == QLatin1Char('.');
}

// Pieces between separators, numbered from 0; two separators in a row give an empty piece.
QStringList tagPieces(const QString& text) {
    QStringList pieces;
    int start = 0;
    for (int i = 0; i < int(text.size()); ++i) {
        if (isTagSeparator(text.at(i))) {
            pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(text.mid(start));
    return pieces;
}

QString likeAnywhere(const QString& text) {
    return QLatin1Char('%') + text + QLatin1Char('%');
}

// Shows the activity text again when the search ends, also when it fails.
class ReadyAfter {
public:
    explicit ReadyAfter(platform::StatusBar* bar) : m_bar(bar) {}
    ~ReadyAfter() { m_bar->setPanelText(0, QStringLiteral("Ready")); }
    ReadyAfter(const ReadyAfter&) = delete;
    ReadyAfter& operator=(const ReadyAfter&) = delete;

private:
    platform::StatusBar* m_bar;
};

// Opens the full listing under the Select All statement; a listing already open under that
// statement stays as it is, with its current record.
void openSelectAllListing() {
    platform::Query* query = DM->FDQuery1;
    const QString listing = QString::fromLatin1(sql::ListingDesign);
    if (query->SQL() != listing)
        query->setSQL(listing);
    query->Open();
}
} // namespace

void TForm1::showActivity(const QString& text) {
    StatusBar1->setPanelText(0, text);
    // Painted now: the statement that follows holds the thread until it ends.
    if (QLabel* panel = StatusBar1->panel(0))
        panel->repaint();
}

void TForm1::SelectAllBtnClick() {
    openSelectAllListing();
    SearchEdit1->clear();
    cxTextEdit4->clear();
    cxTextEdit5->clear();
    cxTextEdit7->clear();
    cxTextEdit4->setFocus();
}

void TForm1::cxTextEdit4KeyDown(int& Key, Qt::KeyboardModifiers /*Shift*/) {
    if (!isEnter(Key))
        return;
    const QString text = cxTextEdit4->text();
    if (text.isEmpty()) {
        openSelectAllListing();
        return;
    }
    showActivity(QStringLiteral("Searching..."));
    ReadyAfter ready(StatusBar1);
    platform::Query* query = DM->FDQuery1;
    query->setSQL(QString::fromLatin1(kTitleSearch));
    query->ParamByName(QStringLiteral("titleword")).setAsString(likeAnywhere(text));
    query->Open();
}

void TForm1::cxTextEdit5KeyDown(int& Key, Qt::KeyboardModifiers /*Shift*/) {
    if (!isEnter(Key))
        return;
    showActivity(QStringLiteral("Searching..."));
    ReadyAfter ready(StatusBar1);

    // A parameter keeps the number of its piece, so "cat,,dog" binds word0 and word2.
    const QStringList pieces = tagPieces(common::trimControls(cxTextEdit5->text()));
    QStringList conditions;
    for (int n = 0; n < int(pieces.size()); ++n)
        if (!pieces.at(n).isEmpty())
            conditions << QStringLiteral("Keys LIKE :word%1").arg(n);

    platform::Query* query = DM->FDQuery1;
    if (conditions.isEmpty()) {
        query->setSQL(QString::fromLatin1(kTagListing));
    } else {
        query->setSQL(QString::fromLatin1(kTagSearch) + conditions.join(QStringLiteral(" AND ")));
        for (int n = 0; n < int(pieces.size()); ++n)
            if (!pieces.at(n).isEmpty())
                query->ParamByName(QStringLiteral("word%1").arg(n))
                    .setAsString(likeAnywhere(pieces.at(n)));
    }
    query->Open();
}

void TForm1::cxTextEdit7KeyDown(int& Key, Qt::KeyboardModifiers /*Shift*/) {
    if (!isEnter(Key))
        return;
    const QString text = cxTextEdit7->text();
    platform::Query* query = DM->FDQuery1;
    if (text.isEmpty()) {
        query->setSQL(QString::fromLatin1(sql::ListingDesign));
        query->Open();
        SelectAllBtnClick();
        return;
    }
    {
        showActivity(QStringLiteral("Searching..."));
        ReadyAfter ready(StatusBar1);
        query->setSQL(QString::fromLatin1(kSummarySearch));
        query->ParamByName(QStringLiteral("allkeysword")).setAsString(likeAnywhere(text));
        query->Open();
    }
    // The word is marked in the summary of the record now current.
    if (query->RecordCount() > 0) {
        SearchEdit1->setText(text);
        AddYellowHighlights();
    }
}
