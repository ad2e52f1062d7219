#include "ui/fitsmain1.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "core/cfitsioreader.h"
#include "core/imagefile.h"
#include "core/levelunits.h"
#include "core/readouttext.h"
#include "display/histogram.h"
#include "display/shippedtables.h"
#include "display/zoom.h"
#include "platform/messages.h"
#include "support/exedir.h"
#include "support/textutil.h"
#include "ui/clientarea.h"
#include "ui/contrastmenu.h"
#include "ui/fitsinfo.h"
#include "ui/formfont.h"
#include "ui/histogramwindow.h"
#include "ui/imagemenu.h"
#include "ui/levelscrollbar.h"
#include "ui/levelsentry.h"
#include "ui/menucommands.h"
#include "ui/overviewwindow.h"
#include "ui/viewmenu.h"

namespace {
constexpr int kPanelHeight = 57;
constexpr int kStatusBarHeight = 19;

// A picture of two states (normal, disabled) from the resources.
QIcon TwoStatePicture(const QString& picture)
{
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

// A tool button showing command's picture and hint, no text, taking no focus.
QToolButton* MakePictureButton(QWidget* parent, const QString& name, QRect geometry, QAction* command)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setDefaultAction(command);
    button->setGeometry(geometry);
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, QPoint position, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(position);
    label->adjustSize();
    return label;
}

// A contrast scroll bar: 0 to 100 in steps of 1 for arrows and page clicks.
QScrollBar* MakeLevelScrollBar(QWidget* parent, const QString& name, QPoint position, int start)
{
    auto* bar = new LevelScrollBar(parent);
    bar->setObjectName(name);
    bar->setGeometry(QRect(position, QSize(121, 13)));
    bar->setRange(0, 100);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(start);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

void ShowLevel(QLabel* label, std::int32_t level)
{
    label->setText(QString::number(level));
    label->adjustSize();
}

void ShowLevel(QLabel* label, double level)
{
    label->setText(QString::fromStdString(LevelText(level)));
    label->adjustSize();
}
}  // namespace

TMainform::TMainform(TFitsinfoform& headerWindow) : Fitsinfoform(headerWindow)
{
    setWindowTitle(QStringLiteral("VELMORA"));
    UseFormFont(*this);
    // The size it takes when the user restores it from maximised.
    resize(QGuiApplication::primaryScreen()->availableSize() * 3 / 4);

    auto* frameArea = new QWidget(this);
    auto* layout = new QVBoxLayout(frameArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setAcceptDrops(true);
    CreateActions();
    CreatePanel();
    layout->addWidget(Panel1);
    ClientArea = new TClientArea(frameArea);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(ClientArea);
    setCentralWidget(frameArea);
    CreateMenu();
    CreateStatusBar();
    HistogramWindow = new THistogramWindow(this);
    OverviewWindow = new TOverviewWindow(this);

    OpenDialog1.Filter = kOpenDialogFilter;
    OpenDialog1.FilterIndex = 1;
    ColorTableDialog.Filter = kColorTableDialogFilter;
    ColorTableDialog.FilterIndex = 1;
    ColorTableDialog.InitialDir = ShippedColorTableFolder(ProgramDirectory());
    ConnectEvents();
    FormCreate();
}

// The image window goes first, while everything its callbacks reach is still there.
TMainform::~TMainform() { delete ImageWindow; }

void TMainform::CreateActions()
{
    Load1 = MakeCommand(this, QStringLiteral("Load1"), QStringLiteral("Bild laden"), QStringLiteral("open"),
                        QStringLiteral("Bild laden"));
    Fitsheaderanzeigen1
            = MakeCommand(this, QStringLiteral("Fitsheaderanzeigen1"), QStringLiteral("Fitsheader anzeigen"),
                          QStringLiteral("header"), QStringLiteral("FITS Header anzeigen"));
    Exit1 = MakeMenuCommand(*this, QStringLiteral("Exit1"), QStringLiteral("Beenden"));
}

void TMainform::CreatePanel()
{
    auto* panel = new QFrame;
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setFixedHeight(kPanelHeight);
    panel->setObjectName(QStringLiteral("Panel1"));
    Panel1 = panel;

    Loadbutton = MakePictureButton(Panel1, QStringLiteral("Loadbutton"), QRect(8, 8, 25, 25), Load1);
    InfoButton = MakePictureButton(Panel1, QStringLiteral("InfoButton"), QRect(64, 8, 25, 25),
                                   Fitsheaderanzeigen1);
    Flipcheck = new QCheckBox(QStringLiteral("Flip"), Panel1);
    Flipcheck->setObjectName(QStringLiteral("Flipcheck"));
    Flipcheck->setGeometry(224, 8, 57, 17);
    Flipcheck->setChecked(true);
    Flipcheck->setToolTip(QStringLiteral("Vertikale Spiegelung"));
    Label3 = MakeLabel(Panel1, QStringLiteral("Label3"), {368, 8}, QStringLiteral("Kontrasteinstellung"));
    Label2 = MakeLabel(Panel1, QStringLiteral("Label2"), {320, 24}, QStringLiteral("Max"));
    Upperscrollbar = MakeLevelScrollBar(Panel1, QStringLiteral("Upperscrollbar"), {352, 24}, 100);
    LblUpper = MakeLabel(Panel1, QStringLiteral("LblUpper"), {480, 24}, QStringLiteral("100"));
    Label1 = MakeLabel(Panel1, QStringLiteral("Label1"), {320, 40}, QStringLiteral("Min"));
    LowerScrollBar = MakeLevelScrollBar(Panel1, QStringLiteral("LowerScrollBar"), {352, 40}, 0);
    LblLower = MakeLabel(Panel1, QStringLiteral("LblLower"), {483, 40}, QStringLiteral("0"));
    Label5 = MakeLabel(Panel1, QStringLiteral("Label5"), {8, 40}, QStringLiteral("Version 1.0"));

    QWidget::setTabOrder(Upperscrollbar, LowerScrollBar);
    QWidget::setTabOrder(LowerScrollBar, Flipcheck);
}

void TMainform::CreateMenu()
{
    File1 = menuBar()->addMenu(QStringLiteral("Datei"));
    File1->setObjectName(QStringLiteral("File1"));
    File1->addAction(Load1);
    File1->addAction(Fitsheaderanzeigen1);
    File1->addAction(Exit1);

    const ViewMenu view = AddViewMenu(*menuBar(), *this);
    View1 = view.menu;
    Vergroessern1 = view.zoomIn;
    Verkleinern1 = view.zoomOut;
    Originalgroesse1 = view.originalSize;
    GanzesBild1 = view.wholeImage;

    const ContrastMenu contrast = AddContrastEntries(*View1, *this);
    Automatisch1 = contrast.automatic;
    AutoChoices = contrast.choices;
    BeiJedemLaden1 = contrast.applyOnLoad;
    Skalierung1 = contrast.scaling;
    StretchChoices = contrast.stretches;
    FarbtabelleLaden1 = contrast.loadColorTable;
    Graustufen1 = contrast.grey;
    Invertiert1 = contrast.inverted;
    Histogramm1 = contrast.histogram;
    GrenzenEingeben1 = MakeMenuCommand(*this, QStringLiteral("GrenzenEingeben1"),
                                       QStringLiteral("Grenzen eingeben …"));
    View1->insertAction(Skalierung1->menuAction(), GrenzenEingeben1);
    ColorTables = AddColorTableMenu(*View1, FarbtabelleLaden1, *this, ProgramDirectory());
    Uebersicht1 = MakeMenuCommand(*this, QStringLiteral("Uebersicht1"), QStringLiteral("Übersicht"), true);
    GiveApplicationKeys(*Uebersicht1, {QKeySequence(Qt::Key_U)});
    View1->addAction(Uebersicht1);
    View1->addSeparator();
    const ZoomOnLoadMenu zoomOnLoad = AddZoomOnLoadMenu(*View1, *this);
    ZoomBeimLaden1 = zoomOnLoad.menu;
    ZoomOnLoadChoices = zoomOnLoad.choices;
    ImageMenu1 = new ImageMenu(*menuBar(), this);
}

void TMainform::CreateStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(kStatusBarHeight);
    // A permanent panel, so that no status message (a hint passing under the mouse, say)
    // can ever cover the text.
    auto* status = new QLabel(QStringLiteral("Status"));
    status->setObjectName(QStringLiteral("StatusPanel"));
    StatusBar1->addPermanentWidget(status, 1);
    ReadoutPanel = new QLabel;
    ReadoutPanel->setObjectName(QStringLiteral("ReadoutPanel"));
    StatusBar1->addPermanentWidget(ReadoutPanel, 1);
    ZoomPanel = new QLabel;
    ZoomPanel->setObjectName(QStringLiteral("ZoomPanel"));
    StatusBar1->addPermanentWidget(ZoomPanel);
}

void TMainform::ConnectEvents()
{
    connect(Load1, &QAction::triggered, this, &TMainform::Load1Click);
    connect(Fitsheaderanzeigen1, &QAction::triggered, this, &TMainform::Fitsheaderanzeigen1Click);
    connect(Exit1, &QAction::triggered, this, &TMainform::Exit1Click);
    connect(Upperscrollbar, &QScrollBar::valueChanged, this, &TMainform::UpperscrollbarChange);
    connect(LowerScrollBar, &QScrollBar::valueChanged, this, &TMainform::LowerScrollBarChange);
    connect(Flipcheck, &QCheckBox::toggled, this, &TMainform::FlipcheckClick);
    connect(Vergroessern1, &QAction::triggered, this, &TMainform::Vergroessern1Click);
    connect(Verkleinern1, &QAction::triggered, this, &TMainform::Verkleinern1Click);
    connect(Originalgroesse1, &QAction::triggered, this, &TMainform::Originalgroesse1Click);
    connect(GanzesBild1, &QAction::triggered, this, &TMainform::GanzesBild1Click);
    for (std::size_t k = 0; k < AutoChoices.size(); ++k)
        connect(AutoChoices[k], &QAction::triggered, this,
                [this, k] { AutoContrastClick(kAutoContrasts[k]); });
    for (std::size_t k = 0; k < StretchChoices.size(); ++k)
        connect(StretchChoices[k], &QAction::triggered, this, [this, k] { StretchClick(kStretches[k]); });
    connect(FarbtabelleLaden1, &QAction::triggered, this, &TMainform::FarbtabelleLaden1Click);
    connect(Graustufen1, &QAction::triggered, this, &TMainform::Graustufen1Click);
    connect(ColorTables.grey, &QAction::triggered, this, [this] { ColorTableEntryClick({}); });
    for (std::size_t k = 0; k < ColorTables.tables.size(); ++k)
        connect(ColorTables.tables[k], &QAction::triggered, this,
                [this, k] { ColorTableEntryClick(ColorTables.files[k]); });
    connect(Invertiert1, &QAction::triggered, this, &TMainform::Invertiert1Click);
    connect(Histogramm1, &QAction::triggered, this, &TMainform::Histogramm1Click);
    HistogramWindow->OnLevelsDragged = [this](DisplayLevels levels) { SetLevels(levels); };
    HistogramWindow->OnClosed = [this] { Histogramm1->setChecked(false); };
    connect(BeiJedemLaden1, &QAction::triggered, this, &TMainform::SavePreferences);
    connect(Flipcheck, &QCheckBox::clicked, this, &TMainform::SavePreferences);
    for (QAction* choice : ZoomOnLoadChoices)
        connect(choice, &QAction::triggered, this, &TMainform::SavePreferences);
    connect(Uebersicht1, &QAction::triggered, this, &TMainform::Uebersicht1Click);
    connect(GrenzenEingeben1, &QAction::triggered, this, &TMainform::GrenzenEingeben1Click);
    connect(ImageMenu1, &ImageMenu::imageRequested, this,
            [this](const std::string& name, const ImageChoice& choice) { LoadImage(name, choice); });
    OverviewWindow->OnClosed = [this] { Uebersicht1->setChecked(false); };
    OverviewWindow->OnCentreOn = [this](QPointF point) {
        if (ImageWindow != nullptr)
            ImageWindow->CentreOn(point);
    };
}

void TMainform::FormCreate()
{
    // The palette is settled once for the whole run, from the screen as it is now.
    PaletteSize = QueryPaletteSize();
    GreyColorTable(ColorTable, false);
    Display.DisplayPalette = MakeDisplayPalette(ColorTable, PaletteSize);
    ConfigOptions = std::make_unique<TConfigOptions>();
    ConfigOptions->ReadSettings();
    OpenDialog1.InitialDir = ConfigOptions->StartupDir;
    ApplyPreferences(ReadPreferences(PreferencesFilePath()));
    ImageLoaded = false;
    LastDir.clear();
    ImageBuffer = std::make_unique<Timgbuffer>();
}

void TMainform::FormCloseQuery(bool& canClose) { canClose = true; }

void TMainform::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    event->setAccepted(canClose);
}

