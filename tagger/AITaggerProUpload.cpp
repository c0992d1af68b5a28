// The upload image: the one picture file that goes to the AI service, and what the preview
// shows of it.
#include "tagger/AITaggerPro.h"

#include "common/AppPaths.h"
#include "platform/Errors.h"
#include "platform/ImageBox.h"
#include "platform/StatusBar.h"
#include "tagger/UploadImage.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

void TfrmTaggerPro::cxButton4Click() {
    const QStringList chosen = platform::Dialogs::instance().showFileDialog(OpenPictureDialog1);
    if (chosen.isEmpty())
        return;
    FCurrentBatchRowIndex = -1;
    ClearInputs();
    LoadImageForTagging(chosen.front());
}

QString TfrmTaggerPro::uploadImagePath() {
    // Qt reports no temporary folder at all when the one the system names is missing; the
    // path then still points there, so that writing fails and says so.
    QString folder = QDir::tempPath();
    if (folder.isEmpty()) {
        folder = qEnvironmentVariable("TMPDIR");
        if (folder.isEmpty())
            folder = QStringLiteral("/tmp");
        folder = QDir::cleanPath(folder);
    }
    return QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("AI_Input_Upload.jpg")));
}

int TfrmTaggerPro::uploadSizeLimit() const {
    bool ok = false;
    const int limit = dsampleCombo->currentText().toInt(&ok, 10);
    return ok ? limit : 1024;
}

void TfrmTaggerPro::LoadImageForTagging(const QString& ImagePath) {
    if (!QFileInfo::exists(ImagePath))
        return;
    if (!FActiveBatchFile.isEmpty() && QFileInfo::exists(FActiveBatchFile)) {
        QFile previous(FActiveBatchFile);
        if (!previous.remove())
            throw platform::Error(QStringLiteral("Cannot delete file \"%1\". %2")
                                      .arg(FActiveBatchFile, previous.errorString()));
    }
    // The preview is emptied before the new name goes up, so that the name stays readable
    // while the picture is decoded.
    cxImage1->clear();
    FCurrentFileNameOnly = common::fileNameOf(ImagePath);
    lblFileName->setText(FCurrentFileNameOnly);
    lblFileName->repaint();

    PrepareUploadImage(ImagePath, uploadSizeLimit(), cxImage1);
    FActiveBatchFile = uploadImagePath();
    try {
        cxImage1->saveToFile(FActiveBatchFile);
    } catch (const platform::Error& e) {
        dxStatusBar1->setPanelText(0, QStringLiteral("Disk Error: ") + e.message());
    }
}

void PrepareUploadImage(const QString& ImagePath, int MaxSide, platform::ImageBox* Image) {
    QString reason;
    const QByteArray jpeg = tagger::makeUploadJpeg(ImagePath, MaxSide, &reason);
    if (jpeg.isEmpty()) {
        if (frmTaggerPro)
            frmTaggerPro->dxStatusBar1->setPanelText(0, QStringLiteral("Skip: ") +
                                                            common::fileNameOf(ImagePath));
        return;
    }
    // What the preview shows is decoded from the very bytes that are uploaded.
    Image->loadFromData(jpeg);
}
