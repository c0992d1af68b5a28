/*
 * Runs a dialog that moves every record of one group into another group, or deletes them all. Each
 * time the dialog is shown, the To list is filled from the group query and copied into the From
 * list, both texts are cleared and both action buttons are disabled. Typing or choosing an exact
 * From name enables the buttons. Delete and Move borrow DM->FDQuery1 for their statement, then
 * always reopen a listing on it before re-raising the first error. Only after success are both
 * lists refilled. On close, the latest group list is handed to Form1->GroupCombo.
 */
#include "keyword_db/GroupUnit.h"
#include "common/TextMarks.h"

#include "keyword_db/DMUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/core/Dialogs.h"
#include "platform/core/HandlerGuard.h"
#include "platform/dataset/Dataset.h"
#include "platform/widgets/EditListCombo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

TGroupFrm* GroupFrm = nullptr;

namespace {
// Copies the item texts in list order, so one query run can feed several combos.
QStringList itemsOf(const QComboBox* combo) {
    QStringList items;
    items.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Replaces a combo's items and keeps the text the user sees; no change is reported, as the
// text did not change.
void setItemsKeepingText(QComboBox* combo, const QStringList& items) {
    const QString text = combo->currentText();
    // Blocking signals keeps the edit-text handlers from re-evaluating the buttons while the list
    // is briefly empty; the block lifts when the function returns.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    // addItems on an empty combo can leave the first item selected, which would replace the text,
    // so the index is reset before the saved text is put back.
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

// No item chosen: the text goes with the choice.
void selectNoItem(QComboBox* combo) {
    // Signals are not blocked here, so editTextChanged fires and the button handlers see the empty
    // text.
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

// A combo of group names, which can be long: its list opens wide enough to show each name
// whole, and a chosen name shows from its start, with the whole name in the tooltip.
class GroupNameCombo : public QComboBox {
public:
    explicit GroupNameCombo(QWidget* parent) : QComboBox(parent) {
        // home(false) moves the cursor to the first character without selecting, so a long name is
        // scrolled to its start after it is chosen.
        const auto showStart = [this] { lineEdit()->home(false); };
        connect(this, &QComboBox::textActivated, this, showStart);
        connect(this, &QComboBox::currentIndexChanged, this, showStart);
        connect(this, &QComboBox::editTextChanged, this,
                [this](const QString& text) { setToolTip(text); });
    }

    // Sets the popup's minimum width to the widest item plus frame, capped at the screen width.
    // For example, a widest text of 300, a frame of 1, a scroll bar of 15 and an average char of 6
    // give 300 + 2 + 15 + 24 = 341.
    void showPopup() override {
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, view()->fontMetrics().horizontalAdvance(itemText(i)));
        const int frame = 2 * view()->frameWidth() +
                          view()->verticalScrollBar()->sizeHint().width() +
                          4 * view()->fontMetrics().averageCharWidth();
        // Without a screen the rectangle is invalid, and the cap becomes the wanted width itself,
        // so std::min changes nothing.
        const QRect screenArea = screen() ? screen()->availableGeometry() : QRect();
        const int most = screenArea.isValid() ? screenArea.width() : widest + frame;
        view()->setMinimumWidth(std::min(widest + frame, most));
        QComboBox::showPopup();
    }
};

// Editable so a new destination name can be typed; NoInsert keeps typed text out of the list,
// which only the group query fills.
QComboBox* groupCombo(const char* name, QWidget* parent) {
    auto* combo = new GroupNameCombo(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    platform::keepTypedLetterCase(combo);
    return combo;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel* label(const QString& text, const char* name, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    // Plain text, so label strings are never read as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
}
} // namespace

// The From and To columns stretch equally and share the width, while the arrow column keeps its
// natural size. Delete sits left and Move right, with Help and Close on their own bottom row.
TGroupFrm::TGroupFrm(QWidget* owner)
    : platform::DialogForm(owner, QStringLiteral("Group Administration"), QSize(371, 232)) {
    setObjectName(QStringLiteral("GroupFrm"));

    auto* root = new QVBoxLayout(this);
    cxLabel1 =
        label(QStringLiteral("Move all records from one group to another existing or new group."),
              "cxLabel1", this);
    cxLabel1->setWordWrap(true);
    root->addWidget(cxLabel1);

    auto* grid = new QGridLayout;
    cxLabel2 = label(QStringLiteral("From group"), "cxLabel2", this);
    FromGroupCombo = groupCombo("FromGroupCombo", this);
    cxLabel4 = label(QStringLiteral("->"), "cxLabel4", this);
    cxLabel3 = label(QStringLiteral("To group"), "cxLabel3", this);
    ToGroupCombo = groupCombo("ToGroupCombo", this);
    grid->addWidget(cxLabel2, 0, 0);
    grid->addWidget(cxLabel3, 0, 2);
    grid->addWidget(FromGroupCombo, 1, 0);
    grid->addWidget(cxLabel4, 1, 1);
    grid->addWidget(ToGroupCombo, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    root->addLayout(grid);

    deleteBtn = button(QStringLiteral("Delete all records"), "deleteBtn", this);
    MoveBtn = button(QStringLiteral("Move all records"), "MoveBtn", this);
    auto* commands = new QHBoxLayout;
    commands->addWidget(deleteBtn);
    commands->addStretch(1);
    commands->addWidget(MoveBtn);
    root->addLayout(commands);
    root->addStretch(1);

    btnHelp = button(QStringLiteral("Help"), "btnHelp", this);
    CloseBtn = button(QStringLiteral("Close"), "CloseBtn", this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnHelp);
    bottom->addStretch(1);
    bottom->addWidget(CloseBtn);
    root->addLayout(bottom);

    // editTextChanged fires both on typing and on choosing from the list, so both paths drive the
    // button state.
    platform::connectHandler(FromGroupCombo, &QComboBox::editTextChanged, this,
                             &TGroupFrm::FromGroupComboPropertiesChange);
    platform::connectHandler(ToGroupCombo, &QComboBox::editTextChanged, this,
                             &TGroupFrm::ToGroupComboPropertiesChange);
    platform::connectHandler(deleteBtn, &QPushButton::clicked, this, &TGroupFrm::deleteBtnClick);
    platform::connectHandler(MoveBtn, &QPushButton::clicked, this, &TGroupFrm::MoveBtnClick);
    platform::connectHandler(btnHelp, &QPushButton::clicked, this, &TGroupFrm::btnHelpClick);
    platform::connectHandler(CloseBtn, &QPushButton::clicked, this, &TGroupFrm::CloseBtnClick);
}

// MatchFixedString alone ignores letter case; adding MatchCaseSensitive means "sales" does not
// select an item "Sales".
int TGroupFrm::itemIndex(const QComboBox* combo) {
    return combo->findText(combo->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

void TGroupFrm::FillGroupCombo(QComboBox* combo) {
    // Emptying first means that a throwing query leaves the combo with no items rather than a
    // stale list.
    setItemsKeepingText(combo, {});
    platform::Query* groups = DM->FDQueryGroups;
    groups->Refresh(); // opens the list when a restore left it closed
    QStringList names;
    names.reserve(groups->RecordCount());
    for (groups->First(); !groups->Eof(); groups->Next())
        names << groups->FieldByName(QStringLiteral("TagGroup")).asString();
    setItemsKeepingText(combo, names);
}

void TGroupFrm::copyToFromGroupCombo() {
    // The From list is a copy of the To list, so both offer the same groups from a single query
    // run.
    setItemsKeepingText(FromGroupCombo, itemsOf(ToGroupCombo));
}

void TGroupFrm::showEvent(QShowEvent* event) {
    platform::DialogForm::showEvent(event);
    // Runs on every show, so each opening starts from a fresh list and cleared texts.
    FormShow();
}

void TGroupFrm::FormShow() {
    FromGroupCombo->clearEditText();
    ToGroupCombo->clearEditText();
    deleteBtn->setEnabled(false);
    MoveBtn->setEnabled(false);
    // Without a readable group list (no database open, or one without the table) the window
    // offers nothing to move or delete rather than an error at every opening.
    try {
        FillGroupCombo(ToGroupCombo);
    } catch (const std::exception&) {
        setItemsKeepingText(ToGroupCombo, {});
    }
    // Copied even after a failed fill, so the From list is then empty too.
    copyToFromGroupCombo();
}

// Both actions need an existing source group; the destination may be a new name, so only the From
// text matters here.
void TGroupFrm::FromGroupComboPropertiesChange() {
    const bool chosen = itemIndex(FromGroupCombo) != -1;
    deleteBtn->setEnabled(chosen);
    MoveBtn->setEnabled(chosen);
}

void TGroupFrm::ToGroupComboPropertiesChange() {
    // Only Delete is re-evaluated here, and only from the From text; Move keeps its state.
    deleteBtn->setEnabled(itemIndex(FromGroupCombo) != -1);
}

void TGroupFrm::deleteBtnClick() {
    if (!platform::askYesNo(QStringLiteral("All records in selected group will be deleted!\rAre "
                                           "you sure you want to proceed?"),
                            platform::BoxKind::Warning, frameGeometry().center()))
        return;
    platform::Query* records = DM->FDQuery1;
    // Paired with EnableControls below, which every path reaches because both try blocks catch
    // everything.
    records->DisableControls();
    // Keeps the first error: a listing failure is recorded only when the delete itself succeeded.
    std::exception_ptr failure;
    try {
        records->setSQL(QString::fromLatin1(keyword_db::sql::GroupDelete));
        records->ParamByName(QStringLiteral("GroupValue"))
            .setAsString(FromGroupCombo->currentText());
        records->ExecSQL();
    } catch (...) {
        failure = std::current_exception();
    }
    // The listing comes back also after a failed delete, so the grid is never left empty.
    try {
        records->setSQL(QString::fromLatin1(keyword_db::sql::ListingDesign));
        records->Open();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    records->EnableControls();
    if (failure)
        std::rethrow_exception(failure);
    FillGroupCombo(ToGroupCombo);
    copyToFromGroupCombo();
}

void TGroupFrm::MoveBtnClick() {
    const QString source = FromGroupCombo->currentText();
    const QString destination = ToGroupCombo->currentText();
    // The comparison is exact and case-sensitive, so "Sales" to "Sales" is rejected while "Sales"
    // to "sales" goes on. A destination that common::trimControls leaves empty is also rejected.
    if (source == destination || common::trimControls(destination).isEmpty()) {
        platform::showMessage(QStringLiteral("Wrong destination group!"));
        return;
    }
    platform::Query* records = DM->FDQuery1;
    records->DisableControls();
    std::exception_ptr failure;
    try {
        records->setSQL(QString::fromLatin1(keyword_db::sql::GroupSelect));
        records->ParamByName(QStringLiteral("GroupValue")).setAsString(source);
        records->Open();
        records->First();
        // Each record of the source group is edited and posted one at a time; the success message
        // appears only if the whole loop finishes.
        while (!records->Eof()) {
            records->Edit();
            records->FieldByName(QStringLiteral("Group")).setAsString(ToGroupCombo->currentText());
            records->Post();
            records->Next();
        }
        platform::showMessage(QStringLiteral("Groups successfully changed"));
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        records->setSQL(QString::fromLatin1(keyword_db::sql::ListingAfterGroupMove));
        records->Open();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    records->EnableControls();
    // Disabled on success and failure alike; they come back only when the From text changes.
    MoveBtn->setEnabled(false);
    deleteBtn->setEnabled(false);
    if (failure)
        std::rethrow_exception(failure);

    FillGroupCombo(ToGroupCombo);
    copyToFromGroupCombo();
    // The main window's group combo receives the new list and keeps its text until selectNoItem
    // clears it with the others.
    setItemsKeepingText(Form1->GroupCombo, itemsOf(ToGroupCombo));
    for (QComboBox* combo : {FromGroupCombo, ToGroupCombo, Form1->GroupCombo})
        selectNoItem(combo);
}

void TGroupFrm::done(int result) {
    platform::DialogForm::done(result);
    // The base class finishes first, then FormClose runs through platform::runGuarded.
    platform::runGuarded([this] { FormClose(); });
}

void TGroupFrm::FormClose() {
    // Hands the latest group list to the main window's combo, keeping its text.
    setItemsKeepingText(Form1->GroupCombo, itemsOf(ToGroupCombo));
}

void TGroupFrm::btnHelpClick() {
    Form1->ShowHTMLHelp(QStringLiteral("Working_with_groups"));
}

void TGroupFrm::CloseBtnClick() {
    close();
}
