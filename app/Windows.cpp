#include "app/Windows.h"

#include "keyword_db/AboutUnit.h"
#include "keyword_db/BackupUnit.h"
#include "keyword_db/DMUnit.h"
#include "keyword_db/GroupUnit.h"
#include "keyword_db/SettingsUnit.h"
#include "keyword_db/Unit1.h"
#include "tagger/AITaggerPro.h"
#include "tagger/AIVidTagger.h"
#include "tagger/DictEditUnit.h"

#include <QLineEdit>

namespace {

// Where the main window and the tagger meet: the ribbon shows the tagger windows, the spell
// checker follows the main window's "Title" box in the tagger's title editor too, and the AI
// counter goes both ways.
void connectMainWindowAndTagger() {
    QObject::connect(Form1, &TForm1::taggerRequested, frmTaggerPro, [] {
        frmTaggerPro->show();
        frmTaggerPro->raise();
        frmTaggerPro->activateWindow();
    });
    QObject::connect(Form1, &TForm1::videoTaggerRequested, frmAIVidTagger, [] {
        frmAIVidTagger->show();
        frmAIVidTagger->raise();
    });
    QObject::connect(Form1, &TForm1::closed, frmTaggerPro, &TfrmTaggerPro::mainWindowClosed);
    QObject::connect(frmTaggerPro, &TfrmTaggerPro::aiRequestCounted, Form1,
                     &TForm1::countAIRequest);
    QObject::connect(Form1, &TForm1::aiCounterChanged, frmTaggerPro, &TfrmTaggerPro::showAICounter);
    Form1->followTitleSwitch(frmTaggerPro->edtTitle);
}

} // namespace

void createProgramWindows() {
    Form1 = new TForm1;
    DM = new TDM;
    Form1->attachDataModule();
    BackupForm = new TBackupForm(Form1);
    AboutFrm = new TAboutFrm(Form1);
    GroupFrm = new TGroupFrm(Form1);
    SettingsFrm = new TSettingsFrm(Form1);
    frmTaggerPro = new TfrmTaggerPro(Form1, *Form1);
    frmDictEditor = new TfrmDictEditor(Form1, *Form1);
    frmAIVidTagger = new TfrmAIVidTagger(Form1);
    connectMainWindowAndTagger();
    Form1->attachSpellChecker({Form1, BackupForm, AboutFrm, GroupFrm, SettingsFrm, frmTaggerPro,
                               frmDictEditor, frmAIVidTagger});
}

void destroyProgramWindows() {
    delete frmAIVidTagger;
    frmAIVidTagger = nullptr;
    delete frmDictEditor;
    frmDictEditor = nullptr;
    delete frmTaggerPro;
    frmTaggerPro = nullptr;
    delete SettingsFrm;
    SettingsFrm = nullptr;
    delete GroupFrm;
    GroupFrm = nullptr;
    delete AboutFrm;
    AboutFrm = nullptr;
    delete BackupForm;
    BackupForm = nullptr;
    // The main window goes before the data module it shows, so its bound controls let go
    // of the record query first.
    delete Form1;
    Form1 = nullptr;
    delete DM;
    DM = nullptr;
    AppFolder.clear();
    MatchPositions.clear();
    MatchCount = 0;
    YellowActive = false;
}
