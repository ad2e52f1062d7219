// The main window's menus and status line: each command made, keyed, added and connected
// in one block; the commands that act on the image are enabled while one is shown.
#include <QAction>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>

#include "support/exedir.h"
#include "ui/fitsmain1.h"
#include "ui/histogramwindow.h"
#include "ui/imagemenu.h"
#include "ui/menucommands.h"
#include "ui/overviewwindow.h"

namespace {
constexpr int kStatusBarHeight = 19;

// A picture of two states (normal, disabled) from the resources.
QIcon TwoStatePicture(const QString& picture)
{
    // Qt draws the Disabled pixmap while the action is disabled, so EnableImageCommands switches
    // the buttons between these two pictures.
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/ui/%1.xpm").arg(picture)), QIcon::Normal);
    icon.addPixmap(QPixmap(QStringLiteral(":/ui/%1_disabled.xpm").arg(picture)), QIcon::Disabled);
    return icon;
}

// A command with its menu text, button picture and hint, for a menu entry and a button.
QAction* MakeCommand(QObject* parent, const QString& name, const QString& text, const QString& picture,
                     const QString& hint)
{
    QAction* action = MakeMenuCommand(*parent, name, text);
    action->setIcon(TwoStatePicture(picture));
    action->setToolTip(hint);
    action->setIconVisibleInMenu(false);  // the menu shows the text alone
    return action;
}
}  // namespace

void TMainform::CreateFileMenu()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("Datei"));
    file->setObjectName(QStringLiteral("File1"));

    // The load and header commands carry pictures and hints for their buttons; Exit is made with
    // MakeMenuCommand alone and so has neither.
    load_ = MakeCommand(this, QStringLiteral("Load1"), QStringLiteral("Bild laden"), QStringLiteral("open"),
                        QStringLiteral("Bild laden"));
    file->addAction(load_);
    connect(load_, &QAction::triggered, this, &TMainform::Load1Click);

    header_ = MakeCommand(this, QStringLiteral("Fitsheaderanzeigen1"), QStringLiteral("Fitsheader anzeigen"),
                          QStringLiteral("header"), QStringLiteral("FITS Header anzeigen"));
    file->addAction(header_);
    connect(header_, &QAction::triggered, this, &TMainform::Fitsheaderanzeigen1Click);

    QAction* exit = MakeMenuCommand(*this, QStringLiteral("Exit1"), QStringLiteral("Beenden"));
    file->addAction(exit);
    connect(exit, &QAction::triggered, this, &TMainform::Exit1Click);
}

void TMainform::CreateViewMenu()
{
    viewMenu_ = AddViewMenu(*menuBar(), *this);
    connect(viewMenu_.zoomIn, &QAction::triggered, this, &TMainform::Vergroessern1Click);
    connect(viewMenu_.zoomOut, &QAction::triggered, this, &TMainform::Verkleinern1Click);
    connect(viewMenu_.originalSize, &QAction::triggered, this, &TMainform::Originalgroesse1Click);
    connect(viewMenu_.wholeImage, &QAction::triggered, this, &TMainform::GanzesBild1Click);
    // This assignment replaces the whole list and must come before CreateContrastCommands, which
    // appends the contrast choices and the typed-levels command to it.
    imageCommands_ = {viewMenu_.zoomIn, viewMenu_.zoomOut, viewMenu_.originalSize, viewMenu_.wholeImage};

    CreateContrastCommands(*viewMenu_.menu);

    // The overview command is made with a trailing true, and ConnectToolWindows unticks it when
    // the overview window closes, so the tick follows the window.
    overview_ = MakeMenuCommand(*this, QStringLiteral("Uebersicht1"), QStringLiteral("Übersicht"), true);
    GiveApplicationKeys(*overview_, {QKeySequence(Qt::Key_U)});
    viewMenu_.menu->addAction(overview_);
    connect(overview_, &QAction::triggered, this, &TMainform::Uebersicht1Click);

    viewMenu_.menu->addSeparator();
    zoomOnLoad_ = AddZoomOnLoadMenu(*viewMenu_.menu, *this);
    // Picking a zoom-on-load choice saves the preferences straight away.
    for (QAction* choice : zoomOnLoad_.choices)
        connect(choice, &QAction::triggered, this, &TMainform::SavePreferences);
}

