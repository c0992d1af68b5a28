#include "keyword_db/DMUnit.h"

#include "keyword_db/Unit1.h"
#include "platform/Dataset.h"
#include "platform/StatusBar.h"

TDM* DM = nullptr;

TDM::TDM(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DM"));

    FDConnection1 = new platform::Connection(this);
    FDConnection1->setObjectName(QStringLiteral("FDConnection1"));
    FDConnection1->setDriverID(QStringLiteral("SQLite"));
    FDConnection1->Params() << QStringLiteral("LockingMode=Normal");
    FDConnection1->setLoginPrompt(false);

    FDQuery1 = new platform::Query(FDConnection1, this);
    FDQuery1->setObjectName(QStringLiteral("FDQuery1"));
    FDQuery1->setSQL(QString::fromLatin1(sql::ListingDesign));
    // A listing keeps what the grid and the record labels show, and the key every command
    // locates by; a record's summary and date are read when something asks for them.
    FDQuery1->setHeldFields({QStringLiteral("ID"), QStringLiteral("Group"), QStringLiteral("Title"),
                             QStringLiteral("Keys")});
    connect(FDQuery1, &platform::Query::AfterOpen, this, &TDM::FDQuery1AfterOpen);
    connect(FDQuery1, &platform::Query::AfterPost, this, &TDM::FDQuery1AfterPost);
    connect(FDQuery1, &platform::Query::AfterDelete, this, &TDM::FDQuery1AfterDelete);

    FDQueryGroups = new platform::Query(FDConnection1, this);
    FDQueryGroups->setObjectName(QStringLiteral("FDQueryGroups"));
    FDQueryGroups->setSQL(QString::fromLatin1(sql::Groups));
}

TDM::~TDM() = default;

void TDM::FDQuery1AfterOpen() {
    showRecordCount();
}
void TDM::FDQuery1AfterPost() {
    showRecordCount();
}
void TDM::FDQuery1AfterDelete() {
    showRecordCount();
}

void TDM::showRecordCount() {
    if (Form1)
        Form1->StatusBar1->setPanelText(6, QString::number(FDQuery1->RecordCount()));
}
