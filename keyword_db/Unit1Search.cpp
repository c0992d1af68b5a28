// The search card's three searches and Select All. Each borrows the record query: the
// statement in force outlives the search and decides what Select All has to do.
#include "keyword_db/Unit1.h"

#include "common/TextMarks.h"
#include "keyword_db/DMUnit.h"
#include "platform/core/HandlerGuard.h"
#include "platform/dataset/Dataset.h"
#include "platform/widgets/StatusBar.h"

#include <QLabel>
#include <QLineEdit>

namespace {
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

// Opens the full listing under the Select All statement; a listing already open under that
// statement stays as it is, with its current record.
void setSelectAllListing() {
    platform::Query* query = DM->FDQuery1;
    const QString listing = QString::fromLatin1(keyword_db::sql::ListingDesign);
    if (query->SQL() != listing)
        query->setSQL(listing);
}
} // namespace

void TForm1::showActivity(const QString& text) {
    StatusBar1->setPanelText(ActivityPanel, text);
    // Painted now: the statement that follows holds the thread until it ends.
    if (QLabel* panel = StatusBar1->panel(ActivityPanel))
        panel->repaint();
}

// Every search opens its statement in the background: over a large file it reads for a
// while, and the window goes on meanwhile. What the command does once the rows are in comes
// after them. A later search or command stops a statement still reading and takes its place;
// any other use of the record query waits for it (platform::Query).
void TForm1::SelectAllBtnClick() {
    // A listing or search still being read is not waited for: this one takes its place.
    replaceRunningRead();
    setSelectAllListing();
    recordsInBackground([this] {
        SearchEdit1->clear();
        cxTextEdit4->clear();
        cxTextEdit5->clear();
        cxTextEdit7->clear();
        cxTextEdit4->setFocus();
    });
}

// "Searching..." stands until the statement has ended, also when it fails; the failure is
// shown after it.
void TForm1::searchInBackground(std::function<void()> then) {
    const auto ready = [this] { StatusBar1->setPanelText(ActivityPanel, QStringLiteral("Ready")); };
    try {
        recordsInBackground(std::move(then), [ready](std::exception_ptr) { ready(); });
    } catch (...) {
        ready();
        throw;
    }
}

void TForm1::cxTextEdit4KeyDown(int& Key, Qt::KeyboardModifiers /*Shift*/) {
    if (!isEnter(Key))
        return;
    replaceRunningRead();
    const QString text = cxTextEdit4->text();
    if (text.isEmpty()) {
        setSelectAllListing();
        recordsInBackground({});
        return;
    }
    showActivity(QStringLiteral("Searching..."));
    platform::Query* query = DM->FDQuery1;
    query->setSQL(QString::fromLatin1(keyword_db::sql::TitleSearch));
    query->ParamByName(QStringLiteral("titleword")).setAsString(likeAnywhere(text));
    searchInBackground({});
}

void TForm1::cxTextEdit5KeyDown(int& Key, Qt::KeyboardModifiers /*Shift*/) {
    if (!isEnter(Key))
        return;
    replaceRunningRead();
    showActivity(QStringLiteral("Searching..."));

    // A parameter keeps the number of its piece, so "cat,,dog" binds word0 and word2.
    const QStringList pieces = tagPieces(common::trimControls(cxTextEdit5->text()));
    QStringList conditions;
    for (int n = 0; n < int(pieces.size()); ++n)
        if (!pieces.at(n).isEmpty())
            conditions << QStringLiteral("Keys LIKE :word%1").arg(n);

    platform::Query* query = DM->FDQuery1;
    if (conditions.isEmpty()) {
        // No word to look for: every record.
        query->setSQL(QString::fromLatin1(keyword_db::sql::ListingStartup));
    } else {
        query->setSQL(QString::fromLatin1(keyword_db::sql::TagSearchStart) +
                      conditions.join(QStringLiteral(" AND ")));
        for (int n = 0; n < int(pieces.size()); ++n)
            if (!pieces.at(n).isEmpty())
                query->ParamByName(QStringLiteral("word%1").arg(n))
                    .setAsString(likeAnywhere(pieces.at(n)));
    }
    searchInBackground({});
}

void TForm1::cxTextEdit7KeyDown(int& Key, Qt::KeyboardModifiers /*Shift*/) {
    if (!isEnter(Key))
        return;
    replaceRunningRead();
    const QString text = cxTextEdit7->text();
    platform::Query* query = DM->FDQuery1;
    if (text.isEmpty()) {
        query->setSQL(QString::fromLatin1(keyword_db::sql::ListingDesign));
        recordsInBackground([this] { SelectAllBtnClick(); });
        return;
    }
    showActivity(QStringLiteral("Searching..."));
    query->setSQL(QString::fromLatin1(keyword_db::sql::SummarySearch));
    query->ParamByName(QStringLiteral("allkeysword")).setAsString(likeAnywhere(text));
    // The word is marked in the summary of the record then current.
    searchInBackground([this, text] {
        if (DM->FDQuery1->RecordCount() > 0) {
            SearchEdit1->setText(text);
            AddYellowHighlights();
        }
    });
}