namespace {
// The local file a drag carries, when it carries exactly one. The name's bytes come from
// the URL's percent-encoded path: bytes that are not UTF-8 stay encoded there, where a
// decoded text would have lost them.
std::optional<std::string> DroppedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1
        || !data->urls().front().isLocalFile())
        return std::nullopt;
    return QByteArray::fromPercentEncoding(data->urls().front().path(QUrl::FullyEncoded).toLatin1())
            .toStdString();
}
}  // namespace

void TMainform::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedFile(event->mimeData()))
        event->acceptProposedAction();
}

void TMainform::dropEvent(QDropEvent* event)
{
    if (const std::optional<std::string> name = DroppedFile(event->mimeData())) {
        event->acceptProposedAction();
        LoadImage(*name);
    }
}

void TMainform::Load1Click()
{
    if (OpenDialog1.Execute())
        LoadImage(OpenDialog1.FileName);
}

void TMainform::LoadImage(const std::string& name, const ImageChoice& choice)
{
    // With "Flip" checked the rows are shown in file order: the load leaves them so at
    // once rather than in the opposite order for a FlipVertical to reverse.
    const BufferRowOrder order
            = Flipcheck->isChecked() ? BufferRowOrder::FirstFileRowFirst : BufferRowOrder::LastFileRowFirst;
    PixelsShown = false;  // a failed load, too, may have changed the buffer
    ForgetLoad();
    const ImageLoadResult result = LoadImageFile(*ImageBuffer, name, order, choice);
    if (!result.ok) {
        ImageMenu1->Clear();
        // The buffer no longer holds the image the readout was made for.
        Readout = ImageReadout();
        ShowReadout(std::nullopt);
        UpdateHistogram();
        OverviewWindow->Clear();
        overviewCurrent_ = false;
        if (result.reason == kNoImageReason) {
            // A file of tables or a header alone: its header is still worth reading.
            Fitsinfoform.ClearRows();
            Fitsinfoform.ShowHeader(ImageBuffer->HeaderCards());
        }
        ShowDetailedMessage(result.failureMessage, name + "\n" + result.reason);
        return;
    }
    Readout = ReadoutAfterLoad(*ImageBuffer, result.isBmp ? ImageOrigin::Bmp : ImageOrigin::Fits);
    RowOrder = order;
    Fitsinfoform.ClearRows();
    if (!result.isBmp)
        Fitsinfoform.ShowHeader(ImageBuffer->HeaderCards());

    LastDir = FileDirOf(name);
    OpenDialog1.InitialDir = LastDir;

    delete ImageWindow;     // the old window goes before its successor is made
    ImageWindow = nullptr;  // not left dangling should making the new one fail
    ShowReadout(std::nullopt);
    ImageWindow = new Timgform1(ClientArea, Display);
    ImageWindow->OnPointerPixel = [this](std::optional<QPoint> pixel) { ShowReadout(pixel); };
    ImageWindow->OnViewChanged = [this] { ShowView(); };
    ImageWindow->SetPlace(ImagePlaceText(result.image));
    ImageMenu1->ShowLoaded(name, result.image);
    if (BeiJedemLaden1->isChecked() && LastAutoChoice) {
        ChosenLevels = LevelsOfLoad().Levels(*LastAutoChoice, *ImageBuffer, RowOrder);
        MoveScrollBarsTo(*ChosenLevels);
    }
    UpdateHistogram();
    if (ChosenZoomOnLoad() == ZoomOnLoad::OriginalSize)
        Display.Picture.SetZoom(1.0);
    ShowCurrentImage();
    if (ChosenZoomOnLoad() == ZoomOnLoad::WholeImage)
        ImageWindow->ZoomToFit();
    ImageLoaded = true;
}

