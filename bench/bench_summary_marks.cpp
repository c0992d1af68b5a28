// Marking every hit of a word in a large batch summary, and replacing them all, as the user does
// it: the word in the main window's "Search" box and Enter, then a replacement in "Replace with"
// and Enter. No other program does this to a Qt editor, so each figure stands beside the floor
// of the same change, in the same process, in interleaved pairs: the same document edits made
// straight on an editor of the same kind and size (shown, no window around it, no spell
// checker), in one edit block, followed by its one repaint:
//   mark     the whole text given a white background, then each hit a yellow one, the hits
//            found by QString::indexOf (the text is ASCII, where its case folding and ours
//            agree);
//   replace  from the last hit to the first, each hit replaced by the new word in the format of
//            its first letter, then the whole text given a white background.
// Both must leave the same text with the same marks, or the benchmark fails. Ours does more
// than the floor: it keeps the hit positions, moves the caret, updates the hit counter, checks
// that each kept position still holds the word, and its summary is watched by the spell
// checker, which looks at the changed lines again (its idle-time part falls outside the
// measured time, on both sides alike). The last two lines measure ours again with the spell
// checker's "Batch summary" switch off, to show what the checker adds. Each figure includes
// the repaint that follows.

#include "Paired.h"
#include "SampleText.h"

#include "app/Windows.h"
#include "common/AppPaths.h"
#include "keyword_db/Unit1.h"
#include "platform/core/Dialogs.h"
#include "platform/richtext/RichEdit.h"
#include "platform/spelling/SpellChecker.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/LookAndFeel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <vector>

namespace {

// Every box is answered at once and every file dialog cancelled: the run is unattended.
class SilentDialogs : public platform::Dialogs {
public:
    platform::BoxResult showBox(const platform::BoxRequest& r) override {
        return r.buttons == platform::BoxButtons::Ok ? platform::BoxResult::Ok
                                                     : platform::BoxResult::No;
    }
    QStringList pickFiles(const platform::FileDialogRequest&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
};

void pressEnter(QLineEdit* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &release);
}

QTextCharFormat background(const QColor& colour) {
    QTextCharFormat f;
    f.setBackground(colour);
    return f;
}

// The most frequent word of at least three letters: the one with the most hits to mark.
QString commonWord(const QString& text) {
    QHash<QString, int> counts;
    static const QRegularExpression word(QStringLiteral("[a-z]{3,}"));
    for (auto it = word.globalMatch(text); it.hasNext();)
        ++counts[it.next().captured()];
    QString best;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (best.isEmpty() || it.value() > counts.value(best))
            best = it.key();
    return best;
}

QList<int> floorHits(const QTextDocument& doc, const QString& word) {
    QList<int> hits;
    QString text = doc.toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + word.size(), Qt::CaseInsensitive))
        hits << int(at);
    return hits;
}

void floorMark(QTextDocument& doc, const QString& word) {
    const QList<int> hits = floorHits(doc, word);
    QTextCursor c(&doc);
    c.beginEditBlock();
    c.setPosition(0);
    c.setPosition(doc.characterCount() - 1, QTextCursor::KeepAnchor);
    c.mergeCharFormat(background(Qt::white));
    for (const int at : hits) {
        c.setPosition(at);
        c.setPosition(at + int(word.size()), QTextCursor::KeepAnchor);
        c.mergeCharFormat(background(Qt::yellow));
    }
    c.endEditBlock();
}

void floorReplace(QTextDocument& doc, const QString& word, const QString& replacement) {
    const QList<int> hits = floorHits(doc, word);
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (auto it = hits.crbegin(); it != hits.crend(); ++it) {
        c.setPosition(*it + 1);
        const QTextCharFormat format = c.charFormat();
        c.setPosition(*it);
        c.setPosition(*it + int(word.size()), QTextCursor::KeepAnchor);
        c.insertText(replacement, format);
    }
    c.setPosition(0);
    c.setPosition(doc.characterCount() - 1, QTextCursor::KeepAnchor);
    c.mergeCharFormat(background(Qt::white));
    c.endEditBlock();
}

