/*
 * Builds the settings window and moves values between its controls and the main window's fields.
 * Each time the window is shown, FormShow copies the current values from Form1 into the spin
 * boxes, combos and colour shapes. Nothing reaches Form1 until a group's Apply button is pressed,
 * and each Apply writes only its own group. The Reset buttons fill the controls with the fallback
 * values of the settings keys, and only the style group's Reset also applies them at once. Both
 * colour Change buttons share one TColorDialog, so its Color carries over from one use to the
 * next.
 */
#include "keyword_db/SettingsUnit.h"

#include "common/SettingsKeys.h"
#include "keyword_db/Unit1.h"
#include "platform/core/Dialogs.h"
#include "platform/core/HandlerGuard.h"
#include "platform/core/Named.h"
#include "platform/core/Shell.h"
#include "platform/dataset/Dataset.h"
#include "platform/grid/DBGrid.h"
#include "platform/widgets/ColorShape.h"
#include "platform/widgets/LinkLabel.h"
#include "platform/widgets/LookAndFeel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Starts null; nothing in this file assigns it.
TSettingsFrm* SettingsFrm = nullptr;

namespace settings = common::settings;

namespace {
// Besides being combo entries, kCalmness is the theme the style reset selects and kRegular is the
// first font style entry.
const QString kCalmness = QStringLiteral("Calmness");
const QString kRegular = QStringLiteral("Regular");

// The theme list once offered "Offfice Colorful", a name no palette has, so choosing it did
// nothing; the name is read as the palette it was meant to be.
QString paletteNameFor(const QString& name) {
    if (name == QLatin1String("Offfice Colorful"))
        return QStringLiteral("Office Colorful");
    return name;
}

using platform::named;

// Each helper gives the widget a parent, so Qt deletes it with the group box and no delete is
// needed.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    return named(new QPushButton(text, parent), name);
}

// The range clamps every value set later: if FormShow finds a Form1 title limit of 250, TitleMax
// shows 200, and Apply would then store 200.
QSpinBox* spin(const char* name, int minimum, int maximum, QWidget* parent) {
    auto* box = named(new QSpinBox(parent), name);
    box->setRange(minimum, maximum);
    return box;
}

// Plain text keeps a caption from being read as rich text when it contains tag-like characters.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// MatchFixedString compares whole strings without regard to case, so "office white" selects
// "Office White". A text that matches no item gives index -1, which leaves the combo with no
// current item.
void selectText(QComboBox* combo, const QString& text) {
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
}
} // namespace

// The dialog opens on the current Color; a cancel returns false and leaves Color as it was.
bool TColorDialog::Execute() {
    const std::optional<QColor> chosen = platform::Dialogs::instance().chooseColor(Color);
    if (!chosen)
        return false;
    // toRgb converts any other colour spec, and forcing alpha 255 keeps a translucent pick from
    // reaching the shapes and the grid.
    Color = chosen->toRgb();
    Color.setAlpha(255);
    return true;
}

