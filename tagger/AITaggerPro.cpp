// The tagger window: its controls beyond the shared layout, the wiring of its handlers, and
// what happens when it is created, shown and closed.
#include "tagger/AITaggerPro.h"

#include "platform/core/HandlerGuard.h"
#include "platform/core/WindowFrame.h"
#include "platform/network/CloudAI.h"
#include "platform/widgets/EditListCombo.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/TableView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>

TfrmTaggerPro* frmTaggerPro = nullptr;

namespace {

// "All (*.jpg;*.jpeg)" and its kind are labels; the patterns after them are what the dialog
// matches.
QString pictureFilter() {
    // Each pair holds a label and the patterns the dialog matches. The first label names both
    // extensions, and its patterns cover *.jpg as well as *.jpeg.
    const std::pair<const char*, const char*> entries[] = {
        {"All (*.jpg;*.jpeg)", "*.jpg *.jpeg"},
        {"JPEG Image File (*.jpeg)", "*.jpeg"},
        {"Portable Network Graphics (*.png)", "*.png"},
        {"Bitmaps (*.bmp)", "*.bmp"},
        {"Icons (*.ico)", "*.ico"},
        {"Enhanced Metafiles (*.emf)", "*.emf"},
        {"Metafiles (*.wmf)", "*.wmf"},
        {"TIFF Images (*.tif)", "*.tif"},
        {"TIFF Images (*.tiff)", "*.tiff"},
    };
    // The entries stay in table order and are joined with ";;", which is what separates filters in
    // a Qt file-dialog filter string.
    QStringList filters;
    for (const auto& [label, patterns] : entries)
        filters << platform::labelledFilter(QLatin1String(label), QLatin1String(patterns));
    return filters.join(QLatin1String(";;"));
}

// Every picture format the picture loader knows.
QString allPicturesFilter() {
    // supportedImageFormats depends on the image plugins present at run time, so this list can
    // differ between installations. For example, the formats bmp and png give "All (*.bmp *.png)".
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("All (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

// Every control, dialog request and the CloudAI1 object are created before any handler is wired.
// Each connection needs its sender to exist, and ModelCombo and CloudAI1 are made only here.
TfrmTaggerPro::TfrmTaggerPro(QWidget* owner, common::MainWindowLink& mainWindow)
    : TTaggerLayout(owner, QStringLiteral("frmTaggerPro"), QStringLiteral("AI Image Tagger"), 200),
      m_mainWindow(mainWindow) {
    cxLabel18->setText(QStringLiteral("Model"));
    // ModelCombo is parented to cxGroupBox2, so Qt deletes it along with that box. Index 0 makes
    // the first listed model the starting choice.
    ModelCombo = new platform::EditListCombo(cxGroupBox2);
    ModelCombo->setObjectName(QStringLiteral("ModelCombo"));
    ModelCombo->addItems({QStringLiteral("3.5 Flash"), QStringLiteral("3.1 Flash Lite")});
    ModelCombo->setItemIndex(0);
    placeChooser(ModelCombo);

    // The menu is parented to the window and owns its actions. The lambda gives each action its
    // shown text and an object name, and returns it so the field keeps a pointer for later wiring.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const char* name, const char* text) {
        QAction* action = PopupMenu1->addAction(QLatin1String(text));
        action->setObjectName(QLatin1String(name));
        return action;
    };
    Tagselectedfile1 = item("Tagselectedfile1", "Tag selected file");
    PopupMenu1->addSeparator();
    Copyrowdatatobatchsummary1 = item("Copyrowdatatobatchsummary1", "Save row to batch summary");
    Populatebatchsummary1 = item("Populatebatchsummary1", "Save all rows to batch summary");
    PopupMenu1->addSeparator();
    Deleterowdata1 = item("Deleterowdata1", "Delete selected row");
    PopupMenu1->addSeparator();
    Cleartagsofselectedfiles1 = item("Cleartagsofselectedfiles1", "Clear tags for selected file");
    Cleartags1 = item("Cleartags1", "Clear all tags");
    Clearlist1 = item("Clearlist1", "Clear list");
    // With CustomContextMenu the table emits customContextMenuRequested instead of showing a
    // default menu. For a scroll area that position is relative to the viewport, which is why the
    // viewport maps it to global coordinates.
    cxTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
    platform::connectHandler(cxTableView1, &QWidget::customContextMenuRequested, this,
                             [this](const QPoint& pos) {
                                 // It starts true, so the menu opens unless PopupMenu1Popup vetoes
                                 // it by setting it to false.
                                 bool allowPopup = true;
                                 PopupMenu1Popup(allowPopup);
                                 if (allowPopup)
                                     PopupMenu1->popup(cxTableView1->viewport()->mapToGlobal(pos));
                             });

    // The first request opens one file through the fixed table. The second selects several files
    // and offers every format the image reader knows.
    OpenPictureDialog1.mode = platform::FileDialogRequest::Mode::Open;
    OpenPictureDialog1.filter = pictureFilter();
    OpenPictureDialog1.hideFilterDetails = true;
    OpenPictureDialog2.mode = platform::FileDialogRequest::Mode::Open;
    OpenPictureDialog2.title = QStringLiteral("Choose images");
    OpenPictureDialog2.multiSelect = true;
    OpenPictureDialog2.filter = allPicturesFilter();

    m_frame = new platform::WindowFrame(this);

    // The service and temperature are set once here, before any request can be made.
    CloudAI1 = new platform::CloudAI(this);
    CloudAI1->setObjectName(QStringLiteral("CloudAI1"));
    CloudAI1->settings.service = platform::CloudAI::Service::Gemini;
    CloudAI1->settings.temperature = 0.75;

    wireHandlers();
    wireOutputHandlers();
    wireAIHandlers();
    wireBatchHandlers();
    FormCreate();
    bindMetadataEditor();
}

// Handlers are connected here; the output, AI and batch handlers are wired separately in the
// constructor.
void TfrmTaggerPro::wireHandlers() {
    platform::connectHandler(AgencyCombo, &platform::EditListCombo::valueChanged, this,
                             &TfrmTaggerPro::AgencyComboPropertiesChange);
    platform::connectHandler(ModelCombo, &platform::EditListCombo::valueChanged, this,
                             &TfrmTaggerPro::ModelComboPropertiesChange);
    platform::connectHandler(AgenticCombo, &QCheckBox::toggled, this,
                             &TfrmTaggerPro::AgenticComboClick);
    platform::connectHandler(KeysTo, &QSpinBox::valueChanged, this,
                             &TfrmTaggerPro::KeysToPropertiesEditValueChanged);
    // currentIndexChanged also fires when code changes the selection, for example when an answer
    // fills the category boxes. These handlers therefore run then too.
    platform::connectHandler(ShutterCategory1, &QComboBox::currentIndexChanged, this,
                             &TfrmTaggerPro::ShutterCategory1PropertiesChange);
    platform::connectHandler(ShutterCategory2, &QComboBox::currentIndexChanged, this,
                             &TfrmTaggerPro::ShutterCategory2PropertiesChange);
    platform::connectHandler(cxButton3, &QPushButton::clicked, this,
                             &TfrmTaggerPro::cxButton3Click);
    platform::connectHandler(ClearInputBtn, &QPushButton::clicked, this,
                             &TfrmTaggerPro::ClearInputBtnClick);
    platform::connectHandler(btnTitleCopy, &QToolButton::clicked, this,
                             &TfrmTaggerPro::btnTitleCopyClick);
    platform::connectHandler(btnDescriptionCopy, &QToolButton::clicked, this,
                             &TfrmTaggerPro::btnDescriptionCopyClick);
    platform::connectHandler(btnKeywordsCopy, &QToolButton::clicked, this,
                             &TfrmTaggerPro::btnKeywordsCopyClick);
    platform::connectHandler(btnHelp, &QPushButton::clicked, this, &TfrmTaggerPro::btnHelpClick);
    platform::connectHandler(ExitBtn, &QPushButton::clicked, this, &TfrmTaggerPro::ExitBtnClick);
    platform::connectHandler(cxButton4, &QPushButton::clicked, this,
                             &TfrmTaggerPro::cxButton4Click);
    platform::connectHandler(cxImage1, &platform::ImageBox::pictureAssigned, this,
                             &TfrmTaggerPro::cxImage1PropertiesAssignPicture);
}

void TfrmTaggerPro::FormCreate() {
    // The title is set again here, independently of the one given to the base constructor.
    setWindowTitle(QStringLiteral("AI Image Tagger"));
    // Numbers read and written anywhere in the program use "." for decimals and "," between
    // thousands, whatever the desktop's own habits.
    QLocale numbers(QLocale::C);
    numbers.setNumberOptions(QLocale::DefaultNumberOptions);
    QLocale::setDefault(numbers);
}

void TfrmTaggerPro::showEvent(QShowEvent* event) {
    // The base class handles the event first; FormShow runs only after that.
    TTaggerLayout::showEvent(event);
    // Restoring a minimised window is not a new showing.
    if (!event->spontaneous())
        platform::runGuarded([this] { FormShow(); });
}

void TfrmTaggerPro::showAICounter(int count) {
    lblAICount->setText(QString::number(count));
}

// The program ends with the main window; this window's close handler must not run then, even
// when the platform closes every window on its way out.
void TfrmTaggerPro::mainWindowClosed() {
    // closeEvent reads this flag. Once it is set it is never cleared, so every later close skips
    // FormClose.
    m_programEnding = true;
}

void TfrmTaggerPro::closeEvent(QCloseEvent* event) {
    if (!m_programEnding)
        platform::runGuarded([this] { FormClose(); });
    // The close is accepted whether or not FormClose ran, so closeEvent never keeps the window
    // open.
    event->accept();
}

void TfrmTaggerPro::ExitBtnClick() {
    // close() goes through closeEvent, so this button and the title-bar close share the same path.
    close();
}
