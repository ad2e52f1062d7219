#pragma once
// The main window: a maximised frame with the load and header buttons, the "Flip" check
// box and the two contrast scroll bars on a top panel, the "Datei", "Ansicht" and "Bild" menus
// and a status line (with the readout of the pixel under the mouse) around the area that
// holds the image window. It owns the image buffer, the settings, the image window, the
// histogram window and what is on display.
//
// The levels come from the scroll bars (Getlevels) until an automatic choice or a drag in
// the histogram sets them directly; they stay set through flips and zooms until the user
// moves a scroll bar, from when on the scroll bars rule again.
#include <QMainWindow>
#include <QPoint>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/imagechoice.h"
#include "core/imgbuffer.h"
#include "core/pixelreadout.h"
#include "display/autolevels.h"
#include "display/colortable.h"
#include "display/levels.h"
#include "display/stretch.h"
#include "platform/opendialog.h"
#include "ui/colortablemenu.h"
#include "ui/configoptions.h"
#include "ui/imgwin.h"
#include "ui/preferences.h"

class QAction;
class QCheckBox;
class QLabel;
class QMdiArea;
class QMenu;
class QScrollBar;
class QStatusBar;
class QToolButton;
class ImageMenu;
class TFitsinfoform;
class THistogramWindow;
class TOverviewWindow;

inline constexpr const char* kOpenDialogFilter
        = "Fits Dateien (*.fit,*.fits,*.fts)|*.fit;*.fits;*.fts|BMP Dateien (*.bmp)|*.bmp|Alle Dateien|*.*"
          "|Komprimierte Dateien (*.fz,*.gz)|*.fz;*.gz";