// Lays out four group boxes in a two-by-two grid above a Help and Close row, then connects each
// button and the link to its handler.
TSettingsFrm::TSettingsFrm(QWidget* owner)
    : platform::DialogForm(owner, QStringLiteral("Settings"), QSize(594, 517)) {
    setObjectName(QStringLiteral("SettingsFrm"));

    // Maximum text input values.
    auto* limits = new QGroupBox(QStringLiteral("Maximum text input values"), this);
    auto* limitsLayout = new QGridLayout(limits);
    cxLabel1 = named(
        caption(QStringLiteral("Please enter the maximum length of the data entry fields"), limits),
        "cxLabel1");
    cxLabel1->setWordWrap(true);
    TitleMax = spin("TitleMax", 10, 200, limits);
    DescriptionMax = spin("DescriptionMax", 30, 500, limits);
    TagsMax = spin("TagsMax", 20, 200, limits);
    cxButton5 = button(QStringLiteral("Reset to default"), "cxButton5", limits);
    cxButton2 = button(QStringLiteral("Apply"), "cxButton2", limits);
    limitsLayout->addWidget(cxLabel1, 0, 0, 1, 3);
    limitsLayout->addWidget(caption(QStringLiteral("Title"), limits), 1, 0);
    limitsLayout->addWidget(caption(QStringLiteral("Description"), limits), 1, 1);
    limitsLayout->addWidget(caption(QStringLiteral("Tags"), limits), 1, 2);
    limitsLayout->addWidget(TitleMax, 2, 0);
    limitsLayout->addWidget(DescriptionMax, 2, 1);
    limitsLayout->addWidget(TagsMax, 2, 2);
    // The empty stretching row takes the spare height, which keeps Reset and Apply at the bottom
    // of the group; the other groups do the same with rows 4, 4 and 3.
    limitsLayout->setRowStretch(3, 1);
    // Reset spans two columns but is left-aligned, so Apply stands alone under Tags.
    limitsLayout->addWidget(cxButton5, 4, 0, 1, 2, Qt::AlignLeft);
    limitsLayout->addWidget(cxButton2, 4, 2);

    // Style and color settings.
    auto* style = new QGroupBox(QStringLiteral("Style and color settings"), this);
    auto* styleLayout = new QGridLayout(style);
    cxLabel5 = named(caption(QStringLiteral("Data grid focused row color"), style), "cxLabel5");
    Shape1 = named(new platform::ColorShape(style), "Shape1");
    cxButton4 = button(QStringLiteral("Change"), "cxButton4", style);
    StyleCombo = named(new QComboBox(style), "StyleCombo");
    // The list must hold the names paletteNameFor returns, or FormShow finds no item for the
    // current palette.
    StyleCombo->addItems({kCalmness, QStringLiteral("Clearness"), QStringLiteral("Office Colorful"),
                          QStringLiteral("Office White")});
    cxButton6 = button(QStringLiteral("Reset to default"), "cxButton6", style);
    cxButton3 = button(QStringLiteral("Apply"), "cxButton3", style);
    styleLayout->addWidget(cxLabel5, 0, 0, 1, 2);
    styleLayout->addWidget(Shape1, 1, 0);
    styleLayout->addWidget(cxButton4, 1, 1);
    styleLayout->addWidget(caption(QStringLiteral("Choose theme style"), style), 2, 0, 1, 2);
    styleLayout->addWidget(StyleCombo, 3, 0, 1, 2);
    styleLayout->setRowStretch(4, 1);
    styleLayout->addWidget(cxButton6, 5, 0);
    styleLayout->addWidget(cxButton3, 5, 1);

    // Annotation style.
    auto* annotation = new QGroupBox(QStringLiteral("Annotation style"), this);
    auto* annotationLayout = new QGridLayout(annotation);
    // Sizes 6 to 10 fit the quint8 that cxButton7Click stores.
    FontSizeEdit = spin("FontSizeEdit", 6, 10, annotation);
    FontStyleEdit = named(new QComboBox(annotation), "FontStyleEdit");
    // FormShow looks up Form1's AnnotationFontStyle among these texts, and cxButton7Click stores
    // the chosen text, so renaming an entry breaks the match for values already held.
    FontStyleEdit->addItems({kRegular, QStringLiteral("Bold"), QStringLiteral("Italic"),
                             QStringLiteral("Bold and Italic")});
    FontColorShape = named(new platform::ColorShape(annotation), "FontColorShape");
    cxButton8 = button(QStringLiteral("Change"), "cxButton8", annotation);
    cxButton9 = button(QStringLiteral("Reset to default"), "cxButton9", annotation);
    cxButton7 = button(QStringLiteral("Apply"), "cxButton7", annotation);
    annotationLayout->addWidget(caption(QStringLiteral("Font size"), annotation), 0, 0);
    annotationLayout->addWidget(caption(QStringLiteral("Font style"), annotation), 0, 1);
    annotationLayout->addWidget(FontSizeEdit, 1, 0);
    annotationLayout->addWidget(FontStyleEdit, 1, 1);
    annotationLayout->addWidget(caption(QStringLiteral("Font color"), annotation), 2, 0, 1, 2);
    annotationLayout->addWidget(FontColorShape, 3, 0);
    annotationLayout->addWidget(cxButton8, 3, 1);
    annotationLayout->setRowStretch(4, 1);
    annotationLayout->addWidget(cxButton9, 5, 0);
    annotationLayout->addWidget(cxButton7, 5, 1);

    // AI settings.
    auto* ai = new QGroupBox(QStringLiteral("AI Settings"), this);
    auto* aiLayout = new QGridLayout(ai);
    edtAPIKey = named(new QLineEdit(ai), "edtAPIKey");
    cxButton10 = button(QStringLiteral("Apply"), "cxButton10", ai);
    LinkLabel1 = named(new platform::LinkLabel(QStringLiteral("CLICK HERE"), ai), "LinkLabel1");
    btnResetAICount = button(QStringLiteral("Reset AI Counter"), "btnResetAICount", ai);
    aiLayout->addWidget(caption(QStringLiteral("Gemini API Key"), ai), 0, 0, 1, 2);
    aiLayout->addWidget(edtAPIKey, 1, 0);
    aiLayout->addWidget(cxButton10, 1, 1);
    auto* linkRow = new QHBoxLayout;
    QLabel* linkText = caption(QStringLiteral("To create and manage your API keys"), ai);
    linkText->setWordWrap(true);
    linkRow->addWidget(linkText, 1);
    linkRow->addWidget(LinkLabel1, 0, Qt::AlignBottom);
    aiLayout->addLayout(linkRow, 2, 0, 1, 2);
    aiLayout->setRowStretch(3, 1);
    aiLayout->addWidget(btnResetAICount, 4, 0, 1, 2, Qt::AlignLeft);
    // Column 0 takes all extra width, so the key field grows and its Apply button keeps its
    // natural size.
    aiLayout->setColumnStretch(0, 1);

    cxButton11 = button(QStringLiteral("Help"), "cxButton11", this);
    cxButton1 = button(QStringLiteral("Close"), "cxButton1", this);

    auto* root = new QVBoxLayout(this);
    auto* groups = new QGridLayout;
    groups->addWidget(limits, 0, 0);
    groups->addWidget(style, 0, 1);
    groups->addWidget(annotation, 1, 0);
    groups->addWidget(ai, 1, 1);
    // The group grid takes the window's spare height; the bottom row keeps Help at the left and
    // Close at the right.
    root->addLayout(groups, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cxButton11);
    bottom->addStretch(1);
    bottom->addWidget(cxButton1);
    root->addLayout(bottom);

    platform::connectHandler(cxButton5, &QPushButton::clicked, this, &TSettingsFrm::cxButton5Click);
    platform::connectHandler(cxButton2, &QPushButton::clicked, this, &TSettingsFrm::cxButton2Click);
    platform::connectHandler(cxButton4, &QPushButton::clicked, this, &TSettingsFrm::cxButton4Click);
    platform::connectHandler(cxButton3, &QPushButton::clicked, this, &TSettingsFrm::cxButton3Click);
    platform::connectHandler(cxButton6, &QPushButton::clicked, this, &TSettingsFrm::cxButton6Click);
    platform::connectHandler(cxButton8, &QPushButton::clicked, this, &TSettingsFrm::cxButton8Click);
    platform::connectHandler(cxButton9, &QPushButton::clicked, this, &TSettingsFrm::cxButton9Click);
    platform::connectHandler(cxButton7, &QPushButton::clicked, this, &TSettingsFrm::cxButton7Click);
    platform::connectHandler(cxButton10, &QPushButton::clicked, this,
                             &TSettingsFrm::cxButton10Click);
    platform::connectHandler(btnResetAICount, &QPushButton::clicked, this,
                             &TSettingsFrm::btnResetAICountClick);
    platform::connectHandler(cxButton11, &QPushButton::clicked, this,
                             &TSettingsFrm::cxButton11Click);
    platform::connectHandler(cxButton1, &QPushButton::clicked, this, &TSettingsFrm::cxButton1Click);
    platform::connectHandler(LinkLabel1, &platform::LinkLabel::clicked, this,
                             &TSettingsFrm::LinkLabel1Click);
}

