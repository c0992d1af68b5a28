/*
 * The about dialog: a banner drawn for the screen's pixel ratio with a version label laid over it,
 * credit lines, two link labels (one opens the product page, the other a mail message to support),
 * a read-only info memo and a Close button. Each show event redraws the banner if the pixel ratio
 * changed and starts a new HTTP download of the info page. The page's address comes from
 * QM_INFO_URL or the compiled default. When a download finishes, its body is decoded by the
 * charset in its content type and put into the memo, scrolled to the top. A file-wide counter
 * tracks how many downloads are still alive across every about window.
 */
#include "keyword_db/AboutUnit.h"

#include "platform/core/HandlerGuard.h"
#include "platform/core/Shell.h"
#include "platform/files/TextFile.h"
#include "platform/network/Http.h"
#include "platform/widgets/LinkLabel.h"
#include "platform/widgets/Memo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <optional>

#ifndef QM_INFO_URL_DEFAULT
#define QM_INFO_URL_DEFAULT ""
#endif

TAboutFrm* AboutFrm = nullptr;

namespace {
// Downloads of every about window, counted from their start until they end.
int g_downloads = 0;

// The client's own limits: redirects are followed up to Qt's count, and a connection that
// stays silent this long ends the download.
constexpr int kTransferTimeoutMs = 60000;

const QByteArray kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120.0.0.0";

// Takes the first ';'-separated parameter whose name is "charset=", matched without regard to
// case, strips one pair of surrounding double quotes and lowercases it: `text/plain;
// Charset="UTF-8"` gives "utf-8". Returns empty when there is no such parameter.
QByteArray charsetOf(const QByteArray& contentType) {
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray param = part.trimmed();
        if (!param.toLower().startsWith("charset="))
            continue;
        // The 8 skips the characters of "charset=".
        QByteArray value = param.mid(8).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.trimmed().toLower();
    }
    return QByteArray();
}

