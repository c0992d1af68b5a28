#pragma once

#include "platform/core/Dialogs.h"

#include <QList>
#include <QQueue>

// Answers message boxes and file/colour dialogs from a script and records every one shown.
// Install it for the life of a test case; it uninstalls itself when destroyed.
class ScriptedDialogs : public platform::Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // Queue the answer to the next Yes/No box. An unscripted question is answered No and
    // counted in unscriptedQuestions.
    void answerNext(platform::BoxResult result);
    // Queue the files the next file dialog returns; an empty list cancels it. An unscripted
    // file dialog is cancelled and counted in unscriptedFileDialogs.
    void chooseNextFiles(const QStringList& files);
    void chooseNextFile(const QString& file) {
        chooseNextFiles(file.isEmpty() ? QStringList{} : QStringList{file});
    }
    void cancelNextFileDialog() { chooseNextFiles({}); }
    void chooseNextColor(std::optional<QColor> color);

    platform::BoxResult showBox(const platform::BoxRequest& request) override;
    QStringList pickFiles(const platform::FileDialogRequest& request) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;

    // Everything shown so far, in order.
    QList<platform::BoxRequest> boxes;
    QList<platform::FileDialogRequest> fileDialogs;
    // The colour each colour dialog opened with.
    QList<QColor> colorDialogs;
    int unscriptedQuestions = 0;
    int unscriptedFileDialogs = 0;
    // While set, boxes and file dialogs are the program's real ones (still recorded), for a
    // test that looks at them on a desktop and answers them itself.
    bool realDialogs = false;

    QStringList boxTexts() const;
    // Texts of the boxes of one kind.
    QStringList boxTexts(platform::BoxKind kind) const;
    void clear();

private:
    QQueue<platform::BoxResult> m_answers;
    QQueue<QStringList> m_files;
    QQueue<std::optional<QColor>> m_colors;
};
