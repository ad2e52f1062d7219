// view_bench FILE [REPEATS]: what the viewer costs on one FITS file, in a main window of
// 1920 × 1080 on the offscreen platform. Prints one line per measurement with the median
// of REPEATS runs (15 by default) and the image size:
//   plain load             the file read into a buffer as the viewer reads it (LoadFits, or the
//                          second reader for float and other images), for comparison
//   first picture          the load command until its picture is painted, and its ratio to the plain load
//   contrast step 1:1      one contrast scroll-bar step until the picture is painted again
//   contrast step fit      the same at "Ganzes Bild"
//   scroll step 1:1        one step of the mouse wheel over the client area until painted
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/imagefile.h"
#include "core/imgbuffer.h"
#include "platform/messages.h"
#include "ui/fitsinfo.h"
#include "ui/fitsmain1.h"
#include "ui/velmoraapp.h"

namespace {
// A control of the main window, found by its object name.
template <typename T> T* Named(const QObject& form, const char* name)
{
    return form.findChild<T*>(QString::fromLatin1(name));
}

using Clock = std::chrono::steady_clock;

double MillisecondsOf(const std::function<void()>& run)
{
    const Clock::time_point start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    return times.size() % 2 == 1 ? times[middle] : (times[middle - 1] + times[middle]) / 2.0;
}

std::string ImageSize(const Timgbuffer& image)
{
    return std::to_string(image.Width) + " x " + std::to_string(image.Height) + ", "
            + std::to_string(8 * image.PixelSize()) + "-bit";
}

void Report(const char* what, double median, const std::string& size)
{
    std::printf("%-20s median %9.3f ms  (%s)\n", what, median, size.c_str());
}

// Moves the upper contrast bar one step, back and forth about the middle of its range;
// each step renders and paints before setValue returns.
double ContrastStep(TMainform& form, int repeats)
{
    std::vector<double> times;
    QScrollBar& bar = *Named<QScrollBar>(form, "Upperscrollbar");
    for (int k = 0; k < repeats; ++k) {
        const int position = k % 2 == 0 ? 61 : 60;
        times.push_back(MillisecondsOf([&] {
            bar.setValue(position);
            QApplication::processEvents();
        }));
    }
    return Median(times);
}

// One wheel step down over the client area, then the paint of what came into view.
double ScrollStep(TMainform& form, int repeats)
{
    QWidget* viewport = Named<QMdiArea>(form, "ClientArea")->viewport();
    const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
    std::vector<double> times;
    for (int k = 0; k < repeats; ++k) {
        QWheelEvent wheel(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        times.push_back(MillisecondsOf([&] {
            QApplication::sendEvent(viewport, &wheel);
            QApplication::processEvents();
        }));
    }
    return Median(times);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: view_bench FILE [REPEATS]\n", stderr);
        return 2;
    }
    const std::string file = argv[1];
    const int repeats = argc > 2 ? std::max(1, std::stoi(argv[2])) : 15;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TVelmoraApplication application(argc, argv);
    Messages().showMessage
            = [](const std::string& text) { std::fprintf(stderr, "view_bench: %s\n", text.c_str()); };

    TFitsinfoform infoform;
    TMainform form(infoform);
    form.resize(1920, 1080);
    form.show();
    QApplication::processEvents();
    // The plain load and the load command take turns, so that both meet the same state of
    // the machine (page cache, other programs).
    std::vector<double> loads;
    std::vector<double> firstPictures;
    std::string size;
    for (int k = 0; k < repeats; ++k) {
        {
            Timgbuffer buffer;
            loads.push_back(MillisecondsOf([&] {
                LoadImageFile(buffer, file, BufferRowOrder::LastFileRowFirst, ImageChoice(),
                              HduListing::Skipped);
            }));
            size = ImageSize(buffer);
        }
        firstPictures.push_back(MillisecondsOf([&] {
            form.LoadImage(file);
            QApplication::processEvents();
        }));
    }
    if (!form.Document().HasImage()) {
        std::fprintf(stderr, "view_bench: %s did not load\n", file.c_str());
        return 1;
    }
    const double load = Median(loads);
    const double firstPicture = Median(firstPictures);
    Report("plain load", load, size);
    std::printf("%-20s median %9.3f ms  (%s), %.2f x the plain load\n", "first picture", firstPicture,
                size.c_str(), firstPicture / load);

    Report("contrast step 1:1", ContrastStep(form, repeats), size);
    Named<QAction>(form, "GanzesBild1")->trigger();
    QApplication::processEvents();
    Report("contrast step fit", ContrastStep(form, repeats), size);
    Named<QAction>(form, "Originalgroesse1")->trigger();
    Named<QMdiArea>(form, "ClientArea")->horizontalScrollBar()->setValue(0);
    Named<QMdiArea>(form, "ClientArea")->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    Report("scroll step 1:1", ScrollStep(form, repeats), size);
    return 0;
}
