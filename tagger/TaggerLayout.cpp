/*
 * Builds the tagger window: three columns side by side (the editors for one image's title,
 * description, keywords and categories; the image preview with the prompt settings; the batch
 * table with its commands) over a status bar. The constructor calls buildEditors, buildMiddle and
 * buildBatchList in that order, and each stores its widgets in members named through
 * platform::named before returning its panel. buildMiddle leaves one row of the settings grid
 * partly empty and keeps the grid and that row in m_settingsGrid and m_modelRow, so placeChooser
 * works only after buildMiddle has run. No signals are connected here; the widgets only receive
 * their starting values and layout.
 */
#include "tagger/TaggerLayout.h"

#include "common/SettingsKeys.h"
#include "platform/core/Named.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/EditListCombo.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/ImageBox.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/ProgressBar.h"
#include "platform/widgets/StatusBar.h"
#include "platform/widgets/TableView.h"
#include "tagger/BatchList.h"
#include "tagger/Categories.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using platform::named;

// A label owned by parent whose object name is set through platform::named, so it can be found by
// that name.
QLabel* label(const char* name, const QString& text, QWidget* parent) {
    return named(new QLabel(text, parent), name);
}

// The same as label, for push buttons.
QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    return named(new QPushButton(text, parent), name);
}

// Two overlapping sheets, the picture of the copy buttons.
QIcon copyIcon() {
    // Each size is drawn on its own, so the icon has a sharp 16 and 32 pixel version. unit scales
    // the 16-pixel design, so at 32 every coordinate and the pen width double: the back sheet
    // there is the rectangle (3, 3, 16, 20).
    QIcon icon;
    for (const int side : {16, 32}) {
        QPixmap pixmap(side, side);
        // A transparent start leaves only the two sheets opaque.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal unit = side / 16.0;
        painter.setPen(QPen(QColor(70, 90, 120), unit));
        painter.setBrush(QColor(235, 240, 248));
        // The light back sheet comes first, and the white front sheet is drawn after it so that it
        // covers the overlap.
        painter.drawRoundedRect(QRectF(1.5 * unit, 1.5 * unit, 8 * unit, 10 * unit), unit, unit);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(6.5 * unit, 4.5 * unit, 8 * unit, 10 * unit), unit, unit);
        // Painting is ended before the pixmap is handed to the icon, so the icon gets the finished
        // picture.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Flat until hovered (auto-raise), with a fixed 22-pixel square that fits the 16-pixel icon with a
// small margin.
QToolButton* copyButton(const char* name, QWidget* parent) {
    auto* copy = named(new QToolButton(parent), name);
    copy->setIcon(copyIcon());
    copy->setAutoRaise(true);
    copy->setFixedSize(22, 22);
    return copy;
}

// 85 percent of the widget's own point size; a 9-point font becomes 7.65 points.
QFont smallFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

} // namespace

// A top-level window that shows only a title, the system menu and the minimize and close buttons,
// so the flags give it no maximize button. It starts at 1049 by 855 in the top-left corner.
TTaggerLayout::TTaggerLayout(QWidget* owner, const QString& objectName, const QString& caption,
                             int conceptMaxLength)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(objectName);
    setWindowTitle(caption);
    resize(1049, 855);
    move(0, 0);

    // With no margins or spacing in the root, the status bar reaches the window's edges; the body
    // layout sets its own margins.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 4);
    body->setSpacing(8);
    // The two left panels have fixed widths (313 and 260), and only the batch list has a stretch
    // factor, so any extra width goes to the table.
    body->addWidget(buildEditors());
    body->addWidget(buildMiddle(conceptMaxLength));
    body->addWidget(buildBatchList(), 1);
    root->addLayout(body, 1);

    dxStatusBar1 = named(new platform::StatusBar(this), "dxStatusBar1");
    // Three panels, widths 464, 119 and 200: the status text, the busy panel and an empty one.
    dxStatusBar1->addPanel(QStringLiteral("Ready..."), Qt::AlignLeft, 464);
    // addPanel returns the panel's label, which then gets a layout of its own to hold the progress
    // bar. The bar stays hidden until other code shows it.
    QLabel* busyPanel = dxStatusBar1->addPanel(QString(), Qt::AlignLeft, 119);
    auto* busyLayout = new QHBoxLayout(busyPanel);
    busyLayout->setContentsMargins(2, 2, 2, 2);
    ProgressBar1 = named(new platform::ProgressBar(busyPanel), "ProgressBar1");
    ProgressBar1->setVisible(false);
    busyLayout->addWidget(ProgressBar1);
    dxStatusBar1->addPanel(QString(), Qt::AlignLeft, 200);
    root->addWidget(dxStatusBar1);
}

