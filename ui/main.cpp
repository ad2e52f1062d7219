// Program start of the viewer: the application object, the header window (hidden) and
// the main window, then the event loop until the main window closes.
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <string>

#include "ui/fitsinfo.h"
#include "ui/fitsmain1.h"
#include "ui/velmoraapp.h"

int main(int argc, char** argv)
{
    if (!HasDisplayEnvironment()) {
        std::fputs("velmora: no display found: set DISPLAY, or run it under xvfb-run\n", stderr);
        return 2;
    }
    TVelmoraApplication application(argc, argv);
    SetUpApplication();

    // The header window is handed to the main window, which outlives it in neither
    // direction: both end with main.
    TFitsinfoform Fitsinfoform;
    TMainform Mainform(Fitsinfoform);
    Mainform.showMaximized();

    // A file handed over by the desktop ("Open with") is loaded as if chosen in the dialog.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        const std::string name = QFileInfo(arguments.at(1)).absoluteFilePath().toStdString();
        DispatchGuarded([&] {
            Mainform.LoadImage(name);
            return true;
        });
    }
    return application.exec();
}