DisplayLevels TMainform::Getlevels()
{
    const DisplayLevels levels
            = LevelsFromPositions(ImageBuffer->MaxValue, LowerScrollBar->value(), Upperscrollbar->value());
    ShowLevel(LblLower, levels.lower);
    ShowLevel(LblUpper, levels.upper);
    return levels;
}

// A value changed by the user (the levels setting the bars block their signals): the
// scroll bars rule from now on.
void TMainform::UpperscrollbarChange()
{
    ChosenLevels.reset();
    ChosenFloatLevels.reset();
    if (ImageLoaded)
        ShowCurrentImage();
}

void TMainform::LowerScrollBarChange()
{
    ChosenLevels.reset();
    ChosenFloatLevels.reset();
    if (ImageLoaded)
        ShowCurrentImage();
}

void TMainform::FlipcheckClick()
{
    // Every toggle, either way, reverses the rows in memory once.
    if (!ImageLoaded)
        return;
    ImageBuffer->FlipVertical();
    RowOrder = Flipped(RowOrder);
    PixelsShown = false;
    ShowCurrentImage();
}

void TMainform::Fitsheaderanzeigen1Click()
{
    Fitsinfoform.showNormal();
    Fitsinfoform.raise();
    Fitsinfoform.activateWindow();
}

