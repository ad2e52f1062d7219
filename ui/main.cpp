// Program start of the viewer: the application object, the header window (hidden) and
// the main window, then the event loop until the main window closes.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "ui/commandline.h"
#include "ui/fitsinfo.h"
#include "ui/fitsmain1.h"
#include "ui/velmoraapp.h"
#include "velmora_version.h"

namespace {
// --help and --version are answered before anything needs a display; true when one was.
// Two fixed answers need no parser; QCommandLineParser would word the help text itself.
bool AnsweredCommandLineQuestion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs("usage: velmora [FILE]\n"
                       "Shows an astronomical FITS image (BITPIX 8, 16, 32) or a BMP file; FILE is loaded at "
                       "once.\n"
                       "Names ending in .bmp or .BMP are read as BMP, every other name as FITS.\n"
                       "  --help     this text\n"
                       "  --version  the program's version\n",
                       stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("velmora %s\n", kVelmoraVersion);
            return true;
        }
    }
    return false;
}
}  // namespace

int main(int argc, char** argv)
{
    if (AnsweredCommandLineQuestion(argc, argv))
        return 0;
    if (!HasDisplayEnvironment()) {
        std::fputs("velmora: no display found: set DISPLAY, or run it under xvfb-run\n", stderr);
        return 2;
    }
    TVelmoraApplication application(argc, argv);
    SetUpApplication();

    // Declared first, the header window outlives the main window that refers to it.
    TFitsinfoform Fitsinfoform;
    TMainform Mainform(Fitsinfoform);
    Mainform.showMaximized();

    // A file handed over by the desktop ("Open with") is loaded as if chosen in the dialog.
    if (const std::optional<std::string> name = CommandLineFile(argc, argv)) {
        DispatchGuarded([&] {
            Mainform.LoadImage(*name);
            return true;
        });
    }
    return application.exec();
}
