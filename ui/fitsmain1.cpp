// The main window assembled: its panel, client area, menus, status line and tool windows
// made and tied together; the load sequence; "Flip", the header window and the zoom commands.
#include "ui/fitsmain1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

#include "core/cfitsioreader.h"
#include "display/shippedtables.h"
#include "platform/messages.h"
#include "support/exedir.h"
#include "support/textutil.h"
#include "ui/clientarea.h"
#include "ui/fitsinfo.h"
#include "ui/formfont.h"
#include "ui/histogramwindow.h"
#include "ui/imagemenu.h"
#include "ui/overviewwindow.h"

TMainform::TMainform(TFitsinfoform& headerWindow) : Fitsinfoform(headerWindow)
{
    setWindowTitle(QStringLiteral("VELMORA"));
    UseFormFont(*this);
    // The size it takes when the user restores it from maximised.
    resize(QGuiApplication::primaryScreen()->availableSize() * 3 / 4);
    setAcceptDrops(true);

    CreateFileMenu();
    panel_ = MakeMainPanel(load_, header_);
    auto* frameArea = new QWidget(this);
    auto* layout = new QVBoxLayout(frameArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel_.frame);
    clientArea_ = new TClientArea(frameArea);
    clientArea_->setObjectName(QStringLiteral("ClientArea"));
    layout->addWidget(clientArea_);
    setCentralWidget(frameArea);
    histogramWindow_ = new THistogramWindow(this);
    overviewWindow_ = new TOverviewWindow(this);
    CreateViewMenu();
    CreateImageMenu();
    CreateStatusBar();
    ConnectPanel();
    ConnectToolWindows();
    EnableImageCommands();

    openDialog_.Filter = kOpenDialogFilter;
    openDialog_.FilterIndex = 1;
    colorTableDialog_.Filter = kColorTableDialogFilter;
    colorTableDialog_.FilterIndex = 1;
    colorTableDialog_.InitialDir = ShippedColorTableFolder(ProgramDirectory());
    FormCreate();
}

// The image window shows picture_, which goes with this window's members: the window goes
// first.
TMainform::~TMainform() { delete imageWindow_; }

void TMainform::FormCreate()
{
    // The palette is settled once for the whole run, from the screen as it is now.
    paletteSize_ = QueryPaletteSize();
    GreyColorTable(view_.colorTable, false);
    view_.palette = MakeDisplayPalette(view_.colorTable, paletteSize_);
    configOptions_ = std::make_unique<TConfigOptions>();
    configOptions_->ReadSettings();
    openDialog_.InitialDir = configOptions_->StartupDir;
    ApplyPreferences(ReadPreferences(PreferencesFilePath()));
    lastDir_.clear();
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
    if (openDialog_.Execute())
        LoadImage(openDialog_.FileName);
}

void TMainform::LoadImage(const std::string& name, const ImageChoice& choice)
{
    // With "Flip" checked the rows are shown in file order: the load leaves them so at
    // once rather than in the opposite order for a flip to reverse.
    const BufferRowOrder order
            = panel_.flip->isChecked() ? BufferRowOrder::FirstFileRowFirst : BufferRowOrder::LastFileRowFirst;
    view_.chosenLevels.reset();
    const ImageLoadResult result = document_.Load(name, order, choice);
    if (!result.ok) {
        imageMenu_->Clear();
        ShowLoadFailure(result, name);
        return;
    }
    Fitsinfoform.ClearRows();
    if (!result.isBmp)
        Fitsinfoform.ShowHeader(document_.Image().HeaderCards());
    lastDir_ = FileDirOf(name);
    openDialog_.InitialDir = lastDir_;

    MakeImageWindow();
    imageMenu_->ShowLoaded(name, result.image);
    if (contrastMenu_.applyOnLoad->isChecked() && view_.lastAutoChoice)
        HoldLevels(document_.AutomaticLevelsInUnits(*view_.lastAutoChoice));
    UpdateHistogram();
    if (ChosenZoomOnLoad() == ZoomOnLoad::OriginalSize)
        picture_.SetZoom(1.0);
    ShowCurrentImage();
    if (ChosenZoomOnLoad() == ZoomOnLoad::WholeImage)
        imageWindow_->ZoomToFit();
    EnableImageCommands();
}

void TMainform::ShowLoadFailure(const ImageLoadResult& result, const std::string& name)
{
    ShowReadout(std::nullopt);
    UpdateHistogram();
    overviewWindow_->Clear();
    overviewGeneration_ = 0;
    if (result.reason == kNoImageReason) {
        // A file of tables or a header alone: its header is still worth reading.
        Fitsinfoform.ClearRows();
        Fitsinfoform.ShowHeader(document_.Image().HeaderCards());
    }
    ShowDetailedMessage(result.failureMessage, name + "\n" + result.reason);
}

void TMainform::MakeImageWindow()
{
    delete imageWindow_;     // the old window goes before its successor is made
    imageWindow_ = nullptr;  // not left dangling should making the new one fail
    ShowReadout(std::nullopt);
    imageWindow_ = new Timgform1(clientArea_, picture_);
    connect(imageWindow_, &Timgform1::pointerPixelChanged, this, &TMainform::ShowReadout);
    connect(imageWindow_, &Timgform1::viewChanged, this, &TMainform::ShowView);
}

void TMainform::ShowCurrentImage()
{
    if (imageWindow_ == nullptr)  // a load failed to make its window after dropping the old
        return;
    const PhysicalLevels levels = ShownLevels();
    if (shownGeneration_ == document_.Generation()) {
        imageWindow_->ShowLevels(levels.lower, levels.upper, view_.palette, view_.stretch);
    } else {
        imageWindow_->ShowImage(document_, levels.lower, levels.upper, view_.palette, view_.stretch);
        shownGeneration_ = document_.Generation();
    }
    if (document_.Image().Format == PixelFormat::Integer)
        histogramWindow_->ShowLevels({IntegerLevel(levels.lower), IntegerLevel(levels.upper)});
    else
        histogramWindow_->ShowPhysicalLevels(levels);
    UpdateOverview(levels);
}

void TMainform::FlipcheckClick()
{
    // Every toggle, either way, reverses the rows in memory once.
    if (!document_.HasImage())
        return;
    document_.Flip();
    ShowCurrentImage();
}

void TMainform::Fitsheaderanzeigen1Click()
{
    Fitsinfoform.showNormal();
    Fitsinfoform.raise();
    Fitsinfoform.activateWindow();
}

void TMainform::Exit1Click() { close(); }

void TMainform::Vergroessern1Click() { imageWindow_->ZoomAtViewCentre(ZoomStepIn(picture_.Zoom())); }

void TMainform::Verkleinern1Click() { imageWindow_->ZoomAtViewCentre(ZoomStepOut(picture_.Zoom())); }

void TMainform::Originalgroesse1Click() { imageWindow_->ZoomAtViewCentre(1.0); }

void TMainform::GanzesBild1Click() { imageWindow_->ZoomToFit(); }
