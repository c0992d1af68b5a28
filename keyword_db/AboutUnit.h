#pragma once

#include "platform/widgets/DialogForm.h"

#include <QByteArray>

class QLabel;
class QPushButton;
namespace platform {
class LinkLabel;
class Memo;
} // namespace platform

// The about window: version, links and the info text, downloaded anew at every showing in the
// background of the user-interface thread's event loop.
class TAboutFrm : public platform::DialogForm {
    Q_OBJECT
public:
    explicit TAboutFrm(QWidget* owner = nullptr);

    QLabel* cxImage1 = nullptr; // banner
    QLabel* cxLabel1 = nullptr; // version
    platform::LinkLabel* LinkLabel1 = nullptr;
    QLabel* cxLabel5 = nullptr;
    platform::LinkLabel* LinkLabel2 = nullptr;
    QLabel* cxLabel7 = nullptr;
    platform::Memo* memoInfo = nullptr;
    QPushButton* cxButton1 = nullptr;

    void FormShow();
    void LinkLabel1Click();
    void LinkLabel2Click();
    void cxButton1Click();

    // Runs on the user-interface thread with a finished download: a page answered with 200
    // replaces the memo's text, decoded by the charset its content type names (UTF-8 when it
    // names none). Everything else, a charset nobody knows included, leaves the memo alone.
    void infoHandOver(int statusCode, const QByteArray& contentType, const QByteArray& body);

    // The build's info page address, unless the environment variable QM_INFO_URL is set (even
    // to nothing). Empty: no request is made.
    static QString infoPageAddress();
    // Downloads started and not yet ended, hand-over included, of every about window.
    static int downloadsRunning();
    // A page larger than this is not the short info text; its download counts as failed.
    static constexpr qint64 kMaxInfoBytes = 1024 * 1024;

    static QString productPage();
    static QString supportAddress();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TAboutFrm* AboutFrm;