// No charset counts as UTF-8. nullopt comes back when Qt knows no decoder by that name or the
// bytes do not decode; infoHandOver then leaves the memo as it was.
std::optional<QString> decodeBody(const QByteArray& contentType, const QByteArray& body) {
    const QByteArray charset = charsetOf(contentType);
    if (charset.isEmpty() || charset == "utf-8" || charset == "utf8")
        return QString::fromUtf8(body);
    // Web pages labelled Latin-1 or ASCII are Windows-1252 in practice.
    if (charset == "windows-1252" || charset == "cp1252" || charset == "iso-8859-1" ||
        charset == "latin1" || charset == "us-ascii" || charset == "ascii")
        return platform::fromWindows1252(body);
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Drawn in the screen's own pixels, so that its text is as crisp as the labels' at any scale.
QPixmap banner(QSize size, qreal ratio) {
    // The pixmap is sized in device pixels and then told its ratio, so the painter below works in
    // logical units. At ratio 1.5, 397x145 becomes 596x218 device pixels (each product rounded),
    // while the drawing still spans 0..397 by 0..145.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0x1e, 0x4f, 0x7a));
    gradient.setColorAt(1, QColor(0x2e, 0x9e, 0x8a));
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
    QFont title(QStringLiteral("Segoe UI"), 26, QFont::Bold);
    title.setStyleHint(QFont::SansSerif);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(20, 20, size.width() - 40, 60), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Quillmark"));
    QFont line = title;
    line.setPointSize(10);
    line.setBold(false);
    painter.setFont(line);
    painter.drawText(QRect(22, 78, size.width() - 44, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Keywords and AI tagging for stock photographers"));
    return pixmap;
}

} // namespace

// The banner is 397 wide to match the dialog width, and 145 high to match cxImage1's fixed height.
TAboutFrm::TAboutFrm(QWidget* owner)
    : platform::DialogForm(owner, QStringLiteral("About"), QSize(397, 516)) {
    setObjectName(QStringLiteral("AboutFrm"));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 10);

    cxImage1 = new QLabel(this);
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    cxImage1->setFixedHeight(145);
    cxImage1->setPixmap(banner(QSize(397, 145), devicePixelRatioF()));
    // A child of the banner label rather than of a layout, so move() places it over the picture at
    // (22,110).
    cxLabel1 = new QLabel(QStringLiteral("v1.02 x64"), cxImage1);
    cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
    QFont bold = cxLabel1->font();
    bold.setBold(true);
    cxLabel1->setFont(bold);
    QPalette onBanner = cxLabel1->palette();
    onBanner.setColor(QPalette::WindowText, Qt::white);
    cxLabel1->setPalette(onBanner);
    cxLabel1->move(22, 110);
    cxLabel1->adjustSize();
    root->addWidget(cxImage1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    auto* credits = new QLabel(QStringLiteral("Quillmark keyword library and AI image tagger\n"
                                              "Made by the Quillmark team"),
                               this);
    credits->setTextFormat(Qt::PlainText);
    body->addWidget(credits);
    LinkLabel1 = new platform::LinkLabel(QStringLiteral("Quillmark webpage"), this);
    LinkLabel1->setObjectName(QStringLiteral("LinkLabel1"));
    body->addWidget(LinkLabel1);
    cxLabel5 = new QLabel(QStringLiteral("Technical support - suggestions"), this);
    cxLabel5->setObjectName(QStringLiteral("cxLabel5"));
    body->addWidget(cxLabel5);
    LinkLabel2 = new platform::LinkLabel(supportAddress(), this);
    LinkLabel2->setObjectName(QStringLiteral("LinkLabel2"));
    body->addWidget(LinkLabel2);
    cxLabel7 = new QLabel(QStringLiteral("Info center:"), this);
    cxLabel7->setObjectName(QStringLiteral("cxLabel7"));
    body->addWidget(cxLabel7);
    memoInfo = new platform::Memo(this);
    memoInfo->setObjectName(QStringLiteral("memoInfo"));
    memoInfo->setReadOnly(true);
    memoInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoInfo->setFixedSize(378, 156);
    body->addWidget(memoInfo, 0, Qt::AlignHCenter);
    body->addStretch(1);
    cxButton1 = new QPushButton(QStringLiteral("Close"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    body->addWidget(cxButton1, 0, Qt::AlignRight);
    root->addLayout(body, 1);

    platform::connectHandler(LinkLabel1, &platform::LinkLabel::clicked, this,
                             &TAboutFrm::LinkLabel1Click);
    platform::connectHandler(LinkLabel2, &platform::LinkLabel::clicked, this,
                             &TAboutFrm::LinkLabel2Click);
    platform::connectHandler(cxButton1, &QPushButton::clicked, this, &TAboutFrm::cxButton1Click);
}

// A QM_INFO_URL that is set but blank yields an empty address, and FormShow then starts no
// download.
QString TAboutFrm::infoPageAddress() {
    if (qEnvironmentVariableIsSet("QM_INFO_URL"))
        return qEnvironmentVariable("QM_INFO_URL").trimmed();
    return QStringLiteral(QM_INFO_URL_DEFAULT);
}

// Counts HttpGet objects from their creation until they are destroyed, over all about windows.
int TAboutFrm::downloadsRunning() {
    return g_downloads;
}

QString TAboutFrm::productPage() {
    return QStringLiteral("https://quillmark.example/");
}

QString TAboutFrm::supportAddress() {
    return QStringLiteral("support@quillmark.example");
}

void TAboutFrm::showEvent(QShowEvent* event) {
    platform::DialogForm::showEvent(event);
    // The screen, and with it the pixel ratio, is known for certain once the window is shown.
    if (cxImage1->pixmap().devicePixelRatio() != devicePixelRatioF())
        cxImage1->setPixmap(banner(QSize(397, 145), devicePixelRatioF()));
    // Called on every show event, so showing the window again starts another download.
    FormShow();
}

void TAboutFrm::FormShow() {
    const QString address = infoPageAddress();
    if (address.isEmpty())
        return;
    // Each showing starts a download of its own, which runs on while the window is hidden;
    // it belongs to the window and ends with it, unheard, at the latest.
    platform::HttpGet::Options options;
    options.userAgent = kUserAgent;
    options.transferTimeoutMs = kTransferTimeoutMs;
    options.maxBodyBytes = kMaxInfoBytes;
    // Parented to the window, so a download still running is destroyed with it.
    auto* download = new platform::HttpGet(QUrl(address), options, this);
    ++g_downloads;
    // This lambda has no context object; that is fine because it touches only the file-wide
    // counter. Every path that ends a download goes through destruction, so the counter drops
    // exactly once.
    connect(download, &QObject::destroyed, [] { --g_downloads; });
    platform::connectHandler(download, &platform::HttpGet::finished, this,
                             [this, download](const platform::HttpGet::Answer& answer) {
                                 // deleteLater rather than delete, because the object is still
                                 // emitting finished when this runs.
                                 download->deleteLater();
                                 // The download fails silently, in the hand-over too.
                                 try {
                                     // Exceptions from decoding or from filling the memo are
                                     // swallowed, so a bad page never reaches the user.
                                     infoHandOver(answer.status, answer.contentType, answer.body);
                                 } catch (...) {
                                 }
                             });
}

void TAboutFrm::infoHandOver(int statusCode, const QByteArray& contentType,
                             const QByteArray& body) {
    // Any status other than 200, redirects that did not resolve included, keeps the memo's earlier
    // text.
    if (statusCode != 200)
        return;
    const std::optional<QString> decoded = decodeBody(contentType, body);
    if (!decoded)
        return;
    QString text = *decoded;
    // CR LF must be folded before lone CRs; in the other order "a\r\nb" would become "a\n\nb".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    // Painting is held off so the memo is not drawn between taking the new text and moving back to
    // the start.
    memoInfo->setUpdatesEnabled(false);
    memoInfo->setPlainText(text);
    QTextCursor start = memoInfo->textCursor();
    start.movePosition(QTextCursor::Start);
    memoInfo->setTextCursor(start);
    // Both bars are reset as well as the cursor, so a long or wide page opens at its top-left
    // corner.
    memoInfo->verticalScrollBar()->setValue(0);
    memoInfo->horizontalScrollBar()->setValue(0);
    memoInfo->setUpdatesEnabled(true);
}

void TAboutFrm::LinkLabel1Click() {
    platform::Shell::instance().open(productPage());
}

void TAboutFrm::LinkLabel2Click() {
    // The mailto: prefix makes the shell open a mail message to the address, not a web page.
    platform::Shell::instance().open(QStringLiteral("mailto:") + supportAddress());
}

void TAboutFrm::cxButton1Click() {
    close();
}