// The left column: each editor sits under a caption row with its copy button, and each has a
// counter row beneath it.
QWidget* TTaggerLayout::buildEditors() {
    auto* panel = new QWidget(this);
    panel->setFixedWidth(313);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    // captionRow pushes the copy button to the right edge; counterRow pushes caption and counter
    // together to the right.
    const auto captionRow = [&](QLabel* caption, QToolButton* copy) {
        auto* row = new QHBoxLayout;
        row->addWidget(caption);
        row->addStretch(1);
        row->addWidget(copy);
        column->addLayout(row);
    };
    const auto counterRow = [&](QLabel* caption, QLabel* counter) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(caption);
        row->addWidget(counter);
        column->addLayout(row);
    };

    cxLabel5 = label("cxLabel5", QStringLiteral("Title"), panel);
    btnTitleCopy = copyButton("btnTitleCopy", panel);
    captionRow(cxLabel5, btnTitleCopy);
    edtTitle = named(new QLineEdit(panel), "edtTitle");
    column->addWidget(edtTitle);
    Label6 = label("Label6", QStringLiteral("Characters left:"), panel);
    // The counters start at the fallback values of TitleLimit and DescriptionLimit, the count an
    // empty field would show.
    Label7 = label("Label7", QString::number(common::settings::TitleLimit.fallback), panel);
    counterRow(Label6, Label7);

    cxLabel6 = label("cxLabel6", QStringLiteral("Description"), panel);
    btnDescriptionCopy = copyButton("btnDescriptionCopy", panel);
    captionRow(cxLabel6, btnDescriptionCopy);
    memDescription = named(new platform::Memo(panel), "memDescription");
    memDescription->setFixedHeight(97);
    column->addWidget(memDescription);
    Label11 = label("Label11", QStringLiteral("Characters left:"), panel);
    Label12 = label("Label12", QString::number(common::settings::DescriptionLimit.fallback), panel);
    counterRow(Label11, Label12);

    cxLabel7 = label("cxLabel7", QStringLiteral("Keywords"), panel);
    btnKeywordsCopy = copyButton("btnKeywordsCopy", panel);
    captionRow(cxLabel7, btnKeywordsCopy);
    // Click focus keeps the keywords editor out of the Tab sequence. It alone has a stretch factor
    // in this column, so it takes any spare height between 120 and 265 pixels.
    memKeywords = named(new platform::RichEdit(panel), "memKeywords");
    memKeywords->setFocusPolicy(Qt::ClickFocus);
    memKeywords->setMinimumHeight(120);
    memKeywords->setMaximumHeight(265);
    column->addWidget(memKeywords, 1);
    cxLabel8 = label("cxLabel8", QStringLiteral("Number:"), panel);
    Label9 = label("Label9", QStringLiteral("0"), panel);
    counterRow(cxLabel8, Label9);

    auto* checkRow = new QHBoxLayout;
    cxLabel10 = label("cxLabel10", QStringLiteral("Add and check:"), panel);
    cxCheckEdit = named(new QLineEdit(panel), "cxCheckEdit");
    checkRow->addWidget(cxLabel10);
    checkRow->addWidget(cxCheckEdit, 1);
    column->addLayout(checkRow);

    cxGroupBox1 = named(new QGroupBox(QStringLiteral("Categories"), panel), "cxGroupBox1");
    auto* categories = new QGridLayout(cxGroupBox1);
    cxLabel1 = label("cxLabel1", QStringLiteral("Adobe:"), cxGroupBox1);
    AdobeCategory = named(new QComboBox(cxGroupBox1), "AdobeCategory");
    // The Shutterstock list fills two combos, so two categories can be picked independently.
    AdobeCategory->addItems(tagger::adobeStockCategories());
    cxLabel2 = label("cxLabel2", QStringLiteral("Shutterstock:"), cxGroupBox1);
    ShutterCategory1 = named(new QComboBox(cxGroupBox1), "ShutterCategory1");
    ShutterCategory1->addItems(tagger::shutterstockCategories());
    ShutterCategory2 = named(new QComboBox(cxGroupBox1), "ShutterCategory2");
    ShutterCategory2->addItems(tagger::shutterstockCategories());
    for (QComboBox* combo : {AdobeCategory, ShutterCategory1, ShutterCategory2}) {
        // Index -1 leaves all three combos blank until a category is chosen or set.
        combo->setCurrentIndex(-1);
        combo->setMaxVisibleItems(26);
    }
    categories->addWidget(cxLabel1, 0, 0);
    categories->addWidget(AdobeCategory, 0, 1);
    categories->addWidget(cxLabel2, 1, 0);
    categories->addWidget(ShutterCategory1, 1, 1);
    categories->addWidget(ShutterCategory2, 2, 1);
    categories->setColumnStretch(1, 1);
    column->addWidget(cxGroupBox1);

    auto* commands = new QGridLayout;
    AddBtn = button("AddBtn", QStringLiteral("Add to Batch Summary"), panel);
    ClearInputBtn = button("ClearInputBtn", QStringLiteral("Clear input fields"), panel);
    ClearInputBtn->setFocusPolicy(Qt::ClickFocus);
    btnUpdateGirdRow = button("btnUpdateGirdRow", QStringLiteral("Update Batch File"), panel);
    btnOpenGettyEditor = button("btnOpenGettyEditor", QStringLiteral("Getty Corrections"), panel);
    // Getty Corrections starts disabled; other code must enable it.
    btnOpenGettyEditor->setEnabled(false);
    btnHelp = button("btnHelp", QStringLiteral("Help"), panel);
    ExitBtn = button("ExitBtn", QStringLiteral("Exit"), panel);
    ExitBtn->setFocusPolicy(Qt::ClickFocus);
    // Six commands in a three-row, two-column grid.
    commands->addWidget(AddBtn, 0, 0);
    commands->addWidget(ClearInputBtn, 0, 1);
    commands->addWidget(btnUpdateGirdRow, 1, 0);
    commands->addWidget(btnOpenGettyEditor, 1, 1);
    commands->addWidget(btnHelp, 2, 0);
    commands->addWidget(ExitBtn, 2, 1);
    column->addLayout(commands);
    return panel;
}

