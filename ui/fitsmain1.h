#pragma once
// The main window: a maximised frame with the top panel (load and header buttons, "Flip",
// the two contrast scroll bars), the "Datei", "Ansicht" and "Bild" menus and a status line
// (with the readout of the pixel under the mouse) around the area that holds the image
// window.
// It assembles them: the image and its load live in an ImageDocument, the choices of how
// to see it in a ViewState, the picture on show in PictureTiles; the windows are told
// what they need.
//
// Where its parts live: the window and the load sequence here, the menu commands in
// ui/maincommands.cpp, the levels and colours in ui/mainlevels.cpp, the tool windows and
// the status line in ui/maintools.cpp.
//
// The levels come from the scroll bars (Getlevels) until an automatic choice, levels typed
// or a drag in the histogram set them directly; they stay set through flips and zooms until the user
// moves a scroll bar, from when on the scroll bars rule again.
#include <QMainWindow>
#include <QPoint>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/imagedocument.h"
#include "display/picturetiles.h"
#include "platform/opendialog.h"
#include "ui/colortablemenu.h"
#include "ui/configoptions.h"
#include "ui/contrastmenu.h"
#include "ui/imgwin.h"
#include "ui/mainpanel.h"
#include "ui/preferences.h"
#include "ui/viewmenu.h"
#include "ui/viewstate.h"

class QAction;
class QLabel;
class QMdiArea;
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
    // Loads and shows one file as the load command does once the dialog has named it;
    // choice names another HDU or plane than the first image.
    void LoadImage(const std::string& name, const ImageChoice& choice = {});
    // The two levels from the scroll-bar positions and the image's MaxValue; also shown
    // in the level labels.
    DisplayLevels Getlevels();
    // The preferences as the menus and "Flip" show them now.
    Preferences CurrentPreferences() const;
    // Shows the preferences in the menus and "Flip" and uses them (colour table, stretch,
    // the choice repeated on load); writes nothing. A colour table that cannot be read
    // leaves the grey ramp.
    void ApplyPreferences(const Preferences& preferences);
    // Sets both levels directly, as an automatic choice does: the labels show them, the
    // scroll bars move (without taking over) to the positions nearest them and the picture
    // is shown with them. Nothing without an image.
    void SetLevels(DisplayLevels levels);
    // The same in the pixels' physical units, for any image: float images' levels too. The
    // scroll bars of a float image stay where they are.
    void SetPhysicalLevels(PhysicalLevels levels);

    // What the window holds, for those who look (tests, benchmarks); the controls are
    // found by their object names.
    const ImageDocument& Document() const { return document_; }
    const Timgbuffer& ImageBuffer() const { return document_.Image(); }
    // The one image window, none until the first successful load.
    Timgform1* ImageWindow() const { return imageWindow_; }
    // The picture on show (its zoom outlives every image window).
    const PictureTiles& Picture() const { return picture_; }
    const ViewState& View() const { return view_; }
    // The screen's hardware palette size, settled when the window is made.
    std::int32_t PaletteSize() const { return paletteSize_; }
    // Directory of the file last loaded, with its trailing "/".
    const std::string& LastDir() const { return lastDir_; }
    THistogramWindow& HistogramWindow() const { return *histogramWindow_; }
    TOverviewWindow& OverviewWindow() const { return *overviewWindow_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // A file dropped on the window opens as if chosen with "Bild laden".
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What the commands and controls do; each is connected where its command is made.
    //
    // Runs the file dialog and loads the chosen file.
    void Load1Click();
    void UpperscrollbarChange();
    void LowerScrollBarChange();
    void FlipcheckClick();
    void Fitsheaderanzeigen1Click();
    void Exit1Click();
    // The "Ansicht" zoom commands, enabled while an image is shown.
    void Vergroessern1Click();
    void Verkleinern1Click();
    void Originalgroesse1Click();
    void GanzesBild1Click();
    // The contrast commands of "Ansicht", enabled while an image is shown. An automatic
    // choice sets the levels of the current load directly and is remembered for "Bei
    // jedem Laden anwenden".
    void AutoContrastClick(AutoContrast choice);
    // "Grenzen eingeben …": the levels dialog, in the units of the readout; the levels typed
    // are set as an automatic choice sets them.
    void GrenzenEingeben1Click();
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
    // Shows or hides the overview window as the entry's check says.
    void Uebersicht1Click();

    // The menus and their commands: one block each (ui/maincommands.cpp).
    void CreateFileMenu();
    void CreateViewMenu();
    void CreateContrastCommands(QMenu& view);
    // "Bild": another HDU or plane of the file shown is loaded when the menu asks.
    void CreateImageMenu();
    void CreateStatusBar();
    void ConnectPanel();
    void ConnectToolWindows();
    // Commands that act on the image are enabled while one is shown.
    void EnableImageCommands();

    void ShowLoadFailure(const ImageLoadResult& result, const std::string& name);
    void MakeImageWindow();
    void ShowCurrentImage();
    // The levels to show: the ones set directly, else Getlevels'; the labels show them.
    DisplayLevels CurrentLevels();
    void ShowHeldLevels(DisplayLevels levels);
    PhysicalLevels BarLevels();
    // The levels shown, in the units of the pixels: CurrentLevels' for integer images; for
    // float images the ones set directly, else the bars' rule over their defined range.
    // The labels show them.
    PhysicalLevels ShownLevels();
    // The levels shown in the units of the readout: an integer image's held levels as
    // physical values (BZERO + BSCALE × stored), a float image's as they are.
    PhysicalLevels LevelsInReadoutUnits();
    // Levels in the pixels' units set directly (an automatic or typed choice): kept in the
    // view state, the scroll bars moved (without taking over) to the positions nearest
    // them, and shown. HoldLevels does all but show them.
    void ChooseLevels(PhysicalLevels levels);
    void HoldLevels(PhysicalLevels levels);
    void MoveScrollBarsTo(LevelPositions positions);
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
    MainPanel panel_ {};
    QMdiArea* clientArea_ = nullptr;
    QLabel* readoutPanel_ = nullptr;
    QLabel* zoomPanel_ = nullptr;
    QAction* load_ = nullptr;    // Load1, shared by the menu entry and the load button
    QAction* header_ = nullptr;  // Fitsheaderanzeigen1, shared with the header button
    ViewMenu viewMenu_ {};
    ContrastMenu contrastMenu_ {};
    ColorTableMenu colorTables_;   // "Farbtabelle"
    QAction* overview_ = nullptr;  // Uebersicht1
    ZoomOnLoadMenu zoomOnLoad_ {};
    ImageMenu* imageMenu_ = nullptr;               // "Bild": the file's image HDUs and a cube's planes
    std::vector<QAction*> imageCommands_;          // enabled while an image is shown
    THistogramWindow* histogramWindow_ = nullptr;  // a tool window of this one, hidden at start
    TOverviewWindow* overviewWindow_ = nullptr;    // a tool window of this one, hidden at start
    TOpenDialog openDialog_;
    TOpenDialog colorTableDialog_;  // starts in the folder of the shipped tables
    std::unique_ptr<TConfigOptions> configOptions_;

    ImageDocument document_;
    ViewState view_;
    PictureTiles picture_;
    Timgform1* imageWindow_ = nullptr;
    std::int32_t paletteSize_ = 0;
    std::string lastDir_;
    // The generation of the pixels the image window and the overview show (a new contrast
    // needs no new look at pixels of the document's generation), and the load whose
    // histogram the histogram window draws.
    std::uint64_t shownGeneration_ = 0;
    std::uint64_t overviewGeneration_ = 0;
    std::uint64_t histogramLoad_ = 0;
};