QString TSettingsFrm::apiKeyPage() {
    return QStringLiteral("https://aistudio.google.com/app/apikey");
}

QColor TSettingsFrm::defaultSelectionColor() {
    // Built from a stored colour value through the same conversion that FormShow uses for the
    // annotation colour.
    return platform::fromColorValue(14081998);
}

// The base class shows the dialog first; FormShow then reloads every control, so edits left
// unapplied when the window was last closed are dropped at each reopening.
void TSettingsFrm::showEvent(QShowEvent* event) {
    platform::DialogForm::showEvent(event);
    FormShow();
}

void TSettingsFrm::FormShow() {
    TitleMax->setValue(Form1->TitleMax);
    DescriptionMax->setValue(Form1->DescriptionMax);
    TagsMax->setValue(Form1->KeywordsMax);
    // The palette name is corrected before the lookup, so the misspelt name still selects its
    // entry; a palette not in the list leaves no theme selected.
    selectText(StyleCombo, paletteNameFor(platform::skinPaletteName()));
    // The shape shows the grid's live selection colour, not a stored setting.
    Shape1->setColor(Form1->cxGrid1->selectionColor().toRgb());
    FontSizeEdit->setValue(Form1->AnnotationFontSize);
    selectText(FontStyleEdit, Form1->AnnotationFontStyle);
    FontColorShape->setColor(platform::fromColorValue(Form1->AnnotationFontColor));
}