QWidget* TTaggerLayout::buildMiddle(int conceptMaxLength) {
    auto* panel = new QWidget(this);
    panel->setFixedWidth(260);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // The image box is 249 by 180 with a silver background, which autoFillBackground paints where
    // no picture covers it.
    cxImage1 = named(new platform::ImageBox(panel), "cxImage1");
    cxImage1->setFixedSize(249, 180);
    cxImage1->setAutoFillBackground(true);
    QPalette silver = cxImage1->palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    cxImage1->setPalette(silver);
    column->addWidget(cxImage1, 0, Qt::AlignHCenter);
    // A long name keeps its start and its extension, the middle giving way; the whole name is
    // in the tooltip.
    lblFileName =
        named(new platform::ElidedLabel(QString(), panel, Qt::ElideMiddle), "lblFileName");
    lblFileName->setAlignment(Qt::AlignHCenter);
    lblFileName->setFont(smallFont(lblFileName));
    column->addWidget(lblFileName);

    auto* imageCommands = new QHBoxLayout;
    cxButton4 = button("cxButton4", QStringLiteral("Open Image"), panel);
    cxButton5 = button("cxButton5", QStringLiteral("AI Tagging"), panel);
    imageCommands->addWidget(cxButton4);
    imageCommands->addWidget(cxButton5);
    column->addLayout(imageCommands);

    cxGroupBox2 = named(new QGroupBox(QStringLiteral("Prompt settings"), panel), "cxGroupBox2");
    m_settingsGrid = new QGridLayout(cxGroupBox2);
    QGridLayout* grid = m_settingsGrid;
    int row = 0;

    cxLabel15 = label("cxLabel15", QStringLiteral("Stock agency"), cxGroupBox2);
    AgencyCombo = named(new platform::EditListCombo(cxGroupBox2), "AgencyCombo");
    AgencyCombo->addItems({QStringLiteral("Standard"), QStringLiteral("Getty Images")});
    // The selection is made by index, so the item order above must agree with StandardAgency.
    AgencyCombo->setItemIndex(StandardAgency);
    grid->addWidget(cxLabel15, row, 0);
    // row++ places the widget in the current row, then moves on; the combo spans columns 1 to 3.
    grid->addWidget(AgencyCombo, row++, 1, 1, 3);

    // The caption gets no text here, and columns 1 to 3 of this row stay empty for the widget
    // placeChooser adds.
    cxLabel18 = label("cxLabel18", QString(), cxGroupBox2);
    grid->addWidget(cxLabel18, row, 0);
    m_modelRow = row++;

    AgenticCombo = named(new QCheckBox(QStringLiteral("Deep Vision"), cxGroupBox2), "AgenticCombo");
    AgenticCombo->setChecked(true);
    grid->addWidget(AgenticCombo, row++, 0, 1, 4);
    PeopleCheck = named(new QCheckBox(QStringLiteral("Include number of people"), cxGroupBox2),
                        "PeopleCheck");
    PeopleCheck->setChecked(true);
    grid->addWidget(PeopleCheck, row++, 0, 1, 4);
    CategoryCheck =
        named(new QCheckBox(QStringLiteral("Detect categories"), cxGroupBox2), "CategoryCheck");
    CategoryCheck->setChecked(true);
    grid->addWidget(CategoryCheck, row++, 0, 1, 4);

    cxLabel3 = label("cxLabel3", QStringLiteral("Keywords range"), cxGroupBox2);
    KeysFrom = named(new QSpinBox(cxGroupBox2), "KeysFrom");
    // The two ranges overlap but are not tied to each other here, so nothing in this code keeps
    // the start below the end. The defaults 39 and 42 match PromptInput's defaults.
    KeysFrom->setRange(8, 40);
    KeysFrom->setValue(39);
    cxLabel4 = label("cxLabel4", QStringLiteral("->"), cxGroupBox2);
    KeysTo = named(new QSpinBox(cxGroupBox2), "KeysTo");
    KeysTo->setRange(10, 50);
    KeysTo->setValue(42);
    for (QSpinBox* spin : {KeysFrom, KeysTo})
        spin->setKeyboardTracking(false); // a typed number counts once it is complete
    grid->addWidget(cxLabel3, row, 0);
    grid->addWidget(KeysFrom, row, 1);
    grid->addWidget(cxLabel4, row, 2);
    grid->addWidget(KeysTo, row++, 3);

    cxLabel9 = label("cxLabel9", QStringLiteral("Resize (px)"), cxGroupBox2);
    dsampleCombo = named(new QComboBox(cxGroupBox2), "dsampleCombo");
    dsampleCombo->addItems(
        {QStringLiteral("1024"), QStringLiteral("1536"), QStringLiteral("3072")});
    // The sizes are text items; index 0 selects 1024.
    dsampleCombo->setCurrentIndex(0);
    grid->addWidget(cxLabel9, row, 0);
    grid->addWidget(dsampleCombo, row++, 1, 1, 3);

    cxLabel11 = label("cxLabel11", QStringLiteral("Concept note"), cxGroupBox2);
    edtConcept = named(new platform::Memo(cxGroupBox2), "edtConcept");
    // The constructor's conceptMaxLength caps the note; the scroll bar is always shown.
    edtConcept->setMaxLength(conceptMaxLength);
    edtConcept->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtConcept->setFixedHeight(60);
    grid->addWidget(cxLabel11, row++, 0, 1, 4);
    grid->addWidget(edtConcept, row++, 0, 1, 4);
    cxLabel12 = label("cxLabel12", QStringLiteral("Include keywords"), cxGroupBox2);
    edtAddKeywords = named(new QLineEdit(cxGroupBox2), "edtAddKeywords");
    grid->addWidget(cxLabel12, row++, 0, 1, 4);
    grid->addWidget(edtAddKeywords, row++, 0, 1, 4);
    cxLabel13 = label("cxLabel13", QStringLiteral("Exclude keywords"), cxGroupBox2);
    edtExcludeKeywords = named(new QLineEdit(cxGroupBox2), "edtExcludeKeywords");
    grid->addWidget(cxLabel13, row++, 0, 1, 4);
    grid->addWidget(edtExcludeKeywords, row++, 0, 1, 4);

    cxButton3 = button("cxButton3", QStringLiteral("Defaults"), cxGroupBox2);
    cxLabel17 = label("cxLabel17", QStringLiteral("AI Counter:"), cxGroupBox2);
    lblAICount = label("lblAICount", QStringLiteral("0"), cxGroupBox2);
    auto* counterRow = new QHBoxLayout;
    counterRow->addWidget(cxButton3);
    counterRow->addStretch(1);
    counterRow->addWidget(cxLabel17);
    counterRow->addWidget(lblAICount);
    // Defaults sits at the left and the AI counter at the right, across all four columns.
    grid->addLayout(counterRow, row++, 0, 1, 4);
    // Columns 1 and 3 stretch so the two spin boxes share the width, while the labels in column 0
    // and the arrow in column 2 keep their natural size.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    column->addWidget(cxGroupBox2);
    column->addStretch(1);
    return panel;
}

