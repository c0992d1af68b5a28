// RTF export of a batch summary: the current record's from the search card, the one being
// composed from the create card.
#include "keyword_db/Unit1.h"

#include "common/AppPaths.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/RtfExport.h"
#include "platform/core/Dialogs.h"
#include "platform/dataset/Dataset.h"
#include "platform/files/FileWrite.h"
#include "platform/files/TextFile.h"
#include "platform/richtext/RichEdit.h"
#include "platform/richtext/Rtf.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {
const QColor kMarkYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);

// The summary as the editor shows it, without the yellow search marks: a marked stretch
// gets the white background that removing the marks would give it.
QByteArray withoutMarks(const QTextDocument& shown) {
    std::unique_ptr<QTextDocument> copy(shown.clone());
    QTextCursor edit(copy.get());
    edit.beginEditBlock();
    for (QTextBlock block = copy->begin(); block != copy->end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(QTextFormat::BackgroundBrush) ||
                format.background().style() == Qt::NoBrush ||
                format.background().color() != kMarkYellow)
                continue;
            QTextCursor range(copy.get());
            range.setPosition(fragment.position());
            range.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            QTextCharFormat white;
            white.setBackground(kWhite);
            range.mergeCharFormat(white);
        }
    }
    edit.endEditBlock();
    return platform::rtf::write(*copy);
}

// The file as the rich-text control wrote it, read back as text lines with the export's
// rewrite applied and written once, CR LF after every line, in the encoding it came in.
QByteArray rewritten(const QByteArray& rtf) {
    const platform::DecodedText decoded = platform::decodeText(rtf);
    QString text;
    for (const QString& line : keyword_db::rewriteLines(platform::splitLines(decoded.text))) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return platform::encodeText(text, decoded.encoding);
}
} // namespace

void TForm1::ExportRecordClick() {
    platform::Query* query = DM->FDQuery1;
    if (!query->Active() || query->IsEmpty() || query->RecNo() < 0) {
        platform::showMessage(QStringLiteral("No records for export!"));
        return;
    }
    // The record's summary as the viewer loads it, with the viewer's fonts: the viewer's own
    // marks are never part of the record.
    std::unique_ptr<QTextDocument> shown(cxDBRichEdit1->document()->clone());
    platform::rtf::read(query->FieldByName(QStringLiteral("AllKeys")).asBytes(), *shown);
    exportSummary(platform::rtf::write(*shown));
}

void TForm1::ExportBtnClick() {
    if (cxRichEdit2->plainText().isEmpty()) {
        platform::showMessage(QStringLiteral("No Batch summary data for export!"));
        return;
    }
    exportSummary(withoutMarks(*cxRichEdit2->document()));
}

void TForm1::exportSummary(const QByteArray& rtf) {
    const QString folder = common::programFolder() + QStringLiteral("Keywords");
    // One level under the program folder; a folder that cannot be made shows up as a failed
    // save below.
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);

    SaveDialog1.initialDir = folder + QDir::separator();
    const QStringList chosen = platform::Dialogs::instance().showFileDialog(SaveDialog1);
    if (chosen.isEmpty())
        return;
    const QString path = chosen.first();

    // Written whole or not at all: a failed write leaves an older file of that name as it was.
    QString reason;
    if (!platform::writeWholeFile(path, rewritten(rtf), &reason))
        platform::showMessage(QStringLiteral("An error occurred while saving the file: ") + path +
                              QStringLiteral("\r\n") + reason);
}