void TMainform::Exit1Click() { close(); }

void TMainform::Vergroessern1Click()
{
    if (ImageWindow != nullptr)
        ImageWindow->ZoomAtViewCentre(ZoomStepIn(Display.Picture.Zoom()));
}

void TMainform::Verkleinern1Click()
{
    if (ImageWindow != nullptr)
        ImageWindow->ZoomAtViewCentre(ZoomStepOut(Display.Picture.Zoom()));
}

void TMainform::Originalgroesse1Click()
{
    if (ImageWindow != nullptr)
        ImageWindow->ZoomAtViewCentre(1.0);
}

void TMainform::GanzesBild1Click()
{
    if (ImageWindow != nullptr)
        ImageWindow->ZoomToFit();
}

void TMainform::AutoContrastClick(AutoContrast choice)
{
    if (!ImageLoaded)
        return;
    LastAutoChoice = choice;
    SetLevels(LevelsOfLoad().Levels(choice, *ImageBuffer, RowOrder));
    if (BeiJedemLaden1->isChecked())  // the choice is kept only to be repeated
        SavePreferences();
}

void TMainform::SetLevels(DisplayLevels levels)
{
    if (!ImageLoaded)
        return;
    ChosenLevels = levels;
    MoveScrollBarsTo(levels);
    ShowCurrentImage();
}

