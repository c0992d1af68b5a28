#include "ScriptedDialogs.h"

using namespace platform;

ScriptedDialogs::ScriptedDialogs() {
    Dialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs() {
    Dialogs::install(nullptr);
}

void ScriptedDialogs::answerNext(BoxResult result) {
    m_answers.enqueue(result);
}

void ScriptedDialogs::chooseNextFiles(const QStringList& files) {
    m_files.enqueue(files);
}

void ScriptedDialogs::chooseNextColor(std::optional<QColor> color) {
    m_colors.enqueue(color);
}

BoxResult ScriptedDialogs::showBox(const BoxRequest& request) {
    boxes.append(request);
    if (realDialogs)
        return QtDialogs().showBox(request);
    if (request.buttons == BoxButtons::Ok)
        return BoxResult::Ok;
    if (m_answers.isEmpty()) {
        ++unscriptedQuestions;
        return BoxResult::No;
    }
    return m_answers.dequeue();
}

QStringList ScriptedDialogs::pickFiles(const FileDialogRequest& request) {
    fileDialogs.append(request);
    if (realDialogs)
        return QtDialogs().pickFiles(request);
    if (m_files.isEmpty()) {
        ++unscriptedFileDialogs;
        return {};
    }
    return m_files.dequeue();
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor& initial) {
    colorDialogs.append(initial);
    if (m_colors.isEmpty())
        return std::nullopt;
    return m_colors.dequeue();
}

QStringList ScriptedDialogs::boxTexts() const {
    QStringList texts;
    for (const BoxRequest& box : boxes)
        texts << box.text;
    return texts;
}

QStringList ScriptedDialogs::boxTexts(BoxKind kind) const {
    QStringList texts;
    for (const BoxRequest& box : boxes)
        if (box.kind == kind)
            texts << box.text;
    return texts;
}

void ScriptedDialogs::clear() {
    boxes.clear();
    fileDialogs.clear();
    colorDialogs.clear();
    unscriptedQuestions = 0;
    unscriptedFileDialogs = 0;
    m_answers.clear();
    m_files.clear();
    m_colors.clear();
}
