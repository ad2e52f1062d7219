#pragma once
// The main window: a maximised frame with the load and header buttons, the "Flip" check
// box and the two contrast scroll bars on a top panel, the "Datei" and "Ansicht" menus
// and a status line (with the readout of the pixel under the mouse) around the area that
// holds the image window. It owns the image buffer, the settings, the image window and
// what is on display.
#include <QMainWindow>
#include <QPoint>

#include <memory>
#include <optional>
#include <string>

#include "core/imgbuffer.h"
#include "core/pixelreadout.h"
#include "display/colortable.h"
#include "display/levels.h"
#include "platform/opendialog.h"
#include "ui/configoptions.h"
#include "ui/imgwin.h"

class QAction;
class QCheckBox;
class QLabel;
class QMdiArea;
class QMenu;
class QScrollBar;
class QStatusBar;
class QToolButton;
class TFitsinfoform;

inline constexpr const char* kOpenDialogFilter
        = "Fits Dateien (*.fit,*.fits,*.fts)|*.fit;*.fits;*.fts|BMP Dateien (*.bmp)|*.bmp|Alle Dateien|*.*";

class TMainform : public QMainWindow {
    Q_OBJECT

public:
    // headerWindow lists the header of each FITS file loaded; it outlives this window.
    explicit TMainform(TFitsinfoform& headerWindow);
    ~TMainform() override;

    void FormCreate();
    void FormCloseQuery(bool& canClose);
    // Runs the file dialog and loads the chosen file.
    void Load1Click();
    // Loads and shows one file as the load command does once the dialog has named it.
    void LoadImage(const std::string& name);
    // The two levels from the scroll-bar positions and the image's MaxValue; also shown
    // in the level labels.
    DisplayLevels Getlevels();
    void UpperscrollbarChange();
    void LowerScrollBarChange();
    void FlipcheckClick();
    void Fitsheaderanzeigen1Click();
    void Exit1Click();
    // The "Ansicht" commands; without an image window they do nothing.
    void Vergroessern1Click();
    void Verkleinern1Click();
    void Originalgroesse1Click();
    void GanzesBild1Click();

    // Controls; each also carries its name as its object name.
    QWidget* Panel1;
    QToolButton* Loadbutton;
    QToolButton* InfoButton;
    QCheckBox* Flipcheck;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label5;
    QScrollBar* Upperscrollbar;
    QLabel* LblUpper;
    QScrollBar* LowerScrollBar;
    QLabel* LblLower;
    QStatusBar* StatusBar1;
    QLabel* ReadoutPanel;  // the pixel under the mouse, right of the "Status" panel
    QMenu* File1;
    QAction* Load1;                // shared by the menu entry and Loadbutton
    QAction* Fitsheaderanzeigen1;  // shared by the menu entry and InfoButton
    QAction* Exit1;
    QMenu* View1;  // "Ansicht"
    QAction* Vergroessern1;
    QAction* Verkleinern1;
    QAction* Originalgroesse1;
    QAction* GanzesBild1;
    QMdiArea* ClientArea;  // the frame's client area, home of the image window
    TOpenDialog OpenDialog1;

    // State of the run.
    std::unique_ptr<Timgbuffer> ImageBuffer;
    std::unique_ptr<TConfigOptions> ConfigOptions;
    // The one image window, none until the first successful load; the client area
    // deletes it with this window.
    Timgform1* ImageWindow = nullptr;
    // The screen's hardware palette size, the colour table and what is on display.
    std::int32_t PaletteSize = 0;
    PaletteColours ColorTable {};
    DisplayState Display;
    bool ImageLoaded = false;
    std::string LastDir;  // directory of the file last loaded, with its trailing "/"
    // What the readout makes of the image last loaded (nothing after a failed load), and
    // which file row the buffer holds first.
    ImageReadout Readout;
    BufferRowOrder RowOrder = BufferRowOrder::LastFileRowFirst;
    // The image window shows the buffer's pixels as they are: a new contrast needs no
    // new look at them. False after every load (failed ones too) and flip.
    bool PixelsShown = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A file dropped on the window opens as if chosen with "Bild laden".
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreatePanel();
    void CreateMenu();
    void CreateStatusBar();
    void ConnectEvents();
    void ShowCurrentImage();
    // The readout panel for the picture pixel (column, buffer row, from 0) under the mouse.
    void ShowReadout(std::optional<QPoint> pixel);

    TFitsinfoform& Fitsinfoform;
};