// Resets only the controls; Form1 keeps its limits until Apply (cxButton2Click).
void TSettingsFrm::cxButton5Click() {
    TitleMax->setValue(settings::TitleLimit.fallback);
    DescriptionMax->setValue(settings::DescriptionLimit.fallback);
    TagsMax->setValue(settings::KeywordsLimit.fallback);
}

// Copies the three limits into Form1 and writes them as numbers into the main window's labels.
void TSettingsFrm::cxButton2Click() {
    Form1->TitleMax = TitleMax->value();
    Form1->DescriptionMax = DescriptionMax->value();
    Form1->KeywordsMax = TagsMax->value();
    Form1->Label7->setText(QString::number(Form1->TitleMax));
    Form1->Label12->setText(QString::number(Form1->DescriptionMax));
    Form1->Label9->setText(QString::number(Form1->KeywordsMax));
}

// The shared dialog opens on whatever colour it last held, not on Shape1's colour; a cancel leaves
// Shape1 unchanged.
void TSettingsFrm::cxButton4Click() {
    if (dxColorDialog1.Execute())
        Shape1->setColor(dxColorDialog1.Color);
}

// Applies the theme and the grid colour together, so a colour picked with Change takes effect only
// here.
void TSettingsFrm::cxButton3Click() {
    platform::setSkinPalette(paletteNameFor(StyleCombo->currentText()));
    Form1->cxGrid1->setSelectionColor(Shape1->color());
}

// Shape1 is reset before cxButton3Click runs because that method reads the grid colour back from
// Shape1; selecting kCalmness first likewise makes it apply the default theme.
void TSettingsFrm::cxButton6Click() {
    Shape1->setColor(defaultSelectionColor());
    Form1->cxGrid1->setSelectionColor(defaultSelectionColor());
    selectText(StyleCombo, kCalmness);
    cxButton3Click();
}

// Seeding the dialog with the shape's colour makes it open on the current font colour rather than
// on the last one picked.
void TSettingsFrm::cxButton8Click() {
    dxColorDialog1.Color = FontColorShape->color();
    dxColorDialog1.Color.setAlpha(255);
    if (dxColorDialog1.Execute())
        FontColorShape->setColor(dxColorDialog1.Color);
}

// Fills the annotation controls with the fallbacks; a fallback style text that matches no entry
// leaves no style selected.
void TSettingsFrm::cxButton9Click() {
    FontSizeEdit->setValue(settings::AnnotationFontSize.fallback);
    selectText(FontStyleEdit, QLatin1String(settings::AnnotationFontStyle.fallback));
    FontColorShape->setColor(platform::fromColorValue(settings::AnnotationFontColor.fallback));
}

// The spin range keeps the quint8 cast exact; the colour is stored in the value form that FormShow
// reads back with fromColorValue.
void TSettingsFrm::cxButton7Click() {
    Form1->AnnotationFontSize = quint8(FontSizeEdit->value());
    Form1->AnnotationFontStyle = FontStyleEdit->currentText();
    Form1->AnnotationFontColor = platform::colorValue(FontColorShape->color());
}

// Stores the text as typed; an empty field stores an empty key.
void TSettingsFrm::cxButton10Click() {
    Form1->APIKey = edtAPIKey->text();
}

// Acts at once, without an Apply step.
void TSettingsFrm::btnResetAICountClick() {
    Form1->resetAICounter();
}

void TSettingsFrm::LinkLabel1Click() {
    // A link that cannot be opened fails silently.
    platform::Shell::instance().open(apiKeyPage());
}

// Opens the help topic named Settings through the main window.
void TSettingsFrm::cxButton11Click() {
    Form1->ShowHTMLHelp(QStringLiteral("Settings"));
}

// Values already applied stay in Form1; unapplied control values are replaced at the next show.
void TSettingsFrm::cxButton1Click() {
    close();
}
