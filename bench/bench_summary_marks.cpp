// Marking every hit of a three-letter word in a large batch summary, and replacing all of
// them, through the main window's "Search" and "Replace with" boxes; beside it the same work
// done the plain Qt way (QTextDocument::find with one cursor edit per hit inside one edit
// block, no repaint suspension) in an editor that the spell checker watches as well. Each
// figure includes the redraw that follows.
//
// Usage: bench_summary_marks [summary size in KB, default 500]
#include "app/Windows.h"
#include "common/AppPaths.h"
#include "keyword_db/Unit1.h"
#include "platform/CardPanel.h"
#include "platform/Dialogs.h"
#include "platform/LookAndFeel.h"
#include "platform/RichEdit.h"
#include "platform/SpellChecker.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Every box is answered at once and every file dialog cancelled: the run is unattended.
class SilentDialogs : public platform::Dialogs {
public:
    platform::BoxResult showBox(const platform::BoxRequest& r) override {
        return r.buttons == platform::BoxButtons::Ok ? platform::BoxResult::Ok
                                                     : platform::BoxResult::No;
    }
    QStringList showFileDialog(const platform::FileDialogRequest&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
};

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

QString summaryOf(int kilobytes) {
    const QString block = QStringLiteral(
        "BLUE SKY OVER THE HARBOUR\n\nA clear day with a blue sky above the quiet sea and boats "
        "resting at the pier.\n\nsky, sea, blue, clear, skyline, harbour, boat, pier, water, "
        "calm\n\n-----\n");
    QString text;
    text.reserve(kilobytes * 1024 + block.size());
    while (text.size() < kilobytes * 1024)
        text += block;
    return text;
}

void pressEnter(QLineEdit* box) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(box, &release);
}

// Milliseconds of one run of `work` followed by the redraw it causes; the best of `runs`.
double bestOf(int runs, const std::function<void()>& prepare, const std::function<void()>& work,
              int* paints = nullptr, QWidget* painted = nullptr) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QApplication::processEvents();
        PaintCounter counter;
        if (painted)
            painted->installEventFilter(&counter);
        QElapsedTimer timer;
        timer.start();
        work();
        QApplication::processEvents();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        if (painted)
            painted->removeEventFilter(&counter);
        if (paints)
            *paints = counter.paints;
    }
    return best;
}

void report(const char* what, double ours, double plain, int hits) {
    // The ratio is ours over the other's, as in every benchmark: below 1 means faster.
    std::printf("%-44s ours %9.1f ms   plain Qt loop %9.1f ms   ratio %6.2f   (%d hits)\n", what,
                ours, plain, ours / plain, hits);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int kilobytes = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 500;
    platform::initLookAndFeel(QStringLiteral("Calmness"));

    // A throw-away program folder with the dictionaries, so the spell checker runs as usual.
    QTemporaryDir folder;
    const QString exeFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../");
    for (const char* dict : {"en_US.dic", "en_US.aff"})
        QFile::copy(exeFolder + QLatin1String(dict), folder.filePath(QLatin1String(dict)));
    common::setProgramFolderOverride(folder.path());
    SilentDialogs dialogs;
    platform::Dialogs::install(&dialogs);

    CreateProgramWindows();
    Form1->show();
    QApplication::processEvents();
    Form1->CardPanel1->setActiveCard(Form1->CreateCard);
    Form1->resize(1280, 900);
    QApplication::processEvents();

    const QString text = summaryOf(kilobytes);
    const QString word = QStringLiteral("sky");
    platform::RichEdit* summary = Form1->cxRichEdit2;
    std::printf("summary of %lld characters, word '%s'\n", static_cast<long long>(text.size()),
                qPrintable(word));

    // Ours: Enter in "Search".
    int paints = 0;
    const double oursMark = bestOf(
        3, [&] { summary->setPlainText(text); },
        [&] {
            Form1->SearchEdit2->setText(word);
            pressEnter(Form1->SearchEdit2);
        },
        &paints, summary->viewport());
    const int hits = MatchCount;
    std::printf("summary redrawn %d time(s) after marking\n", paints);

    // Ours: Enter in "Replace with" after a search.
    const double oursReplace = bestOf(
        3,
        [&] {
            summary->setPlainText(text);
            Form1->SearchEdit2->setText(word);
            pressEnter(Form1->SearchEdit2);
        },
        [&] {
            Form1->ReplaceEdit1->setText(QStringLiteral("heaven"));
            pressEnter(Form1->ReplaceEdit1);
        },
        &paints, summary->viewport());
    std::printf("summary redrawn %d time(s) after replacing\n", paints);

    // The plain Qt way, in an editor of the same kind and size on the same card.
    platform::RichEdit plain;
    plain.resize(summary->size());
    plain.show();
    Form1->dxSpellChecker1->attach(&plain);
    QTextCharFormat yellow;
    yellow.setBackground(QColor(255, 255, 0));
    const double plainMark = bestOf(
        3, [&] { plain.setPlainText(text); },
        [&] {
            QTextCursor block(plain.document());
            block.beginEditBlock();
            QTextCursor c(plain.document());
            while (!(c = plain.document()->find(word, c)).isNull())
                c.mergeCharFormat(yellow);
            block.endEditBlock();
        });
    const double plainReplace = bestOf(
        3, [&] { plain.setPlainText(text); },
        [&] {
            QTextCursor block(plain.document());
            block.beginEditBlock();
            QTextCursor c(plain.document());
            while (!(c = plain.document()->find(word, c)).isNull())
                c.insertText(QStringLiteral("heaven"));
            block.endEditBlock();
        });

    report("mark every hit (Enter in \"Search\")", oursMark, plainMark, hits);
    report("replace every hit (Enter in \"Replace with\")", oursReplace, plainReplace, hits);

    platform::Dialogs::install(nullptr);
    DestroyProgramWindows();
    return 0;
}
