/*
 * Builds a fixed-size window that edits two word lists kept as text files in the program folder:
 * the corrections list, one word, arrow and correction per line, and the blacklist, one word per
 * line. Each show the program asks for reloads both files into their grids and refreshes the two
 * count panels on the status bar. Add buttons append rows to the grids only, and Save writes both
 * grids back sorted, then hides the window. The Update buttons instead merge a chosen text file
 * straight into one list file on disk, after copying the old file to its backup, and then reload
 * that grid from the file, so rows added to that grid but not saved are dropped. File failures
 * surface as platform::Error thrown by the read, write and copy helpers.
 */
#include "tagger/DictEditUnit.h"

#include "common/AppPaths.h"
#include "common/MainWindowLink.h"
#include "common/TextMarks.h"
#include "platform/core/Error.h"
#include "platform/core/HandlerGuard.h"
#include "platform/core/Named.h"
#include "platform/files/FileWrite.h"
#include "platform/files/TextFile.h"
#include "platform/widgets/ControlEvents.h"
#include "platform/widgets/StatusBar.h"
#include "tagger/WordListGrid.h"
#include "tagger/WordLists.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

TfrmDictEditor* frmDictEditor = nullptr;

namespace {
// Client size in pixels: the constructor and FormShow pin the window to it, the last button on
// each row may widen up to kClientWidth, and the status bar fills the bottom 20 pixels of
// kClientHeight.
constexpr int kClientWidth = 579;
constexpr int kClientHeight = 746;

// Lower-cases whatever the user enters, so words are stored the way Getty expects them.
class LowerCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place and always reports Acceptable, so no input is ever refused; the
    // cursor position is ignored.
    State validate(QString& input, int& /*pos*/) const override {
        input = input.toLower();
        return Acceptable;
    }
};

using platform::named;

// Builds the path by plain concatenation with common::programFolder(), adding no separator of its
// own.
QString listPath(const char* fileName) {
    return common::programFolder() + QLatin1String(fileName);
}

// Throws platform::Error with the path and the reader's reason when the file cannot be read; on
// success every line of the file is returned.
QStringList readOrRaise(const QString& path) {
    QStringList lines;
    QString reason;
    if (!platform::readTextLines(path, &lines, nullptr, &reason))
        throw platform::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
    return lines;
}

// Lists are written in UTF-8 without a byte-order mark; every reader takes that, and a
// list from an older installation in the Windows code page still reads.
void writeOrRaise(const QString& path, const QStringList& lines) {
    QString reason;
    if (!platform::writeTextLines(path, lines, platform::TextEncoding::Utf8, &reason))
        throw platform::Error(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
}

// The backup replaces an older one only once it is written whole.
void copyOrRaise(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw platform::Error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(from, source.errorString()));
    // The whole source is read into memory before anything is written, and a read error after a
    // successful open is checked on its own; both failures report the source path with the "Cannot
    // open" wording.
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        throw platform::Error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(from, source.errorString()));
    QString reason;
    if (!platform::writeWholeFile(to, bytes, &reason))
        throw platform::Error(QStringLiteral("Cannot create file \"%1\". %2").arg(to, reason));
}

// True for both the main Return key and the keypad Enter key.
bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}
} // namespace

// With Qt::CustomizeWindowHint only the listed hints apply, so a title bar is asked for without
// minimise, maximise or close button hints; Close and Save are how the window is left. The
// controls are built before the size is fixed.
TfrmDictEditor::TfrmDictEditor(QWidget* owner, common::MainWindowLink& mainWindow)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("frmDictEditor"));
    setWindowTitle(QStringLiteral("Getty dictionary editor"));
    buildControls();
    setFixedSize(kClientWidth, kClientHeight);
}

