// The window's side of the prompts: what the builders need from the controls, the main
// window and the program folder.
#include "tagger/AITaggerPro.h"

#include "common/AppPaths.h"
#include "common/MainWindowLink.h"
#include "tagger/Categories.h"
#include "tagger/PromptBuilder.h"

#include <QCheckBox>

tagger::PromptInput TfrmTaggerPro::promptInput(int From, int To, const QString& concept,
                                               const QString& include, const QString& exclude,
                                               bool people) const {
    tagger::PromptInput input;
    input.from = From;
    input.to = To;
    input.concept = concept;
    input.include = include;
    input.exclude = exclude;
    input.people = people;
    input.deepVision = AgenticCombo->isChecked();
    const common::TextLimits limits = m_mainWindow.textLimits();
    input.titleMax = limits.title;
    input.descriptionMax = limits.description;
    return input;
}

QString TfrmTaggerPro::BuildStandardPrompt(int From, int To, const QString& concept,
                                           const QString& include, const QString& exclude,
                                           bool categories, bool people) {
    tagger::PromptInput input = promptInput(From, To, concept, include, exclude, people);
    input.categories = categories;
    // Only the agencies' own names are allowed values: names that earlier answers added to the
    // choosers may be invented (or "null"), and the prompt forbids inventing categories.
    input.adobeCategories = tagger::adobeStockCategories();
    input.shutterCategories1 = tagger::shutterstockCategories();
    input.shutterCategories2 = tagger::shutterstockCategories();
    return tagger::buildStandardPrompt(input);
}

QString TfrmTaggerPro::BuildGettyPrompt(int From, int To, const QString& concept,
                                        const QString& include, const QString& exclude,
                                        bool people) {
    tagger::PromptInput input = promptInput(From, To, concept, include, exclude, people);
    input.dictionaryText = ReadGettyDictionaryText();
    input.blacklistCommaText = ReadGettyBlacklistCommaText();
    return tagger::buildGettyPrompt(input);
}

QString TfrmTaggerPro::ReadGettyDictionaryText() {
    return tagger::readGettyDictionaryText(common::programFolder());
}

QString TfrmTaggerPro::ReadGettyBlacklistCommaText() {
    return tagger::readGettyBlacklistCommaText(common::programFolder());
}