// Puts chooser in the row buildMiddle kept free, spanning columns 1 to 3, and makes Tab move from
// the agency combo to it.
void TTaggerLayout::placeChooser(QWidget* chooser) {
    m_settingsGrid->addWidget(chooser, m_modelRow, 1, 1, 3);
    setTabOrder(AgencyCombo, chooser);
}

QWidget* TTaggerLayout::buildBatchList() {
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    cxGrid1 = named(new QWidget(panel), "cxGrid1");
    auto* gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    cxTableView1 = named(new platform::TableView(cxGrid1), "cxTableView1");
    // The rows' model also decides which cells the user may edit: the categories.
    batchList = new tagger::BatchList(cxTableView1);
    // The view shows the rows of batchList, which it owns as parent, and the columns below are
    // added in their display order.
    cxTableView1->showRows(batchList);
    using Kind = platform::TableColumn::Kind;
    // The image column is drawn as a picture and never shrinks below 64 pixels; the keywords
    // column uses the memo kind.
    colImage = cxTableView1->addColumn(QStringLiteral("colImage"), QStringLiteral("Image"), 64,
                                       Kind::Image);
    colImage->setMinWidth(64);
    colTitle = cxTableView1->addColumn(QStringLiteral("colTitle"), QStringLiteral("Title"), 200);
    colDescription = cxTableView1->addColumn(QStringLiteral("colDescription"),
                                             QStringLiteral("Description"), 250);
    colKeywords = cxTableView1->addColumn(QStringLiteral("colKeywords"), QStringLiteral("Keywords"),
                                          300, Kind::Memo);
    colAdobeCat = cxTableView1->addColumn(QStringLiteral("colAdobeCat"),
                                          QStringLiteral("Adobe Category"), 120);
    colShutter1 = cxTableView1->addColumn(QStringLiteral("colShutter1"),
                                          QStringLiteral("Shutter Category 1"), 130);
    colShutter2 = cxTableView1->addColumn(QStringLiteral("colShutter2"),
                                          QStringLiteral("Shutter Category 2"), 130);
    // The file-name column has no caption and is hidden, but it stays part of the table.
    colFileName = cxTableView1->addColumn(QStringLiteral("colFileName"), QString(), 400);
    colFileName->setVisible(false);
    // Rows default to 80 pixels, room for the image thumbnails, and the row header is fixed at 20.
    cxTableView1->verticalHeader()->setDefaultSectionSize(80);
    cxTableView1->verticalHeader()->setFixedWidth(20);
    gridLayout->addWidget(cxTableView1);
    column->addWidget(cxGrid1, 1);

    cxLabel16 = label(
        "cxLabel16",
        QStringLiteral("Enter on row to review and edit  |  Double-click to tag it separately"),
        panel);
    cxLabel16->setAlignment(Qt::AlignRight);
    cxLabel16->setFont(smallFont(cxLabel16));
    // A grey palette makes the hint below the table read as secondary text.
    QPalette grey = cxLabel16->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    cxLabel16->setPalette(grey);
    column->addWidget(cxLabel16);

    auto* commands = new QHBoxLayout;
    btnClearList = button("btnClearList", QStringLiteral("Clear List"), panel);
    btnLoadImages = button("btnLoadImages", QStringLiteral("Open Images"), panel);
    btnBatchTagging = button("btnBatchTagging", QStringLiteral("Batch Tagging"), panel);
    btnCreateCSV = button("btnCreateCSV", QStringLiteral("Create CSV files"), panel);
    commands->addWidget(btnClearList);
    commands->addWidget(btnLoadImages);
    commands->addWidget(btnBatchTagging);
    // The stretch keeps the first three commands on the left and moves Create CSV files to the
    // right end.
    commands->addStretch(1);
    commands->addWidget(btnCreateCSV);
    column->addLayout(commands);
    return panel;
}