inline constexpr const char* kColorTableDialogFilter = "Farbtabellen (*.pal)|*.pal|Alle Dateien|*.*";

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
    // Loads and shows one file as the load command does once the dialog has named it: its
    // first image, or the image choice names ("Bild" menu).
    void LoadImage(const std::string& name, const ImageChoice& choice = ImageChoice());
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
    // The contrast commands of "Ansicht". An automatic choice sets the levels of the
    // current load directly and is remembered for "Bei jedem Laden anwenden"; without an
    // image it does nothing.
    void AutoContrastClick(AutoContrast choice);
    // The picture is shown along stretch from now on.
    void StretchClick(Stretch stretch);
    // Runs the colour-table dialog and uses the chosen table (reversed while "Invertiert"
    // is checked); an unreadable one is reported and changes nothing.
    void FarbtabelleLaden1Click();
    void Graustufen1Click();
    // A table of the "Farbtabelle" submenu (file; empty for the grey ramp) is used from now on,
    // reversed while "Invertiert" is checked; an unreadable one is reported and changes nothing.
    void ColorTableEntryClick(const std::string& file);
    // Reverses the colour table in use.
    void Invertiert1Click();
    // Shows or hides the histogram window as the entry's check says.
    void Histogramm1Click();
    // The preferences as the menus and "Flip" show them now.
    Preferences CurrentPreferences() const;
    // Shows the preferences in the menus and "Flip" and uses them (colour table, stretch,
    // the choice repeated on load); writes nothing. A colour table that cannot be read
    // leaves the grey ramp.
    void ApplyPreferences(const Preferences& preferences);
    // Shows or hides the overview window as the entry's check says.
    void Uebersicht1Click();
    // Sets both levels directly, as an automatic choice does: the labels show them, the
    // scroll bars move (without taking over) to the positions nearest them and the picture
    // is shown with them. Nothing without an image.
    void SetLevels(DisplayLevels levels);
    // The levels shown, in the units of the readout: physical values (BZERO + BSCALE ×
    // stored) of integer levels, a float image's levels as they are.
    PhysicalLevels LevelsInReadoutUnits();
    // Sets both levels given in the units of the readout, as SetLevels does: integer images
    // take the held levels nearest them, float images the values themselves.
    void SetPhysicalLevels(PhysicalLevels levels);
    // "Grenzen eingeben …": the levels dialog, its levels set; nothing without an image.
    void GrenzenEingeben1Click();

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
    QMenu* ZoomBeimLaden1;                                            // "Zoom beim Laden"
    std::array<QAction*, std::size(kZoomsOnLoad)> ZoomOnLoadChoices;  // in kZoomsOnLoad order
    QMenu* Automatisch1;                                              // "Automatischer Kontrast"
    std::array<QAction*, std::size(kAutoContrasts)> AutoChoices;      // in kAutoContrasts order
    QAction* BeiJedemLaden1;
    QAction* GrenzenEingeben1;  // "Grenzen eingeben …", after "Automatischer Kontrast"
    QMenu* Skalierung1;
    std::array<QAction*, std::size(kStretches)> StretchChoices;  // in kStretches order
    QAction* FarbtabelleLaden1;
    QAction* Graustufen1;
    ColorTableMenu ColorTables;  // "Farbtabelle"
    QAction* Invertiert1;
    QAction* Histogramm1;
    THistogramWindow* HistogramWindow;  // a tool window of this one, hidden at start
    QAction* Uebersicht1;               // "Übersicht", checkable, off, key U
    TOverviewWindow* OverviewWindow;    // a tool window of this one, hidden at start
    ImageMenu* ImageMenu1;              // "Bild": the file's image HDUs and a cube's planes
    QLabel* ZoomPanel;                  // the zoom of the picture shown, in the status line
    QMdiArea* ClientArea;               // the frame's client area, home of the image window
    TOpenDialog OpenDialog1;
    TOpenDialog ColorTableDialog;  // starts in the folder of the shipped tables

    // State of the run.
    std::unique_ptr<Timgbuffer> ImageBuffer;
    std::unique_ptr<TConfigOptions> ConfigOptions;
    // The one image window, none until the first successful load; the destructor deletes
    // it first.
    Timgform1* ImageWindow = nullptr;
    // The screen's hardware palette size, the colour table and what is on display.
    std::int32_t PaletteSize = 0;
    PaletteColours ColorTable {};
    std::string ColorTableFile;  // the file ColorTable was read from; empty for the grey ramp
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
    // The levels set directly (automatic choice, histogram drag) while no scroll bar has
    // been moved since; none while the scroll bars rule, and after every load.
    std::optional<DisplayLevels> ChosenLevels;
    // The same for float images, in physical units (typed levels).
    std::optional<PhysicalLevels> ChosenFloatLevels;
    // The last automatic choice made, for "Bei jedem Laden anwenden".
    std::optional<AutoContrast> LastAutoChoice;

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
    // The levels to show: the ones set directly, else Getlevels'; the labels show them.
    DisplayLevels CurrentLevels();
    // The levels shown, in the units of the pixels: CurrentLevels' for integer images; for
    // float images the bars' rule over their defined range. The labels show them.
    PhysicalLevels ShownLevels();
    // The counts and automatic levels of the current load, made on first use.
    const AutoLevels& LevelsOfLoad();
    // Forgets what was made of the last load (the buffer changes).
    void ForgetLoad();
    void MoveScrollBarsTo(DisplayLevels levels);
    void UseColorTable(const PaletteColours& table, const std::string& file);
    // The histogram window, when shown, draws the current load's histogram (made once per
    // load) or the empty state.
    void UpdateHistogram();
    // The overview window, when shown, shows the picture at levels and the visible part.
    void UpdateOverview(PhysicalLevels levels);
    // The zoom panel and the overview's frame follow the image window's view.
    void ShowView();
    // The user changed a preference: the preferences file gets them all.
    void SavePreferences();
    ZoomOnLoad ChosenZoomOnLoad() const;
    // The readout panel for the picture pixel (column, buffer row, from 0) under the mouse.
    void ShowReadout(std::optional<QPoint> pixel);

    TFitsinfoform& Fitsinfoform;
    std::optional<AutoLevels> loadLevels_;
    bool histogramMade_ = false;    // the histogram window has the current load's
    bool overviewCurrent_ = false;  // the overview window shows the pixels on show
};