void TMainform::CreateContrastCommands(QMenu& view)
{
    contrastMenu_ = AddContrastEntries(view, *this);
    // Entry k runs kAutoContrasts[k]: the choices must be in the same order as that table and no
    // more in number; k is captured by value for each entry.
    for (std::size_t k = 0; k < contrastMenu_.choices.size(); ++k) {
        connect(contrastMenu_.choices[k], &QAction::triggered, this,
                [this, k] { AutoContrastClick(kAutoContrasts[k]); });
        imageCommands_.push_back(contrastMenu_.choices[k]);
    }
    // Ticking or unticking the apply-on-load entry is saved at once, like the chosen automatic
    // contrast in AutoContrastClick.
    connect(contrastMenu_.applyOnLoad, &QAction::triggered, this, &TMainform::SavePreferences);

    connect(contrastMenu_.typedLevels, &QAction::triggered, this, &TMainform::GrenzenEingeben1Click);
    imageCommands_.push_back(contrastMenu_.typedLevels);

    // The stretch entries map to kStretches by index in the same way, but they are not added to
    // imageCommands_ and so stay enabled when no image is shown.
    for (std::size_t k = 0; k < contrastMenu_.stretches.size(); ++k)
        connect(contrastMenu_.stretches[k], &QAction::triggered, this,
                [this, k] { StretchClick(kStretches[k]); });

    connect(contrastMenu_.loadColorTable, &QAction::triggered, this, &TMainform::FarbtabelleLaden1Click);
    connect(contrastMenu_.grey, &QAction::triggered, this, &TMainform::Graustufen1Click);
    connect(contrastMenu_.inverted, &QAction::triggered, this, &TMainform::Invertiert1Click);

    // Each table entry's lambda reads colorTables_.files[k] only when triggered, so it takes
    // whatever that member holds at the moment of the click.
    colorTables_ = AddColorTableMenu(view, contrastMenu_.loadColorTable, *this, ProgramDirectory());
    connect(colorTables_.grey, &QAction::triggered, this, [this] { ColorTableEntryClick({}); });
    for (std::size_t k = 0; k < colorTables_.tables.size(); ++k)
        connect(colorTables_.tables[k], &QAction::triggered, this,
                [this, k] { ColorTableEntryClick(colorTables_.files[k]); });

    connect(contrastMenu_.histogram, &QAction::triggered, this, &TMainform::Histogramm1Click);
}

void TMainform::CreateImageMenu()
{
    imageMenu_ = new ImageMenu(*menuBar(), this);
    // The name is copied: the menu's own copy changes with the load.
    connect(imageMenu_, &ImageMenu::imageRequested, this,
            [this](std::string name, ImageChoice choice) { LoadImage(name, choice); });
}

void TMainform::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // A fixed height keeps the bar from growing or shrinking with the panels' fonts.
    bar->setFixedHeight(kStatusBarHeight);
    // A permanent panel, so that no status message (a hint passing under the mouse, say)
    // can ever cover the text.
    auto* status = new QLabel(QStringLiteral("Status"));
    status->setObjectName(QStringLiteral("StatusPanel"));
    // The status and readout panels, both with stretch 1, share the spare width equally; the zoom
    // panel, added with stretch 0, takes only its own size at the end.
    bar->addPermanentWidget(status, 1);
    readoutPanel_ = new QLabel;
    readoutPanel_->setObjectName(QStringLiteral("ReadoutPanel"));
    bar->addPermanentWidget(readoutPanel_, 1);
    zoomPanel_ = new QLabel;
    zoomPanel_->setObjectName(QStringLiteral("ZoomPanel"));
    bar->addPermanentWidget(zoomPanel_);
}

void TMainform::ConnectPanel()
{
    // valueChanged also fires on setValue, but MoveScrollBarsTo blocks these signals, so these
    // handlers run only for changes the user makes.
    connect(panel_.upper, &QScrollBar::valueChanged, this, &TMainform::UpperscrollbarChange);
    connect(panel_.lower, &QScrollBar::valueChanged, this, &TMainform::LowerScrollBarChange);
    // toggled applies every change of the check box, including ones made from code; clicked fires
    // only on a user click, so only those save the preferences.
    connect(panel_.flip, &QCheckBox::toggled, this, &TMainform::FlipcheckClick);
    connect(panel_.flip, &QCheckBox::clicked, this, &TMainform::SavePreferences);
}

void TMainform::ConnectToolWindows()
{
    // The histogram's drags reach the two level setters: whole-number levels go to SetLevels,
    // physical ones to ChooseLevels.
    connect(histogramWindow_, &THistogramWindow::levelsDragged, this, &TMainform::SetLevels);
    connect(histogramWindow_, &THistogramWindow::physicalLevelsDragged, this, &TMainform::ChooseLevels);
    // The menu action is the context object, so this connection goes when the action is destroyed;
    // closing the histogram window unticks its entry.
    connect(histogramWindow_, &THistogramWindow::closed, contrastMenu_.histogram,
            [this] { contrastMenu_.histogram->setChecked(false); });
    connect(overviewWindow_, &TOverviewWindow::closed, overview_, [this] { overview_->setChecked(false); });
    connect(overviewWindow_, &TOverviewWindow::centreOnRequested, this, [this](QPointF point) {
        // The overview window may ask to centre while no image window exists; the request is then
        // dropped.
        if (imageWindow_ != nullptr)
            imageWindow_->CentreOn(point);
    });
}

void TMainform::EnableImageCommands()
{
    // One condition enables or disables every collected command together; a document without an
    // image window counts as nothing shown.
    const bool shown = document_.HasImage() && imageWindow_ != nullptr;
    for (QAction* command : imageCommands_)
        command->setEnabled(shown);
}
