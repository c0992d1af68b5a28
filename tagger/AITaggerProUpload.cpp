// The upload image: the one picture file that goes to the AI service, and what the preview
// shows of it.
#include "tagger/AITaggerPro.h"

#include "common/AppPaths.h"
#include "platform/core/Error.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/StatusBar.h"
#include "tagger/UploadImage.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

void TfrmTaggerPro::cxButton4Click() {
    const QStringList chosen = platform::Dialogs::instance().showFileDialog(OpenPictureDialog1);
    if (chosen.isEmpty())
        return;
    FCurrentBatchRowIndex = -1;
    ClearInputs();
    LoadImageForTagging(chosen.front());
}

QString TfrmTaggerPro::uploadImagePath() {
    // One upload picture per program, in a folder of its own: a second copy of the program
    // has its own, so neither sends nor deletes the other's picture.
    return QDir::toNativeSeparators(
        QDir(common::scratchFolder()).filePath(QLatin1String(common::UploadImageFileName)));
}

int TfrmTaggerPro::uploadSizeLimit() const {
    bool ok = false;
    const int limit = dsampleCombo->currentText().toInt(&ok, 10);
    return ok ? limit : 1024;
}

bool TfrmTaggerPro::beginLoad(const QString& ImagePath) {
    if (!QFileInfo::exists(ImagePath))
        return false;
    if (!FActiveBatchFile.isEmpty() && QFileInfo::exists(FActiveBatchFile)) {
        QFile previous(FActiveBatchFile);
        if (!previous.remove())
            throw platform::Error(QStringLiteral("Cannot delete file \"%1\". %2")
                                      .arg(FActiveBatchFile, previous.errorString()));
    }
    ++m_loadSerial;
    // The preview is emptied before the new name goes up, so that the name stays readable
    // while the picture is decoded.
    cxImage1->clear();
    FCurrentFileNameOnly = common::fileNameOf(ImagePath);
    lblFileName->setText(FCurrentFileNameOnly);
    lblFileName->repaint();
    return true;
}

void TfrmTaggerPro::finishLoad() {
    FActiveBatchFile = uploadImagePath();
    try {
        cxImage1->saveToFile(FActiveBatchFile);
    } catch (const platform::Error& e) {
        dxStatusBar1->setPanelText(ActivityPanel, QStringLiteral("Disk Error: ") + e.message());
    }
}

void TfrmTaggerPro::LoadImageForTagging(const QString& ImagePath) {
    if (!beginLoad(ImagePath))
        return;
    tagger::PrepareUploadImage(ImagePath, uploadSizeLimit(), cxImage1);
    finishLoad();
}

namespace {

// An upload picture and what the preview shows of it, decoded from those very bytes.
struct Prepared {
    QByteArray jpeg; // empty when the file could not be decoded
    platform::ImageBox::Decoded shown;
};

// Puts a prepared upload picture into the preview, or reports that there is none.
void showUploadImage(const Prepared& prepared, const QString& ImagePath,
                     platform::ImageBox* Image) {
    if (prepared.jpeg.isEmpty()) {
        if (frmTaggerPro)
            frmTaggerPro->dxStatusBar1->setPanelText(TfrmTaggerPro::ActivityPanel,
                                                     QStringLiteral("Skip: ") +
                                                         common::fileNameOf(ImagePath));
        return;
    }
    Image->loadDecoded(prepared.jpeg, prepared.shown);
}

Prepared prepare(const std::function<QByteArray(const QString&, int)>& maker,
                 const QString& ImagePath, int MaxSide) {
    Prepared prepared;
    prepared.jpeg = maker(ImagePath, MaxSide);
    if (!prepared.jpeg.isEmpty())
        prepared.shown = platform::ImageBox::decode(prepared.jpeg);
    return prepared;
}

// One picture prepared on a thread of its own, which is always joined: also when the wait
// for it ends early or raises.
class PreparationThread {
public:
    using Maker = std::function<QByteArray(const QString&, int)>;

    PreparationThread(Maker maker, const QString& path, int maxSide)
        : m_thread([this, maker = std::move(maker), path, maxSide] {
              try {
                  m_prepared = prepare(maker, path, maxSide);
              } catch (...) {
                  m_error = std::current_exception();
              }
              m_done.store(true, std::memory_order_release);
          }) {}
    ~PreparationThread() { m_thread.join(); }
    PreparationThread(const PreparationThread&) = delete;
    PreparationThread& operator=(const PreparationThread&) = delete;

    bool done() const { return m_done.load(std::memory_order_acquire); }
    // After done(): the picture, or the error that making it raised.
    Prepared take() {
        if (m_error)
            std::rethrow_exception(m_error);
        return std::move(m_prepared);
    }

private:
    std::atomic<bool> m_done{false};
    Prepared m_prepared;
    std::exception_ptr m_error;
    std::thread m_thread; // last: it starts once the fields above exist
};

// makeUploadJpeg without its error text, in the form a preparation takes.
QByteArray defaultUploadJpeg(const QString& ImagePath, int MaxSide) {
    return tagger::makeUploadJpeg(ImagePath, MaxSide);
}

} // namespace

TfrmTaggerPro::LoadOutcome TfrmTaggerPro::loadImageAway(const QString& ImagePath) {
    if (!beginLoad(ImagePath))
        return LoadOutcome::Done;
    const int serial = m_loadSerial;
    PreparationThread preparation(batchUploadMaker ? batchUploadMaker : defaultUploadJpeg,
                                  ImagePath, uploadSizeLimit());
    if (!waitUntil([&preparation] { return preparation.done(); }))
        return LoadOutcome::Abandoned;
    // A row shown or tagged meanwhile owns the preview and the upload image now.
    if (serial != m_loadSerial)
        return LoadOutcome::Superseded;
    showUploadImage(preparation.take(), ImagePath, cxImage1);
    finishLoad();
    return LoadOutcome::Done;
}

void tagger::PrepareUploadImage(const QString& ImagePath, int MaxSide, platform::ImageBox* Image) {
    showUploadImage(prepare(defaultUploadJpeg, ImagePath, MaxSide), ImagePath, Image);
}
