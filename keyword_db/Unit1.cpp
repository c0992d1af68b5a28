/*
 * Builds the main window and keeps its record viewer in step with the data module's query. The
 * constructor runs buildFrame and then FormCreate. buildFrame lays out the ribbon, a card panel
 * with the create card and the search card, and the status bar; it then fills in the three file
 * dialog requests and binds the editors and commands. The create card holds the metadata editors,
 * the batch summary with its formatting buttons, and the spellcheck and search-and-replace boxes;
 * the search card puts three search fields over the record grid beside a read-only viewer.
 * attachDataModule points DataSource1 at the data module's query, and each query the source is
 * given then drives showCurrentRecord.
 */
#include "keyword_db/Unit1.h"

#include "common/SettingsKeys.h"
#include "keyword_db/DMUnit.h"
#include "platform/core/HandlerGuard.h"
#include "platform/core/Named.h"
#include "platform/core/WindowFrame.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include "platform/grid/DBGrid.h"
#include "platform/ribbon/Ribbon.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/EditListCombo.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/LookAndFeel.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/StatusBar.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

// Starts null; the settings window dereferences Form1 in its handlers, so it must point to the
// live main window before that window is used.
TForm1* Form1 = nullptr;
QString AppFolder;
// Module-wide state that starts empty: no summary buffer, the highlight flag off and no recorded
// matches.
QBuffer* SummaryStream = nullptr;
bool YellowActive = false;
int MatchCount = 0;
QList<int> MatchPositions;

namespace {
using platform::named;

QLabel* caption(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}
} // namespace

// buildFrame runs first so that every widget exists by the time FormCreate runs.
TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    // With this attribute set, closing this window counts toward Qt's rule of quitting the
    // application when the last such window closes.
    setAttribute(Qt::WA_QuitOnClose, true);
    buildFrame();
    FormCreate();
}

// FormDestroy runs while the child widgets still exist, since Qt deletes children only after this
// destructor body.
TForm1::~TForm1() {
    FormDestroy();
}

void TForm1::buildFrame() {
    setWindowTitle(QStringLiteral("Quillmark"));
    // The minimum is an outer size; the client area's minimum follows from the frame the
    // desktop draws, once it is known.
    m_frame = new platform::WindowFrame(this);
    m_frame->setMinimumFrameSize(kMinimumFrameSize);
    // The start size and position are fixed; the frame's minimum still limits how small the user
    // can make the window.
    resize(1072, 767);
    move(0, 0);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // buildRibbon creates dxRibbon1, which must exist before it is added to the layout.
    buildRibbon();
    root->addWidget(dxRibbon1);

    CardPanel1 = named(new platform::CardPanel(this), "CardPanel1");
    CreateCard = buildCreateCard();
    SearchCard = buildSearchCard();
    CardPanel1->addWidget(CreateCard);
    CardPanel1->addWidget(SearchCard);
    CardPanel1->setActiveCard(CreateCard);
    // Stretch 1 gives the card panel all the height the ribbon and status bar leave; the create
    // card is the one made active at start.
    root->addWidget(CardPanel1, 1);

    // Each caption panel is followed by its value panel: BROWSE after Mode:, an empty database
    // name after Database:, and No after Records:.
    StatusBar1 = named(new platform::StatusBar(this), "StatusBar1");
    StatusBar1->addPanel(QStringLiteral("Ready ..."), Qt::AlignLeft, 250);
    StatusBar1->addPanel(QStringLiteral("Mode:"), Qt::AlignHCenter, 50, 50);
    StatusBar1->addPanel(QStringLiteral("BROWSE"), Qt::AlignHCenter, 60);
    StatusBar1->addPanel(QStringLiteral("Database:"), Qt::AlignRight, 100, 80);
    StatusBar1->addPanel(QString(), Qt::AlignLeft, 150, 150);
    StatusBar1->addPanel(QStringLiteral("Records:"), Qt::AlignHCenter, 60, 60);
    StatusBar1->addPanel(QStringLiteral("No"), Qt::AlignLeft, 60, 60);
    root->addWidget(StatusBar1);

    // Saving a database does not ask before an existing file is chosen, while opening one requires
    // the file to exist; the RTF save asks before overwriting and sets no default extension.
    SaveDBDialog1.mode = platform::FileDialogRequest::Mode::Save;
    SaveDBDialog1.title = QStringLiteral("Database");
    SaveDBDialog1.filter = QStringLiteral("Database (*.db)");
    SaveDBDialog1.defaultExt = QStringLiteral("db");
    SaveDBDialog1.overwritePrompt = false;
    OpenDBDialog1.mode = platform::FileDialogRequest::Mode::Open;
    OpenDBDialog1.title = QStringLiteral("Open database");
    OpenDBDialog1.filter = QStringLiteral("Database (*.db)");
    OpenDBDialog1.defaultExt = QStringLiteral("db");
    OpenDBDialog1.mustExist = true;
    SaveDialog1.mode = platform::FileDialogRequest::Mode::Save;
    SaveDialog1.filter = QStringLiteral("RTF File (*.rtf)");
    SaveDialog1.overwritePrompt = true;

    // The spell checker and the bindings are set up only after both cards, the ribbon and the
    // status bar exist, so each step can reach any of them.
    buildSpellChecker();
    bindMetadataEditor();
    bindSummaryEditor();
    bindRecordViewer();
    bindRecordCommands();
}