void TfrmDictEditor::buildControls() {
    // Every grid sits in a margin-free frame at the same top (64) and height (522); the caller
    // adds the view to the frame's layout so the view fills the frame.
    const auto gridFrame = [this](const char* name, int left, int width) {
        QWidget* frame = named(new QWidget(this), name);
        frame->setGeometry(left, 64, width, 522);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        return frame;
    };

    cxLabel1 = named(new QLabel(QStringLiteral("List of Getty dictionary corrections:"), this),
                     "cxLabel1");
    cxLabel1->move(8, 31);
    cxGrid1 = gridFrame("cxGrid1", 8, 353);
    // Two columns, Word and Correction, addressed as colOld and colGetty; their widths 162 and 173
    // sit inside the 353-pixel frame.
    tvDict = named(new tagger::WordListView({QStringLiteral("Word"), QStringLiteral("Correction")},
                                            {162, 173}, false, cxGrid1),
                   "tvDict");
    cxGrid1->layout()->addWidget(tvDict);

    cxLabel2 = named(new QLabel(QStringLiteral("List of blacklisted words:"), this), "cxLabel2");
    cxLabel2->move(386, 31);
    cxGrid2 = gridFrame("cxGrid2", 386, 185);
    tvBlackList =
        named(new tagger::WordListView({QStringLiteral("Blacklisted words")}, {168}, true, cxGrid2),
              "tvBlackList");
    cxGrid2->layout()->addWidget(tvBlackList);

    // The caption goes at y 592 and the edit at y 616, and the label is handed back through the
    // reference argument. Each edit owns its LowerCaseValidator, so whatever is typed or pasted is
    // lower case before any search or add reads it.
    const auto field = [this](const char* labelName, const QString& caption, const char* name,
                              int left, int width, QLabel*& label) {
        label = named(new QLabel(caption, this), labelName);
        label->move(left, 592);
        QLineEdit* edit = named(new QLineEdit(this), name);
        edit->setGeometry(left, 616, width, 23);
        edit->setValidator(new LowerCaseValidator(edit));
        return edit;
    };
    edtWord = field("cxLabel4", QStringLiteral("Word"), "edtWord", 8, 161, cxLabel4);
    edtWordCorrect =
        field("cxLabel5", QStringLiteral("Correction"), "edtWordCorrect", 200, 161, cxLabel5);
    edtBlacklisted = field("cxLabel6", QStringLiteral("New blacklisted word"), "edtBlacklisted",
                           384, 187, cxLabel6);
    // What Enter does differs per field: see the three KeyPress handlers.
    platform::onKeyPress(edtWord, this, &TfrmDictEditor::edtWordKeyPress);
    platform::onKeyPress(edtWordCorrect, this, &TfrmDictEditor::edtWordCorrectKeyPress);
    platform::onKeyPress(edtBlacklisted, this, &TfrmDictEditor::edtBlacklistedKeyPress);

    // Auto-default is off so a focused button does not become the window's default button; instead
    // every button is watched by this window, and eventFilter clicks the focused button on Enter.
    // Clicks reach the member handler through platform::connectHandler.
    const auto button = [this](const char* name, const QString& caption, QRect geometry,
                               void (TfrmDictEditor::*handler)()) {
        QPushButton* b = named(new QPushButton(caption, this), name);
        b->setGeometry(geometry);
        b->setAutoDefault(false);
        b->installEventFilter(this);
        platform::connectHandler(b, &QPushButton::clicked, this, handler);
        return b;
    };
    btnUpdateSuggest = button("btnUpdateSuggest", QStringLiteral("Update dictionary"),
                              {8, 649, 125, 25}, &TfrmDictEditor::btnUpdateSuggestClick);
    btnAdd =
        button("btnAdd", QStringLiteral("Add"), {294, 649, 67, 25}, &TfrmDictEditor::btnAddClick);
    btnUpdateBlacklist = button("btnUpdateBlacklist", QStringLiteral("Update blacklist"),
                                {384, 649, 105, 25}, &TfrmDictEditor::btnUpdateBlacklistClick);
    btnAddBlacklisted = button("btnAddBlacklisted", QStringLiteral("Add"), {504, 649, 67, 25},
                               &TfrmDictEditor::btnAddBlacklistedClick);
    btnHelp =
        button("btnHelp", QStringLiteral("Help"), {8, 689, 75, 25}, &TfrmDictEditor::btnHelpClick);
    btnClose = button("btnClose", QStringLiteral("Close"), {352, 689, 89, 25},
                      &TfrmDictEditor::btnCloseClick);
    btnSave = button("btnSave", QStringLiteral("Save"), {464, 689, 105, 25},
                     &TfrmDictEditor::btnSaveClick);

    // A caption wider than its designed button (a wider font than the designed one) widens
    // the button up to the next control on its row.
    const std::pair<QPushButton*, int> rows[] = {{btnUpdateSuggest, btnAdd->x()},
                                                 {btnAdd, btnUpdateBlacklist->x()},
                                                 {btnUpdateBlacklist, btnAddBlacklisted->x()},
                                                 {btnAddBlacklisted, kClientWidth},
                                                 {btnHelp, btnClose->x()},
                                                 {btnClose, btnSave->x()},
                                                 {btnSave, kClientWidth}};
    // Only a button whose size hint is wider than its design width grows: the new width is the
    // hint, capped at the room that ends 8 pixels before the next control's left edge, but never
    // below the current width. Example: btnAdd at x 294, width 67, next control at 384, so room is
    // 82; a hint of 90 gives min(90, max(82, 67)) = 82, and a hint of 75 gives 75.
    for (const auto& [b, next] : rows) {
        const int room = next - 8 - b->x();
        if (b->sizeHint().width() > b->width())
            b->resize(std::min(b->sizeHint().width(), std::max(room, b->width())), b->height());
    }

    // The grids, Close and Save take the focus only when clicked.
    for (QWidget* w : {static_cast<QWidget*>(tvDict), static_cast<QWidget*>(tvBlackList),
                       static_cast<QWidget*>(btnClose), static_cast<QWidget*>(btnSave)})
        w->setFocusPolicy(Qt::ClickFocus);
    // Tab walks the entry fields, the Add buttons and the Update and Help buttons in this order;
    // the grids, Close and Save are left out since they take focus only by click.
    QWidget* order[] = {
        edtWord,          edtWordCorrect,     btnAdd, edtBlacklisted, btnAddBlacklisted,
        btnUpdateSuggest, btnUpdateBlacklist, btnHelp};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // Panels are added in the order of the StatusPanel enum, so ShowListCounts can address the two
    // count panels by enum value; reordering these calls would point it at the wrong panels.
    dxStatusBar1 = named(new platform::StatusBar(this), "dxStatusBar1");
    dxStatusBar1->addPanel(QStringLiteral("Delete record (Ctrl+Del)"), Qt::AlignLeft, 200);
    dxStatusBar1->addPanel(QStringLiteral("Dictionary items:"), Qt::AlignHCenter, 100);
    dxStatusBar1->addPanel(QStringLiteral("0"), Qt::AlignLeft, 80);
    dxStatusBar1->addPanel(QStringLiteral("Blacklist items:"), Qt::AlignHCenter, 90);
    dxStatusBar1->addPanel(QStringLiteral("0"), Qt::AlignLeft, 80);
    dxStatusBar1->setGeometry(0, kClientHeight - 20, kClientWidth, 20);

    // The merge dialog opens an existing file; mergeInto uses only the first chosen path.
    OpenFileDialog1.mode = platform::FileDialogRequest::Mode::Open;
}

void TfrmDictEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show the window system sends on its own, such as a restore, does not reload the lists.
    // FormShow runs inside platform::runGuarded because reading a list can throw platform::Error.
    if (!event->spontaneous())
        platform::runGuarded([this] { FormShow(); });
}

void TfrmDictEditor::FormShow() {
    // Qt's logical pixels already follow the screen's scale; pinning makes it unresizable.
    setFixedSize(kClientWidth, kClientHeight);
    // Centres the window on the owner's frame; with no parent the window keeps its position.
    if (const QWidget* owner = parentWidget())
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    // Every show reloads both grids from disk, so rows added but not saved during an earlier
    // showing are gone.
    LoadDictionary();
    LoadBlacklist();
    ShowListCounts();
}

// Counts are the models' row counts, which include rows with a blank word that the Save methods
// drop.
void TfrmDictEditor::ShowListCounts() {
    dxStatusBar1->setPanelText(DictionaryCountPanel, QString::number(tvDict->rows()->rowCount()));
    dxStatusBar1->setPanelText(BlacklistCountPanel,
                               QString::number(tvBlackList->rows()->rowCount()));
}

void TfrmDictEditor::LoadDictionary() {
    // The rows go first, so a list that cannot be read leaves the grid empty, not stale.
    tvDict->setUpdatesEnabled(false);
    const auto redraw = qScopeGuard([this] { tvDict->setUpdatesEnabled(true); });
    tvDict->rows()->setRows({});
    const QString path = listPath(common::GettyCorrectionsFileName);
    // A missing list file is not an error: the grid simply stays empty.
    if (!QFileInfo(path).isFile())
        return;
    QList<QStringList> rows;
    const QLatin1String arrow(tagger::kArrow);
    // Only lines holding the arrow become rows; a line splits at its first arrow, the part before
    // it becoming the word and everything after it the correction, both passed through
    // trimControls. A line with the arrow at index 6 gives its first six characters as the word.
    for (const QString& line : readOrRaise(path)) {
        const qsizetype at = line.indexOf(arrow);
        if (at < 0)
            continue;
        rows.append({common::trimControls(line.left(at)),
                     common::trimControls(line.mid(at + arrow.size()))});
    }
    tvDict->rows()->setRows(rows);
}

