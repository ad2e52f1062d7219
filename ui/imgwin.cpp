#include "ui/imgwin.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPainter>

#include "platform/messages.h"
#include "ui/formfont.h"

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (OnPaint)
        OnPaint(painter);
}

void TPaintBox::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown)
        OnMouseDown(*event);
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp)
        OnMouseUp(*event);
}

Timgform1::Timgform1(QMdiArea* area, DisplayState& display)
    : QMdiSubWindow(nullptr,
                    Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                            | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint |
                            // a single border the user cannot drag
                            Qt::MSWindowsFixedSizeDialogHint),
      PaintBox1(new TPaintBox), display_(display)
{
    UseFormFont(*this);
    setWindowTitle(QStringLiteral("imgform1"));
    PaintBox1->OnPaint = [this](QPainter& canvas) { PaintBox1Paint(canvas); };
    PaintBox1->OnMouseDown = [this](QMouseEvent& event) { PaintBox1MouseDown(event); };
    PaintBox1->OnMouseUp = [this](QMouseEvent& event) { PaintBox1MouseUp(event); };
    setWidget(PaintBox1);
    area->addSubWindow(this);
    show();
    SetClientSize(452, 346);
}

void Timgform1::ShowImage(const Timgbuffer& image, std::int32_t lower, std::int32_t upper)
{
    std::unique_ptr<TBitmap256>& bitmap = display_.DisplayBitmap;
    bitmap.reset();  // at most one display bitmap exists at a time
    bitmap = std::make_unique<TBitmap256>();
    if (!bitmap->Render(image, lower, upper, display_.DisplayPalette))
        ShowMessage(kCreateBitmapErrorMessage);
    SetClientSize(bitmap->Width(), bitmap->Height());
    setWindowTitle(QString::fromStdString(ImageCaption(image)));
    PaintBox1->repaint();  // paints through PaintBox1Paint now, not when the system asks
}

void Timgform1::PaintBox1Paint(QPainter& canvas)
{
    if (display_.DisplayBitmap)
        display_.DisplayBitmap->Draw(canvas, QPoint(0, 0));
}

// The picture takes no mouse commands; accepting the event keeps it from the frame.
void Timgform1::PaintBox1MouseDown(QMouseEvent& event) { event.accept(); }
void Timgform1::PaintBox1MouseUp(QMouseEvent& event) { event.accept(); }

void Timgform1::closeEvent(QCloseEvent* event)
{
    event->ignore();
    showMinimized();
}

void Timgform1::SetClientSize(int width, int height)
{
    // A minimised or maximised window keeps the size its state gives it.
    if (isMinimized() || isMaximized())
        return;
    const QMargins frame = contentsMargins();
    const QSize wanted(width + frame.left() + frame.right(), height + frame.top() + frame.bottom());
    // No narrower than the caption bar allows; a narrow picture then sits at the left.
    resize(wanted.expandedTo(minimumSizeHint()));
}

std::string ImageCaption(const Timgbuffer& image)
{
    const std::string& name = image.FileName;
    return name.substr(name.rfind('/') + 1) + " " + image.ObsText;
}
