// velmora-viewer-memory FILE [STEP]: the viewer's memory on a large image. Starts the
// viewer as its main() does, loads FILE through the main window, shows it whole ("Ganzes
// Bild") and at 1:1 ("Originalgröße"), and at each moves the upper and then the lower
// contrast scroll bar over all their positions (every STEP-th, 1 by default), re-rendering
// at each as a drag does. Prints the resident memory after the first rendering and the
// largest after any later one, in KiB, and exits 1 when the image did not load or memory
// grew from one pass over the bars to the next.
// Peak memory for the whole run: /usr/bin/time -v (Maximum resident set size).
#include <QAction>
#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "display/colortable.h"
#include "platform/messages.h"
#include "support/exedir.h"
#include "ui/fitsinfo.h"
#include "ui/fitsmain1.h"
#include "ui/velmoraapp.h"

namespace {
// A control of the main window, found by its object name.
template <typename T> T* Named(const QObject& form, const char* name)
{
    return form.findChild<T*>(QString::fromLatin1(name));
}

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Moves bar over 0 to 100 and back to where it was; the largest resident size after a
// re-rendering.
long Sweep(QScrollBar& bar, int step)
{
    const int start = bar.value();
    long largest = 0;
    for (int position = bar.minimum(); position <= bar.maximum(); position += step) {
        bar.setValue(position);
        QApplication::processEvents();
        largest = std::max(largest, ResidentKiB());
    }
    bar.setValue(start);
    QApplication::processEvents();
    return largest;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: velmora-viewer-memory FILE [STEP]\n", stderr);
        return 2;
    }
    const std::string file = argv[1];
    const int step = argc > 2 ? std::max(1, std::stoi(argv[2])) : 1;
    if (!HasDisplayEnvironment())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TVelmoraApplication application(argc, argv);
    SetUpApplication();
    bool failed = false;
    Messages().showMessage = [&failed](const std::string& text) {
        std::fprintf(stderr, "velmora-viewer-memory: %s\n", text.c_str());
        failed = true;
    };

    TFitsinfoform infoform;
    auto mainform = std::make_unique<TMainform>(infoform);
    mainform->showMaximized();
    QApplication::processEvents();
    mainform->LoadImage(file);
    QApplication::processEvents();
    if (failed || !mainform->Document().HasImage())
        return 1;
    const long afterLoad = ResidentKiB();

    // Over both ranges at each zoom to settle caches, then again: the second pass must not
    // need more than the first.
    const auto pass = [&] {
        long largest = 0;
        for (QAction* zoom :
             {Named<QAction>(*mainform, "GanzesBild1"), Named<QAction>(*mainform, "Originalgroesse1")}) {
            zoom->trigger();
            QApplication::processEvents();
            largest = std::max({largest, ResidentKiB(),
                                Sweep(*Named<QScrollBar>(*mainform, "Upperscrollbar"), step),
                                Sweep(*Named<QScrollBar>(*mainform, "LowerScrollBar"), step)});
        }
        return largest;
    };
    const long firstPass = pass();
    const long secondPass = pass();
    std::printf("resident after the first rendering: %ld KiB\n", afterLoad);
    std::printf("largest resident after a re-rendering: first pass %ld KiB, second pass %ld KiB\n", firstPass,
                secondPass);

    mainform.reset();
    constexpr long kToleranceKiB = 8 * 1024;
    if (failed || secondPass > firstPass + kToleranceKiB) {
        std::fputs("velmora-viewer-memory: memory grew from one re-rendering to the next\n", stderr);
        return 1;
    }
    return 0;
}