void TfrmDictEditor::LoadBlacklist() {
    tvBlackList->setUpdatesEnabled(false);
    const auto redraw = qScopeGuard([this] { tvBlackList->setUpdatesEnabled(true); });
    tvBlackList->rows()->setRows({});
    const QString path = listPath(common::GettyBlacklistFileName);
    if (!QFileInfo(path).isFile())
        return;
    QList<QStringList> rows;
    // Lines that are blank after trimming are dropped; repeated words are kept as they stand.
    for (const QString& line : readOrRaise(path)) {
        const QString word = common::trimControls(line);
        if (!word.isEmpty())
            rows.append({word});
    }
    tvBlackList->rows()->setRows(rows);
}

void TfrmDictEditor::SaveDictionary() {
    const tagger::WordListModel* rows = tvDict->rows();
    QStringList lines;
    lines.reserve(rows->rowCount());
    // Rows with a blank word are dropped even when they have a correction, while a blank
    // correction is still written after the arrow.
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QString word = common::trimControls(rows->cell(row, colOld));
        if (word.isEmpty())
            continue;
        lines.append(word + QLatin1String(tagger::kArrow) +
                     common::trimControls(rows->cell(row, colGetty)));
    }
    // Sorting before writing means the file's order need not match the grid's.
    tagger::sortWordList(lines);
    writeOrRaise(listPath(common::GettyCorrectionsFileName), lines);
}

void TfrmDictEditor::SaveBlacklist() {
    const tagger::WordListModel* rows = tvBlackList->rows();
    QStringList lines;
    lines.reserve(rows->rowCount());
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QString word = common::trimControls(rows->cell(row, colBlacklistWord));
        if (!word.isEmpty())
            lines.append(word);
    }
    tagger::sortWordList(lines);
    writeOrRaise(listPath(common::GettyBlacklistFileName), lines);
}

// Enter jumps the dictionary grid to a shown row with this word, when there is one, then moves on
// to the correction field. This is the only key handler here that clears Key; the other two leave
// Enter as it is.
void TfrmDictEditor::edtWordKeyPress(QChar& Key) {
    if (Key != QLatin1Char('\r'))
        return;
    const QString word = common::trimControls(edtWord->text());
    if (!word.isEmpty()) {
        const int row = tvDict->findShown(colOld, word);
        if (row >= 0)
            tvDict->focusShownRow(row);
    }
    edtWordCorrect->setFocus();
    Key = QChar();
}

// Enter here only moves focus to Add; a second Enter then presses Add through eventFilter.
void TfrmDictEditor::edtWordCorrectKeyPress(QChar& Key) {
    if (Key == QLatin1Char('\r'))
        btnAdd->setFocus();
}

// Enter adds the word at once, the same as pressing its Add button.
void TfrmDictEditor::edtBlacklistedKeyPress(QChar& Key) {
    if (Key == QLatin1Char('\r'))
        btnAddBlacklistedClick();
}

// A pair counts as a duplicate only when both the word and the correction match one existing row
// under sameTextIgnoringAZCase; the same word with a different correction is added as a new row.
// On a duplicate the correction is cleared and the word kept for another try.
void TfrmDictEditor::btnAddClick() {
    const QString word = common::trimControls(edtWord->text());
    const QString correction = common::trimControls(edtWordCorrect->text());
    if (word.isEmpty() || correction.isEmpty()) {
        platform::showMessage(
            QStringLiteral("Please enter both the original word and the correction."));
        return;
    }
    const tagger::WordListModel* rows = tvDict->rows();
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (tagger::sameTextIgnoringAZCase(rows->cell(row, colOld), word) &&
            tagger::sameTextIgnoringAZCase(rows->cell(row, colGetty), correction)) {
            platform::showInformation(
                QStringLiteral(
                    "Duplicate Entry: This suggestion already exists in the dictionary."),
                platform::boxBesideCentre(this));
            edtWordCorrect->clear();
            edtWordCorrect->setFocus();
            return;
        }
    }
    tvDict->rows()->appendRow({word, correction});
    // Focus goes to a shown row found by word, unlike the blacklist, which focuses the appended
    // row through shownRowOf.
    tvDict->focusShownRow(tvDict->findShown(colOld, word));
    edtWord->clear();
    edtWordCorrect->clear();
    edtWord->setFocus();
    ShowListCounts();
}

