/*
 * Runs the program: sets up the application and its look, creates the windows, shows the main one
 * and, once the event loop ends, destroys the windows and removes the scratch folder before
 * returning the loop's result.
 */
#include "app/ProgramEntry.h"

#include "app/Windows.h"
#include "common/AppPaths.h"
#include "keyword_db/Unit1.h"
#include "platform/widgets/LookAndFeel.h"

#include <QApplication>

int ProgramEntry(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    // The main window ends the program even while modeless windows are open.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::initLookAndFeel(QStringLiteral("Calmness"));

    createProgramWindows();
    // Queued, so the quit is handled by the event loop only after the main window's close handling
    // has returned.
    QObject::connect(Form1, &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    Form1->show();
    const int result = app.exec();
    destroyProgramWindows();
    common::removeScratchFolder();
    return result;
}
