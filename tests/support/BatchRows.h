#pragma once

// Fills the tagger's batch list directly, the way answers and edits leave its rows, so that
// the commands reading the rows can be driven without the AI service.

#include "ProgramFixture.h"

#include "platform/widgets/TableView.h"
#include "tagger/AITaggerPro.h"

#include <QCoreApplication>
#include <optional>
#include <utility>

// A cell that was never written holds no value; an empty text is a value.
using Cell = std::optional<QString>;

struct BatchRow {
    QString fileName;
    Cell title = {};
    Cell description = {};
    Cell keywords = {};
    Cell adobe = {};
    Cell shutter1 = {};
    Cell shutter2 = {};
};

// Appends a row with its file name and the cells that carry a value; returns its index.
inline int appendBatchRow(const BatchRow& r) {
    TfrmTaggerPro* t = frmTaggerPro;
    platform::TableView* grid = t->cxTableView1;
    const int row = grid->appendRecord();
    grid->setValue(row, t->colFileName, r.fileName);
    const std::pair<platform::TableColumn*, const Cell*> cells[] = {
        {t->colTitle, &r.title},       {t->colDescription, &r.description},
        {t->colKeywords, &r.keywords}, {t->colAdobeCat, &r.adobe},
        {t->colShutter1, &r.shutter1}, {t->colShutter2, &r.shutter2},
    };
    for (const auto& [column, cell] : cells) {
        if (cell->has_value())
            grid->setValue(row, column, cell->value());
    }
    return row;
}

// Starts the program on an empty database with an API key and shows the tagger as the ribbon
// does; the main window stands on its search card.
inline void showTagger(ProgramFixture& program, const QByteArray& extraSettings = QByteArray()) {
    program.makeDatabaseAt(QStringLiteral("DB/KeywordsDB.db"), {});
    program.writeSettings("[AISettings]\r\nGeminiKey=test-key\r\n" + extraSettings);
    program.start();
    frmTaggerPro->show();
    QCoreApplication::processEvents();
}

// Where a box stands that is placed beside the centre of a window.
inline QPoint besideCentreOf(const QWidget* window) {
    const QRect g = window->frameGeometry();
    return {g.left() + g.width() / 2 - 150, g.top() + g.height() / 2 - 75};
}