// Empty input returns silently. A word already present as a correction's word or in the blacklist
// is refused; both checks go through findShown.
void TfrmDictEditor::btnAddBlacklistedClick() {
    const QString word = common::trimControls(edtBlacklisted->text());
    if (word.isEmpty())
        return;
    if (tvDict->findShown(colOld, word) >= 0 ||
        tvBlackList->findShown(colBlacklistWord, word) >= 0) {
        platform::showInformation(QStringLiteral("Word already exists."),
                                  platform::boxBesideCentre(this));
        edtBlacklisted->setFocus();
        return;
    }
    const int row = tvBlackList->rows()->appendRow({word});
    tvBlackList->focusShownRow(tvBlackList->shownRowOf(row));
    edtBlacklisted->clear();
    edtBlacklisted->setFocus();
    ShowListCounts();
}

// An exception from SaveDictionary skips the blacklist write, the message and the hide, so the
// window stays open.
void TfrmDictEditor::btnSaveClick() {
    SaveDictionary();
    SaveBlacklist();
    platform::showInformation(QStringLiteral("Lists successfully saved"),
                              platform::boxBesideCentre(this));
    btnCloseClick();
}

// Hides rather than closes, so the window and its grids stay alive until the next show reloads
// them.
void TfrmDictEditor::btnCloseClick() {
    hide();
}

void TfrmDictEditor::btnHelpClick() {
    m_mainWindow.ShowHTMLHelp(QStringLiteral("Getty_Dictionary_Editor"));
}

void TfrmDictEditor::btnUpdateSuggestClick() {
    mergeInto(true);
}

void TfrmDictEditor::btnUpdateBlacklistClick() {
    mergeInto(false);
}

// The merge works on the files, not the grids: the current file, when it exists, is copied to its
// backup and read, the chosen file's lines are merged in by tagger::mergeWordList, whose return is
// reported as the count of new entries, and the result is written back before the grid is reloaded
// from it. Cancelling the dialog changes nothing; with no current file the merge starts from an
// empty list and no backup is made.
void TfrmDictEditor::mergeInto(bool corrections) {
    const QString path =
        listPath(corrections ? common::GettyCorrectionsFileName : common::GettyBlacklistFileName);
    const QString backup = listPath(corrections ? common::GettyCorrectionsBackupFileName
                                                : common::GettyBlacklistBackupFileName);
    const QStringList chosen = platform::Dialogs::instance().showFileDialog(OpenFileDialog1);
    if (chosen.isEmpty())
        return;

    QStringList lines;
    if (QFileInfo(path).isFile()) {
        // The backup comes before reading and writing, so a failed copy stops the merge with the
        // list file untouched.
        copyOrRaise(path, backup);
        lines = readOrRaise(path);
    }
    const int taken = tagger::mergeWordList(lines, readOrRaise(chosen.first()), corrections);
    writeOrRaise(path, lines);

    if (corrections)
        LoadDictionary();
    else
        LoadBlacklist();
    ShowListCounts();

    const QString breakLine = QStringLiteral("\r\n");
    if (corrections)
        platform::showInformation(
            QStringLiteral("Update Finished!\r\n") + QString::number(taken) +
            QStringLiteral(" new entries added.") + breakLine + breakLine +
            QStringLiteral("A backup of your old list was saved as \"GettyDict.bak\"."));
    else
        platform::showInformation(
            QStringLiteral("Blacklist Update Finished!\r\n") + QString::number(taken) +
            QStringLiteral(" new forbidden words added.") + breakLine + breakLine +
            QStringLiteral("A backup was saved as \"GettyBlackList.bak\"."));
}

// Only the buttons have this filter installed, and only Return or keypad Enter presses on a button
// are taken here; every other event goes on to QWidget's handling.
bool TfrmDictEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isEnter(key))
        return QWidget::eventFilter(watched, event);
    // Enter on a focused button presses it, as the keyboard user expects.
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        button->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
