#pragma once
// The image window: a child window of the main frame that shows the current display
// bitmap unscaled at its top-left corner, sized to it, captioned with the file name and
// the observation time.
#include <QMdiSubWindow>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/imgbuffer.h"
#include "display/bitmap256.h"

class QMdiArea;

// What the image windows show: the palette every picture is coloured with, made once at
// start, and the picture on show, replaced by every ShowImage. The main window owns it;
// it outlives the image window that showed the picture.
struct DisplayState {
    Palette DisplayPalette;
    std::unique_ptr<TBitmap256> DisplayBitmap;
};

// A control that leaves its painting and mouse buttons to its form.
class TPaintBox : public QWidget {
public:
    using QWidget::QWidget;

    std::function<void(QPainter&)> OnPaint;
    std::function<void(QMouseEvent&)> OnMouseDown;
    std::function<void(QMouseEvent&)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class Timgform1 : public QMdiSubWindow {
    Q_OBJECT

public:
    // Created visible inside area, where the area puts a new child window; it shows the
    // pictures of display.
    Timgform1(QMdiArea* area, DisplayState& display);

    // Renders image between the two levels into a new DisplayBitmap, sizes the client
    // area to it, sets the caption and paints it before returning. A picture that cannot
    // be made is reported with kCreateBitmapErrorMessage.
    void ShowImage(const Timgbuffer& image, std::int32_t lower, std::int32_t upper);

    void PaintBox1Paint(QPainter& canvas);
    void PaintBox1MouseDown(QMouseEvent& event);
    void PaintBox1MouseUp(QMouseEvent& event);

    TPaintBox* PaintBox1;

protected:
    // Closing a child window only minimises it; the main window keeps using it.
    void closeEvent(QCloseEvent* event) override;

private:
    void SetClientSize(int width, int height);

    DisplayState& display_;
};

// The caption of an image window: the file name without its directory, a blank, and
// the observation time text.
std::string ImageCaption(const Timgbuffer& image);