QWidget* TForm1::buildCreateCard() {
    auto* card = named(new QWidget(this), "CreateCard");
    auto* grid = new QGridLayout(card);

    // Metadata of one image.
    auto* meta = new QGroupBox(card);
    auto* metaLayout = new QGridLayout(meta);
    cxTextEdit1 = named(new QLineEdit(meta), "cxTextEdit1");
    // The limit labels start at the settings fallbacks; the settings window's Apply replaces them
    // with the new limits.
    Label7 =
        named(new QLabel(QString::number(common::settings::TitleLimit.fallback), meta), "Label7");
    cxMemo1 = named(new platform::Memo(meta), "cxMemo1");
    Label12 = named(new QLabel(QString::number(common::settings::DescriptionLimit.fallback), meta),
                    "Label12");
    cxRichEdit1 = named(new platform::RichEdit(meta), "cxRichEdit1");
    Label9 = named(new QLabel(QStringLiteral("0"), meta), "Label9");
    metaLayout->addWidget(caption(QStringLiteral("Title"), meta), 0, 0);
    metaLayout->addWidget(caption(QStringLiteral("Characters left:"), meta), 0, 1, Qt::AlignRight);
    metaLayout->addWidget(Label7, 0, 2);
    metaLayout->addWidget(cxTextEdit1, 1, 0, 1, 3);
    metaLayout->addWidget(caption(QStringLiteral("Description"), meta), 2, 0);
    metaLayout->addWidget(caption(QStringLiteral("Characters left:"), meta), 2, 1, Qt::AlignRight);
    metaLayout->addWidget(Label12, 2, 2);
    metaLayout->addWidget(cxMemo1, 3, 0, 1, 3);
    metaLayout->addWidget(caption(QStringLiteral("Keywords"), meta), 4, 0);
    metaLayout->addWidget(caption(QStringLiteral("Number:"), meta), 4, 1, Qt::AlignRight);
    metaLayout->addWidget(Label9, 4, 2);
    metaLayout->addWidget(cxRichEdit1, 5, 0, 1, 3);
    cxCheckEdit = named(new QLineEdit(meta), "cxCheckEdit");
    metaLayout->addWidget(caption(QStringLiteral("Add and check:"), meta), 6, 0);
    metaLayout->addWidget(cxCheckEdit, 7, 0, 1, 3);
    AddBtn = named(new QPushButton(QStringLiteral("Add"), meta), "AddBtn");
    ClearInputBtn =
        named(new QPushButton(QStringLiteral("Clear input fields"), meta), "ClearInputBtn");
    auto* metaButtons = new QHBoxLayout;
    metaButtons->addWidget(AddBtn);
    metaButtons->addWidget(ClearInputBtn);
    metaButtons->addStretch(1);
    metaLayout->addLayout(metaButtons, 8, 0, 1, 3);
    // Of the spare height, the description memo gets one share and the keyword editor two; column
    // 0 takes the spare width, leaving the count labels narrow.
    metaLayout->setRowStretch(3, 1);
    metaLayout->setRowStretch(5, 2);
    metaLayout->setColumnStretch(0, 1);

    // The batch: summary, title, tags and group.
    auto* batch = new QGroupBox(card);
    auto* batchLayout = new QGridLayout(batch);
    cxRichEdit2 = named(new platform::RichEdit(batch), "cxRichEdit2");
    // The scroll bar stays visible, so the summary's text width does not change when the text
    // starts to scroll.
    cxRichEdit2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxTextEdit2 = named(new QLineEdit(batch), "cxTextEdit2");
    cxTextEdit3 = named(new QLineEdit(batch), "cxTextEdit3");
    cxTextEdit3->setPlaceholderText(QStringLiteral("Enter batch searching tags"));
    GroupCombo = named(new QComboBox(batch), "GroupCombo");
    // Typed group names are accepted, but NoInsert keeps Enter from adding them to the list.
    GroupCombo->setEditable(true);
    GroupCombo->setInsertPolicy(QComboBox::NoInsert);
    platform::keepTypedLetterCase(GroupCombo);
    // Formatting of the summary's selection; the buttons leave the focus where it is.
    const auto styleButton = [batch](const char* name, const QString& text, const QString& hint) {
        auto* button = named(new QToolButton(batch), name);
        button->setText(text);
        button->setToolTip(hint);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
        return button;
    };
    BoldBtn = styleButton("BoldBtn", QStringLiteral("B"), QStringLiteral("Bold"));
    ItalicBtn = styleButton("ItalicBtn", QStringLiteral("I"), QStringLiteral("Italic"));
    StyleBtn = styleButton("StyleBtn", QStringLiteral("A"), QStringLiteral("Apply style"));
    SpeedButton1 = styleButton("SpeedButton1", QStringLiteral("A"), QStringLiteral("Clear style"));
    // Each button's font shows its effect: a bold B, an italic I, a bold underlined A for applying
    // style and a struck-out A for clearing it.
    QFont boldFont = BoldBtn->font();
    boldFont.setBold(true);
    BoldBtn->setFont(boldFont);
    QFont italicFont = ItalicBtn->font();
    italicFont.setItalic(true);
    ItalicBtn->setFont(italicFont);
    QFont styleFont = StyleBtn->font();
    styleFont.setBold(true);
    styleFont.setUnderline(true);
    StyleBtn->setFont(styleFont);
    QFont clearFont = SpeedButton1->font();
    clearFont.setStrikeOut(true);
    SpeedButton1->setFont(clearFont);
    auto* summaryTools = new QHBoxLayout;
    summaryTools->addWidget(caption(QStringLiteral("Batch Summary"), batch));
    summaryTools->addStretch(1);
    // The stretch before them puts the four formatting buttons at the right of the caption.
    for (QToolButton* button : {BoldBtn, ItalicBtn, StyleBtn, SpeedButton1})
        summaryTools->addWidget(button);
    batchLayout->addLayout(summaryTools, 0, 0, 1, 2);
    batchLayout->addWidget(cxRichEdit2, 1, 0, 1, 2);
    batchLayout->addWidget(caption(QStringLiteral("Batch title:"), batch), 2, 0);
    batchLayout->addWidget(cxTextEdit2, 2, 1);
    batchLayout->addWidget(caption(QStringLiteral("Batch tags:"), batch), 3, 0);
    batchLayout->addWidget(cxTextEdit3, 3, 1);
    batchLayout->addWidget(caption(QStringLiteral("Group:"), batch), 4, 0);
    batchLayout->addWidget(GroupCombo, 4, 1);
    // Add to database and Cancel sit at the left of the row, and the stretch keeps Export to RTF
    // alone at the right.
    Button3 = named(new QPushButton(QStringLiteral("Add to database"), batch), "Button3");
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), batch), "CancelBtn");
    ExportBtn = named(new QPushButton(QStringLiteral("Export to RTF"), batch), "ExportBtn");
    auto* storeButtons = new QHBoxLayout;
    storeButtons->addWidget(Button3);
    storeButtons->addWidget(CancelBtn);
    storeButtons->addStretch(1);
    storeButtons->addWidget(ExportBtn);
    batchLayout->addLayout(storeButtons, 5, 0, 1, 2);
    batchLayout->setRowStretch(1, 1);
    batchLayout->setColumnStretch(1, 1);

    // Spell checking switches.
    auto* control = new QGroupBox(QStringLiteral("Spellcheck Control"), card);
    auto* controlLayout = new QVBoxLayout(control);
    CheckBox7 = named(new QCheckBox(QStringLiteral("Spell as you type"), control), "CheckBox7");
    // ClickFocus takes the box out of the Tab order while a mouse click still focuses it.
    CheckBox7->setFocusPolicy(Qt::ClickFocus);
    CheckBox7->setChecked(true);
    controlLayout->addWidget(CheckBox7);
    platform::connectHandler(CheckBox7, &QCheckBox::toggled, this,
                             &TForm1::CheckBox7PropertiesChange);

    auto* enable = new QGroupBox(QStringLiteral("Enable Spellcheck for"), card);
    auto* enableLayout = new QGridLayout(enable);
    // Each pair holds the address of the member to fill and its caption, so one loop can create
    // all six boxes.
    const std::pair<QCheckBox**, const char*> boxes[] = {
        {&CheckBox1, "Title"},       {&CheckBox2, "Description"},
        {&CheckBox3, "Keywords"},    {&CheckBox4, "Batch summary"},
        {&CheckBox5, "Batch title"}, {&CheckBox6, "Batch searching tags"}};
    int index = 0;
    for (const auto& [box, text] : boxes) {
        *box = new QCheckBox(QLatin1String(text), enable);
        (*box)->setObjectName(QStringLiteral("CheckBox%1").arg(index + 1));
        (*box)->setChecked(true);
        // Two boxes per row: index 3, Batch summary, goes to row 1, column 1, and index 4 to row
        // 2, column 0.
        enableLayout->addWidget(*box, index / 2, index % 2);
        ++index;
    }

    ExitBtn = named(new QPushButton(QStringLiteral("Exit"), card), "ExitBtn");
    platform::connectHandler(ExitBtn, &QPushButton::clicked, this, &TForm1::ExitBtnClick);

    // Search and replace in the summary; neither box is reached by Tab.
    auto* searchReplace = new QGroupBox(QStringLiteral("Search and Replace"), card);
    auto* searchLayout = new QGridLayout(searchReplace);
    SearchEdit2 = named(new QLineEdit(searchReplace), "SearchEdit2");
    SearchEdit2->setFocusPolicy(Qt::ClickFocus);
    ReplaceEdit1 = named(new QLineEdit(searchReplace), "ReplaceEdit1");
    ReplaceEdit1->setFocusPolicy(Qt::ClickFocus);
    Label20 = named(new QLabel(QStringLiteral("0"), searchReplace), "Label20");
    searchLayout->addWidget(caption(QStringLiteral("Search"), searchReplace), 0, 0, 1, 2);
    searchLayout->addWidget(SearchEdit2, 1, 0, 1, 2);
    searchLayout->addWidget(caption(QStringLiteral("Replace with"), searchReplace), 2, 0, 1, 2);
    searchLayout->addWidget(ReplaceEdit1, 3, 0, 1, 2);
    searchLayout->addWidget(caption(QStringLiteral("Total occurences:"), searchReplace), 4, 0);
    searchLayout->addWidget(Label20, 4, 1);
    searchLayout->setColumnStretch(1, 1);

    // The stretch before Exit pushes it to the bottom of the side column, below the search and
    // spellcheck boxes.
    auto* side = new QVBoxLayout;
    side->addWidget(searchReplace);
    side->addWidget(control);
    side->addWidget(enable);
    side->addStretch(1);
    side->addWidget(ExitBtn);

    // "Exit" stands on the row of the boxes' own buttons: as far above the bottom as their
    // frame and inner margin put them.
    side->setContentsMargins(
        0, 0, 0, meta->contentsMargins().bottom() + metaLayout->contentsMargins().bottom());
    grid->addWidget(meta, 0, 0);
    grid->addWidget(batch, 0, 1);
    grid->addLayout(side, 0, 2);
    // The metadata and batch columns share the spare width two to three; the side column keeps its
    // natural width.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    return card;
}

