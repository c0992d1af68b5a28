// What the tagger's windows ask of the main window: the limits and key in force, the AI
// counter, and the batch summary on the create card.
#include "keyword_db/Unit1.h"

#include "common/SummaryBlock.h"
#include "platform/richtext/RichEdit.h"
#include "platform/widgets/CardPanel.h"
#include "platform/widgets/Memo.h"

#include <QLineEdit>

common::TextLimits TForm1::textLimits() const {
    return {TitleMax, DescriptionMax, KeywordsMax};
}

// The caps were set on this window's own editors when the limits were loaded at start;
// later changes of the limits do not reach them.
common::MainWindowLink::InputCaps TForm1::inputCaps() const {
    return {cxTextEdit1->maxLength(), cxMemo1->maxLength()};
}

QString TForm1::apiKey() const {
    return APIKey;
}

int TForm1::aiCounter() const {
    return AICounter;
}

void TForm1::countAIRequest() {
    ++AICounter;
    emit aiCounterChanged(AICounter);
}

void TForm1::resetAICounter() {
    AICounter = 0;
    emit aiCounterChanged(AICounter);
}

common::SummaryWriter TForm1::batchSummaryWriter() {
    return common::SummaryWriter(*cxRichEdit2);
}

void TForm1::showCreateCard() {
    if (CardPanel1->ActiveCard() == SearchCard)
        CardPanel1->setActiveCard(CreateCard);
}
