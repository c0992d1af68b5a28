#pragma once

#include "common/MetadataEditor.h"

#include <QString>

namespace common {

class SummaryWriter;

// What the tagger's windows ask of the main window. The main window carries it out and the
// program hands it to them when it creates them, so that they never reach into the main
// window's controls. The AI counter's changes travel by signals instead.
class MainWindowLink {
public:
    // The title and description caps of the main window's editors, as loaded at start.
    struct InputCaps {
        int title = 0;
        int description = 0;
    };

    // The text limits in force; they change when the settings dialog applies new ones.
    virtual TextLimits textLimits() const = 0;
    virtual InputCaps inputCaps() const = 0;
    // The Gemini key in force; "No" when none is stored.
    virtual QString apiKey() const = 0;
    // Successful AI requests so far.
    virtual int aiCounter() const = 0;
    // A writer that appends to the batch summary on the create card.
    virtual SummaryWriter batchSummaryWriter() = 0;
    // Brings the card with the batch summary forward when the search card is shown.
    virtual void showCreateCard() = 0;
    // Opens Help/<TopicFolder>/index.html of the program folder.
    virtual void ShowHTMLHelp(const QString& TopicFolder) = 0;

protected:
    ~MainWindowLink() = default;
};

} // namespace common
