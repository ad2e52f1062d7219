#pragma once
// The main window: a maximised frame with the load and header buttons, the "Flip" check
// box and the two contrast scroll bars on a top panel, the "Datei" menu and a status
// line around the area that holds the image window.
#include <QMainWindow>

#include <memory>
#include <string>

#include "core/imgbuffer.h"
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

inline constexpr const char* kOpenDialogFilter
        = "Fits Dateien (*.fit,*.fits,*.fts)|*.fit;*.fits;*.fts|BMP Dateien (*.bmp)|*.bmp|Alle Dateien|*.*";

class TMainform : public QMainWindow {
    Q_OBJECT

public:
    TMainform();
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
    QMenu* File1;
    QAction* Load1;
    QAction* Fitsheaderanzeigen1;
    QAction* Exit1;
    QMdiArea* ClientArea;  // the frame's client area, home of the image window
    TOpenDialog OpenDialog1;

    bool ImageLoaded = false;
    std::string LastDir;  // directory of the file last loaded, with its trailing "/"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreatePanel();
    void CreateMenu();
    void CreateStatusBar();
    void ConnectEvents();
    void ShowCurrentImage();
};

// Module state of the main window, created by its FormCreate and released with it.
extern std::unique_ptr<Timgbuffer> ImageBuffer;
extern std::unique_ptr<TConfigOptions> ConfigOptions;
// The one image window, none until the first successful load. Its parent, the client
// area, deletes it with the main window.
extern Timgform1* ImageWindow;