// The text and, for every run of it, its background: what the user sees of the marks.
QList<QPair<QString, QColor>> marksOf(const QTextDocument& doc) {
    QList<QPair<QString, QColor>> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out.append({it.fragment().text(), it.fragment().charFormat().background().color()});
        out.append({QStringLiteral("\n"), QColor()});
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    bench::Options options(argc, argv);
    const bool quick = options.quick();
    const int kilobytes =
        options.integer("--kilobytes", quick ? 100 : 500, "size of the summary (--quick: 100)");
    const int pairs = options.pairs();
    if (!options.check("Marking and replacing every hit in a batch summary: ours through the "
                       "main window beside the same document edits made directly."))
        return options.helpAsked() ? 0 : 2;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::initLookAndFeel(QStringLiteral("Calmness"));

    // A throw-away program folder with the dictionaries, so the spell checker runs as usual.
    bench::ScratchDir folder;
    if (!folder.isValid() || !bench::copyDictionary(folder.path())) {
        std::fprintf(stderr, "en_US.dic and en_US.aff not found in %s\n",
                     qPrintable(bench::programFolder()));
        return 1;
    }
    const QStringList dictionary =
        bench::dictionaryWords(folder.filePath(QStringLiteral("en_US.dic")));
    common::setProgramFolderOverride(folder.path());
    SilentDialogs dialogs;
    platform::Dialogs::install(&dialogs);

    createProgramWindows();
    Form1->show();
    Form1->resize(1280, 900);
    QApplication::processEvents();
    Form1->CardPanel1->setActiveCard(Form1->CreateCard);
    QApplication::processEvents();

    const QString text = bench::summaryText(dictionary, kilobytes * 1024);
    const QString word = commonWord(text);
    const QString replacement = QStringLiteral("heaven");
    platform::RichEdit* summary = Form1->cxRichEdit2;
    platform::RichEdit floor;
    floor.resize(summary->size());
    floor.show();
    QApplication::processEvents();

    std::vector<bench::Pair> marks;
    std::vector<bench::Pair> replaces;
    bool same = true;
    int hits = 0;
    const int floorCount = int(floorHits(QTextDocument(text), word).size());
    // First as the user finds it, the summary spell-checked; then with the "Batch summary"
    // switch of the spell checker off, which shows what the checker adds.
    for (const bool checked : {true, false}) {
        Form1->CheckBox4->setChecked(checked);
        marks.push_back(bench::interleaveTimed(
            pairs,
            [&](int) {
                Form1->SearchEdit2->setText(word);
                pressEnter(Form1->SearchEdit2);
                QApplication::processEvents();
            },
            [&](int) {
                floorMark(*floor.document(), word);
                QApplication::processEvents();
            },
            [&](bool ours, int) {
                (ours ? summary : &floor)->setPlainText(text);
                QApplication::processEvents();
            }));
        hits = MatchCount;
        same = same && hits == floorCount &&
               Form1->dxSpellChecker1->isChecked(summary) == checked &&
               marksOf(*summary->document()) == marksOf(*floor.document());

        replaces.push_back(bench::interleaveTimed(
            pairs,
            [&](int) {
                Form1->ReplaceEdit1->setText(replacement);
                pressEnter(Form1->ReplaceEdit1);
                QApplication::processEvents();
            },
            [&](int) {
                floorReplace(*floor.document(), word, replacement);
                QApplication::processEvents();
            },
            [&](bool ours, int) {
                if (ours) {
                    summary->setPlainText(text);
                    Form1->SearchEdit2->setText(word);
                    pressEnter(Form1->SearchEdit2);
                } else {
                    floor.setPlainText(text);
                    floorMark(*floor.document(), word);
                }
                QApplication::processEvents();
            }));
        same = same && summary->plainText() == floor.plainText() &&
               marksOf(*summary->document()) == marksOf(*floor.document());
    }

    platform::Dialogs::install(nullptr);
    if (!same || !marks[0].ok || !marks[1].ok || !replaces[0].ok || !replaces[1].ok) {
        std::fprintf(stderr, "the window and the floor did not end with the same summary\n");
        destroyProgramWindows();
        return 1;
    }
    char title[160];
    std::snprintf(title, sizeof title, "Marks in a summary of %lld characters: '%s', %d hits",
                  static_cast<long long>(text.size()), qPrintable(word), hits);
    bench::header(title, pairs);
    bench::report("mark every hit (Enter in \"Search\")", "ms", marks[0].ours,
                  "same edits directly", marks[0].theirs);
    bench::report("replace them (Enter in \"Replace with\")", "ms", replaces[0].ours,
                  "same edits directly", replaces[0].theirs);
    bench::report("mark, summary not spell-checked", "ms", marks[1].ours, "same edits directly",
                  marks[1].theirs);
    bench::report("replace, summary not spell-checked", "ms", replaces[1].ours,
                  "same edits directly", replaces[1].theirs);
    destroyProgramWindows();
    return 0;
}