QWidget* TForm1::buildSearchCard() {
    auto* card = named(new QWidget(this), "SearchCard");
    auto* layout = new QHBoxLayout(card);
    auto* splitter = new QSplitter(Qt::Horizontal, card);

    // The data source is parented to the form, not to the card, and has no data set until
    // attachDataModule runs.
    DataSource1 = named(new platform::DataSource(this), "DataSource1");

    // The three searches and Select All above the record grid.
    auto* listing = new QWidget(splitter);
    auto* listingLayout = new QVBoxLayout(listing);
    listingLayout->setContentsMargins(0, 0, 0, 0);
    auto* searches = new QGridLayout;
    cxTextEdit4 = named(new QLineEdit(listing), "cxTextEdit4");
    cxTextEdit5 = named(new QLineEdit(listing), "cxTextEdit5");
    cxTextEdit7 = named(new QLineEdit(listing), "cxTextEdit7");
    SelectAllBtn = named(new QPushButton(QStringLiteral("Select All"), listing), "SelectAllBtn");
    searches->addWidget(caption(QStringLiteral("Search Title"), listing), 0, 0);
    searches->addWidget(caption(QStringLiteral("Search Keys"), listing), 0, 1);
    searches->addWidget(caption(QStringLiteral("Search any word"), listing), 0, 2);
    searches->addWidget(cxTextEdit4, 1, 0);
    searches->addWidget(cxTextEdit5, 1, 1);
    searches->addWidget(cxTextEdit7, 1, 2);
    searches->addWidget(SelectAllBtn, 1, 3);
    listingLayout->addLayout(searches);

    cxGrid1 = named(new platform::DBGrid(listing), "cxGrid1");
    listingLayout->addWidget(cxGrid1, 1);
    cxGrid1->setColumns({{QStringLiteral("Group"), QStringLiteral("Group"), 130},
                         {QStringLiteral("Title"), QStringLiteral("Title"), 220},
                         {QStringLiteral("Keys"), QStringLiteral("Keys"), 500}});
    cxGrid1->setSortField(QStringLiteral("Title"));
    cxGrid1->setGroupableField(QStringLiteral("Group"));
    // The grid starts with the look-and-feel's selection colour; the settings window later reads
    // and replaces it through selectionColor and setSelectionColor.
    cxGrid1->setSelectionColor(platform::gridSelectionColor());
    cxGrid1->setDataSource(DataSource1);

    // The menu is parented to the form and handed to the grid; a separator sets Delete Record
    // apart from the other two actions.
    GridPopup = named(new QMenu(this), "GridPopup");
    EditRecord = GridPopup->addAction(QStringLiteral("Edit Record"));
    EditRecord->setObjectName(QStringLiteral("EditRecord"));
    ExportRecord = GridPopup->addAction(QStringLiteral("Export Record"));
    ExportRecord->setObjectName(QStringLiteral("ExportRecord"));
    GridPopup->addSeparator();
    DeleteRecord = GridPopup->addAction(QStringLiteral("Delete Record"));
    DeleteRecord->setObjectName(QStringLiteral("DeleteRecord"));
    cxGrid1->setPopupMenu(GridPopup);

    auto* viewer = new QWidget(splitter);
    auto* viewerLayout = new QVBoxLayout(viewer);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    SearchEdit1 = named(new QLineEdit(viewer), "SearchEdit1");
    viewerLayout->addWidget(caption(QStringLiteral("Search word"), viewer));
    viewerLayout->addWidget(SearchEdit1);
    // The record's texts take the width the card gives them and never ask for more, so that
    // moving between records leaves the grid, the searches and the viewer where they stand: a
    // title too long for its line is shortened with an ellipsis and shown whole in its
    // tooltip, and the tags wrap within the column.
    cxDBLabel1 = named(new platform::ElidedLabel(QString(), viewer, Qt::ElideRight), "cxDBLabel1");
    QFont bold = cxDBLabel1->font();
    bold.setBold(true);
    cxDBLabel1->setFont(bold);
    cxDBLabel2 = named(new QLabel(viewer), "cxDBLabel2");
    cxDBLabel2->setTextFormat(Qt::PlainText);
    cxDBLabel2->setWordWrap(true);
    cxDBLabel2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cxDBRichEdit1 = named(new platform::RichEdit(viewer), "cxDBRichEdit1");
    // Read-only and outside the Tab order, the viewer still takes focus on a click, so its text
    // can be selected.
    cxDBRichEdit1->setReadOnly(true);
    cxDBRichEdit1->setFocusPolicy(Qt::ClickFocus);
    cxDBRichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewerLayout->addWidget(cxDBLabel1);
    viewerLayout->addWidget(cxDBLabel2);
    viewerLayout->addWidget(cxDBRichEdit1, 1);

    splitter->addWidget(listing);
    splitter->addWidget(viewer);
    // The grid side gets three shares of the extra width and the viewer two.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter);

    // Each time the source gets a new query, that query's reset and current-row signals are wired
    // to showCurrentRecord, and the viewer is filled at once rather than waiting for the first
    // signal.
    connect(DataSource1, &platform::DataSource::dataSetChanged, this,
            [this](platform::Query* query) {
                if (!query)
                    return;
                connect(query, &platform::Query::dataReset, this, &TForm1::showCurrentRecord);
                connect(query, &platform::Query::currentChanged, this, &TForm1::showCurrentRecord);
                showCurrentRecord();
            });
    return card;
}

