#pragma once

// Drives the Getty word-list editor as the user would: shows it in a fresh program folder,
// reads its grids in shown order and its status bar.

#include "ProgramFixture.h"

#include "platform/widgets/StatusBar.h"
#include "tagger/DictEditUnit.h"
#include "tagger/WordListGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

struct DictEditorDriver {
    ProgramFixture program;

    // Lays down the list files (a null array leaves the file away) and shows the editor.
    void show(const QByteArray& dictionary = QByteArray(),
              const QByteArray& blacklist = QByteArray()) {
        if (!dictionary.isNull())
            program.folder.write(QStringLiteral("GettyDict.txt"), dictionary);
        if (!blacklist.isNull())
            program.folder.write(QStringLiteral("GettyBlackList.txt"), blacklist);
        program.create();
        frmDictEditor->show();
        frmDictEditor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frmDictEditor));
    }

    static QStringList shown(const tagger::WordListView* grid) {
        QStringList rows;
        for (int r = 0; r < grid->shownRowCount(); ++r) {
            QString row = grid->shownCell(r, 0);
            if (grid->model()->columnCount() > 1)
                row += QStringLiteral("|") + grid->shownCell(r, 1);
            rows << row;
        }
        return rows;
    }
    static QStringList corrections() { return shown(frmDictEditor->tvDict); }
    static QStringList blacklist() { return shown(frmDictEditor->tvBlackList); }
    static QString counts() {
        return frmDictEditor->dxStatusBar1->panelText(TfrmDictEditor::DictionaryCountPanel) +
               QLatin1Char('/') +
               frmDictEditor->dxStatusBar1->panelText(TfrmDictEditor::BlacklistCountPanel);
    }

    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    static void addCorrection(const QString& word, const QString& correction) {
        type(frmDictEditor->edtWord, word);
        type(frmDictEditor->edtWordCorrect, correction);
        QTest::mouseClick(frmDictEditor->btnAdd, Qt::LeftButton);
    }
    static void addBlacklisted(const QString& word) {
        type(frmDictEditor->edtBlacklisted, word);
        QTest::mouseClick(frmDictEditor->btnAddBlacklisted, Qt::LeftButton);
    }

    // Where a box that stands 150 px left of and 75 px above the editor's centre goes.
    static QPoint besideCentre() {
        const QRect g = frmDictEditor->frameGeometry();
        return {g.left() + g.width() / 2 - 150, g.top() + g.height() / 2 - 75};
    }

    QByteArray file(const char* name) const { return program.folder.read(QLatin1String(name)); }
    bool exists(const char* name) const { return program.folder.exists(QLatin1String(name)); }
};
