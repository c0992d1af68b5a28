#pragma once

#include "keyword_db/AboutUnit.h"
#include "keyword_db/BackupUnit.h"
#include "keyword_db/GroupUnit.h"
#include "keyword_db/SettingsUnit.h"
#include "keyword_db/Unit1.h"
#include "platform/widgets/CardPanel.h"
#include "tagger/AITaggerPro.h"
#include "tagger/AIVidTagger.h"
#include "tagger/DictEditUnit.h"

#include <QCoreApplication>
#include <QString>
#include <QWidget>

// The program's windows by the short names the key-walking tests use in their tables
// ("create" and "search" are the main window's two cards): shown and ready for keys. Null for
// a name no window has.
inline QWidget* showWindow(const QString& name) {
    QWidget* window = nullptr;
    if (name == QLatin1String("create") || name == QLatin1String("search")) {
        window = Form1;
        Form1->CardPanel1->setActiveCard(name == QLatin1String("create") ? Form1->CreateCard
                                                                         : Form1->SearchCard);
    } else if (name == QLatin1String("tagger")) {
        window = frmTaggerPro;
    } else if (name == QLatin1String("video")) {
        window = frmAIVidTagger;
    } else if (name == QLatin1String("words")) {
        window = frmDictEditor;
    } else if (name == QLatin1String("backup")) {
        window = BackupForm;
    } else if (name == QLatin1String("groups")) {
        window = GroupFrm;
    } else if (name == QLatin1String("settings")) {
        window = SettingsFrm;
    } else if (name == QLatin1String("about")) {
        window = AboutFrm;
    }
    if (window) {
        window->show();
        QCoreApplication::processEvents();
    }
    return window;
}