PhysicalLevels TMainform::LevelsInReadoutUnits()
{
    const PhysicalLevels shown = ShownLevels();
    if (ImageBuffer->Format != PixelFormat::Integer || !Readout.Scaling())
        return shown;
    const PixelScaling& scaling = *Readout.Scaling();
    return {PhysicalLevel(scaling, IntegerLevel(shown.lower)),
            PhysicalLevel(scaling, IntegerLevel(shown.upper))};
}

void TMainform::SetPhysicalLevels(PhysicalLevels levels)
{
    if (!ImageLoaded)
        return;
    if (ImageBuffer->Format == PixelFormat::Integer) {
        const PixelScaling scaling = Readout.Scaling().value_or(PixelScaling());
        SetLevels({HeldLevel(scaling, levels.lower), HeldLevel(scaling, levels.upper)});
        return;
    }
    ChosenFloatLevels = levels;
    const LevelPositions positions
            = NearestPhysicalPositions(ImageBuffer->FloatMinValue, ImageBuffer->FloatMaxValue, levels);
    {
        const QSignalBlocker blockUpper(Upperscrollbar);
        const QSignalBlocker blockLower(LowerScrollBar);
        Upperscrollbar->setValue(positions.upper);
        LowerScrollBar->setValue(positions.lower);
    }
    ShowCurrentImage();
}

void TMainform::GrenzenEingeben1Click()
{
    if (!ImageLoaded)
        return;
    if (const std::optional<PhysicalLevels> levels = AskLevels(LevelsInReadoutUnits()))
        SetPhysicalLevels(*levels);
}