// A null DM leaves the source without a data set; otherwise the status bar's record count follows
// the data module's signal.
void TForm1::attachDataModule() {
    DataSource1->setDataSet(DM ? DM->FDQuery1 : nullptr);
    if (DM)
        connect(DM, &TDM::recordCountChanged, this, [this](int count) {
            StatusBar1->setPanelText(RecordCountPanel, QString::number(count));
        });
}

// The labels and the viewer follow the current record. A command may borrow the record query
// for a statement without these columns; the controls then show nothing, as for no record.
// The summary is read from the file now, when its record has become current; a summary that
// cannot be read shows as empty rather than tearing the window down.
void TForm1::showCurrentRecord() {
    // A record counts only when the query exists, is open, has rows and has a current row number
    // of zero or more; otherwise every cell reads as an invalid QVariant.
    platform::Query* query = DataSource1->DataSet();
    const bool hasRecord = query && query->Active() && !query->IsEmpty() && query->RecNo() >= 0;
    // A column the query lacks has index -1 and also gives an invalid QVariant, so the same blank
    // result covers a foreign statement and an empty query.
    const auto cell = [&](const QString& field) {
        const int column = hasRecord ? query->fieldIndex(field) : -1;
        return column < 0 ? QVariant() : query->value(query->RecNo(), column);
    };
    // Byte-array columns are decoded as UTF-8; any other value goes through toString, and an
    // invalid one gives an empty string, so a missing title blanks the label.
    const auto text = [&](const QString& field) {
        const QVariant v = cell(field);
        return v.typeId() == QMetaType::QByteArray ? QString::fromUtf8(v.toByteArray())
                                                   : v.toString();
    };
    cxDBLabel1->setText(text(QStringLiteral("Title")));
    cxDBLabel2->setText(text(QStringLiteral("Keys")));
    const QVariant summary = cell(QStringLiteral("AllKeys"));
    // The rich edit always receives bytes: a byte-array summary as it is, a text summary encoded
    // as UTF-8, and an empty array when there is no summary.
    if (summary.isValid())
        cxDBRichEdit1->displayRtf(summary.typeId() == QMetaType::QByteArray
                                      ? summary.toByteArray()
                                      : summary.toString().toUtf8());
    else
        cxDBRichEdit1->displayRtf(QByteArray());
}

// The mode is read from the status bar's mode panel, so it is whatever text that panel last
// received.
QString TForm1::editMode() const {
    return StatusBar1->panelText(ModePanel);
}

// close sends a close event, so the window closes as it would from its title bar, and with
// WA_QuitOnClose set this can end the application.
void TForm1::ExitBtnClick() {
    close();
}
