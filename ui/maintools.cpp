// What the main window shows beside the image window: the histogram and overview tool
// windows, the readout of the pixel under the mouse and the zoom in the status line.
#include <QAction>
#include <QLabel>

#include "core/readouttext.h"
#include "display/zoom.h"
#include "ui/fitsmain1.h"
#include "ui/histogramwindow.h"
#include "ui/overviewwindow.h"

void TMainform::Histogramm1Click()
{
    // Follows the menu entry's check. The window is shown before UpdateHistogram, which does
    // nothing while it is hidden.
    if (!contrastMenu_.histogram->isChecked()) {
        histogramWindow_->hide();
        return;
    }
    histogramWindow_->show();
    histogramWindow_->raise();
    UpdateHistogram();
}

void TMainform::UpdateHistogram()
{
    if (!histogramWindow_->isVisible())
        return;                     // made when shown
    if (imageWindow_ == nullptr) {  // no image shown yet
        histogramWindow_->Clear();
        return;
    }
    // histogramLoad_ remembers which load the window shows, so further calls for the same load do
    // no work; a new load number refills it with integer or float counts, chosen by the image's
    // format.
    if (histogramLoad_ != document_.LoadNumber()) {
        if (document_.Image().Format == PixelFormat::Integer)
            histogramWindow_->ShowHistogram(document_.Histogram());
        else
            histogramWindow_->ShowFloatHistogram(document_.FloatCounts());
        histogramLoad_ = document_.LoadNumber();
    }
}

void TMainform::Uebersicht1Click()
{
    if (!overview_->isChecked()) {
        overviewWindow_->hide();
        return;
    }
    overviewWindow_->show();
    overviewWindow_->raise();
    // The overview is filled only when an image window exists and the document holds an image;
    // otherwise it keeps what it showed before.
    if (imageWindow_ != nullptr && document_.HasImage())
        UpdateOverview(ShownLevels());
}

void TMainform::UpdateOverview(PhysicalLevels levels)
{
    if (!overviewWindow_->isVisible())
        return;  // made when shown
    // The same generation means the overview already holds this image, so only levels, palette or
    // stretch are redrawn; a newer generation rebuilds the whole picture and records it.
    if (overviewGeneration_ == shownGeneration_) {
        overviewWindow_->ShowLevels(levels.lower, levels.upper, view_.palette, view_.stretch);
    } else {
        overviewWindow_->ShowImage(document_, levels.lower, levels.upper, view_.palette, view_.stretch);
        overviewGeneration_ = shownGeneration_;
    }
    ShowView();
}

void TMainform::ShowView()
{
    if (imageWindow_ == nullptr)
        return;
    // The zoom text needs only the image window; the frame in the overview is moved only while
    // that window is visible.
    zoomPanel_->setText(QString::fromStdString(ZoomText(picture_.Zoom())));
    if (overviewWindow_->isVisible())
        overviewWindow_->ShowVisiblePart(imageWindow_->VisiblePicturePart());
}

void TMainform::ShowReadout(std::optional<QPoint> pixel)
{
    std::string text;
    // An empty optional leaves the text empty and so clears the readout.
    if (pixel)
        text = StatusText(document_.ReadPicturePixel(pixel->x(), pixel->y()));
    readoutPanel_->setText(QString::fromStdString(text));
}