void TMainform::MoveScrollBarsTo(DisplayLevels levels)
{
    const LevelPositions positions = NearestPositions(ImageBuffer->MaxValue, levels);
    const QSignalBlocker blockUpper(Upperscrollbar);
    const QSignalBlocker blockLower(LowerScrollBar);
    Upperscrollbar->setValue(positions.upper);
    LowerScrollBar->setValue(positions.lower);
}

void TMainform::StretchClick(Stretch stretch)
{
    Display.DisplayStretch = stretch;
    SavePreferences();
    if (ImageLoaded)
        ShowCurrentImage();
}

void TMainform::FarbtabelleLaden1Click()
{
    if (ColorTableDialog.Execute())
        ColorTableEntryClick(ColorTableDialog.FileName);
}

void TMainform::Graustufen1Click() { ColorTableEntryClick({}); }

void TMainform::ColorTableEntryClick(const std::string& file)
{
    PaletteColours table {};
    const bool reversed = Invertiert1->isChecked();
    const bool read = file.empty() ? GreyColorTable(table, reversed)
                                   : ReadChosenColorTable(file, table, reversed, ProgramDirectory());
    if (!read) {
        ColorTables.MarkInUse(ColorTableFile);  // the entry clicked took the check
        ShowMessage(kColorTableFailedMessage);
        return;
    }
    UseColorTable(table, file);
    SavePreferences();
}

void TMainform::Invertiert1Click()
{
    // The table read reversed has entry i from colour 255 - i: the table in use, turned
    // round, without reading its file again.
    PaletteColours table = ColorTable;
    std::reverse(table.begin(), table.end());
    UseColorTable(table, ColorTableFile);
    SavePreferences();
}

void TMainform::UseColorTable(const PaletteColours& table, const std::string& file)
{
    ColorTable = table;
    ColorTableFile = file;
    ColorTables.MarkInUse(file);
    Display.DisplayPalette = MakeDisplayPalette(ColorTable, PaletteSize);
    if (ImageLoaded)
        ShowCurrentImage();
}

void TMainform::Histogramm1Click()
{
    if (!Histogramm1->isChecked()) {
        HistogramWindow->hide();
        return;
    }
    HistogramWindow->show();
    HistogramWindow->raise();
    UpdateHistogram();
}

void TMainform::UpdateHistogram()
{
    if (!HistogramWindow->isVisible())
        return;                    // made when shown
    if (ImageWindow == nullptr) {  // no image shown yet
        HistogramWindow->Clear();
        return;
    }
    if (!histogramMade_) {
        HistogramWindow->ShowHistogram(MakeValueHistogram(LevelsOfLoad().Counts()));
        histogramMade_ = true;
    }
}

const AutoLevels& TMainform::LevelsOfLoad()
{
    if (!loadLevels_)
        loadLevels_.emplace(*ImageBuffer);
    return *loadLevels_;
}

void TMainform::ForgetLoad()
{
    loadLevels_.reset();
    histogramMade_ = false;
    ChosenLevels.reset();
    ChosenFloatLevels.reset();
}

DisplayLevels TMainform::CurrentLevels()
{
    if (!ChosenLevels)
        return Getlevels();
    ShowLevel(LblLower, ChosenLevels->lower);
    ShowLevel(LblUpper, ChosenLevels->upper);
    return *ChosenLevels;
}

PhysicalLevels TMainform::ShownLevels()
{
    if (ImageBuffer->Format == PixelFormat::Integer) {
        const DisplayLevels levels = CurrentLevels();
        return {static_cast<double>(levels.lower), static_cast<double>(levels.upper)};
    }
    // Float images span their defined range; the integer rule would cut it to whole numbers.
    const PhysicalLevels levels = ChosenFloatLevels
            ? *ChosenFloatLevels
            : PhysicalLevelsFromPositions(ImageBuffer->FloatMinValue, ImageBuffer->FloatMaxValue,
                                          LowerScrollBar->value(), Upperscrollbar->value());
    ShowLevel(LblLower, levels.lower);
    ShowLevel(LblUpper, levels.upper);
    return levels;
}

void TMainform::ShowCurrentImage()
{
    if (ImageWindow == nullptr)  // a load failed to make its window after dropping the old
        return;
    const PhysicalLevels levels = ShownLevels();
    if (PixelsShown)
        ImageWindow->ShowLevels(levels.lower, levels.upper);
    else
        ImageWindow->ShowImage(*ImageBuffer, levels.lower, levels.upper);
    if (!PixelsShown)
        overviewCurrent_ = false;
    PixelsShown = true;
    if (ImageBuffer->Format == PixelFormat::Integer)
        HistogramWindow->ShowLevels({IntegerLevel(levels.lower), IntegerLevel(levels.upper)});
    UpdateOverview(levels);
}

void TMainform::Uebersicht1Click()
{
    if (!Uebersicht1->isChecked()) {
        OverviewWindow->hide();
        return;
    }
    OverviewWindow->show();
    OverviewWindow->raise();
    if (ImageWindow != nullptr && ImageLoaded)
        UpdateOverview(ShownLevels());
}

void TMainform::UpdateOverview(PhysicalLevels levels)
{
    if (!OverviewWindow->isVisible())
        return;  // made when shown
    if (overviewCurrent_)
        OverviewWindow->ShowLevels(levels.lower, levels.upper, Display.DisplayPalette,
                                   Display.DisplayStretch);
    else
        OverviewWindow->ShowImage(*ImageBuffer, levels.lower, levels.upper, Display.DisplayPalette,
                                  Display.DisplayStretch);
    overviewCurrent_ = true;
    ShowView();
}

void TMainform::ShowView()
{
    if (ImageWindow == nullptr)
        return;
    ZoomPanel->setText(QString::fromStdString(ZoomText(Display.Picture.Zoom())));
    if (OverviewWindow->isVisible())
        OverviewWindow->ShowVisiblePart(ImageWindow->VisiblePicturePart());
}

void TMainform::ShowReadout(std::optional<QPoint> pixel)
{
    std::string text;
    if (pixel) {
        const std::int32_t y = FileRowOf(RowOrder, pixel->y() + 1, ImageBuffer->Height);
        text = StatusText(Readout.Read(*ImageBuffer, RowOrder, pixel->x() + 1, y));
    }
    ReadoutPanel->setText(QString::fromStdString(text));
}

Preferences TMainform::CurrentPreferences() const
{
    Preferences preferences;
    preferences.applyOnLoad = BeiJedemLaden1->isChecked();
    preferences.autoChoice = LastAutoChoice;
    preferences.stretch = Display.DisplayStretch;
    preferences.colorTable = ColorTableFile;
    preferences.reversed = Invertiert1->isChecked();
    preferences.zoomOnLoad = ChosenZoomOnLoad();
    preferences.flip = Flipcheck->isChecked();
    return preferences;
}

void TMainform::ApplyPreferences(const Preferences& preferences)
{
    BeiJedemLaden1->setChecked(preferences.applyOnLoad);
    LastAutoChoice = preferences.applyOnLoad ? preferences.autoChoice : std::nullopt;
    Display.DisplayStretch = preferences.stretch;
    for (std::size_t k = 0; k < StretchChoices.size(); ++k)
        StretchChoices[k]->setChecked(kStretches[k] == preferences.stretch);
    Invertiert1->setChecked(preferences.reversed);
    PaletteColours table {};
    std::string file = preferences.colorTable;
    if (file.empty() || !ReadChosenColorTable(file, table, preferences.reversed, ProgramDirectory())) {
        GreyColorTable(table, preferences.reversed);
        file.clear();
    }
    UseColorTable(table, file);
    for (std::size_t k = 0; k < ZoomOnLoadChoices.size(); ++k)
        ZoomOnLoadChoices[k]->setChecked(kZoomsOnLoad[k] == preferences.zoomOnLoad);
    const QSignalBlocker quiet(Flipcheck);  // no image yet to flip
    Flipcheck->setChecked(preferences.flip);
}

void TMainform::SavePreferences() { WritePreferences(CurrentPreferences(), PreferencesFilePath()); }

ZoomOnLoad TMainform::ChosenZoomOnLoad() const
{
    for (std::size_t k = 0; k < ZoomOnLoadChoices.size(); ++k)
        if (ZoomOnLoadChoices[k]->isChecked())
            return kZoomsOnLoad[k];
    return ZoomOnLoad::Kept;
}
