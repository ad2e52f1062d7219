/*
 * Builds the "Bild" menu, whose commands choose another image HDU or the next or previous plane of
 * the file shown. ShowLoaded stores the file name and a copy of the LoadedImage shown, and enables
 * each command from them. Triggered commands only emit imageRequested; loading is left to the
 * receiver, which calls ShowLoaded again. ImagePlaceText and ImageHduRow format the caption's
 * place text and the rows of the HDU list.
 */
#include "ui/imagemenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <vector>

#include "platform/choicedialogs.h"
#include "ui/menucommands.h"

namespace {
QAction* MakeImageCommand(QObject& owner, const QString& name, const QString& text, QKeySequence key)
{
    QAction* action = MakeMenuCommand(owner, name, text);
    // An empty key sequence leaves the command without a shortcut.
    if (!key.isEmpty())
        action->setShortcut(key);
    // Disabled until ShowLoaded finds something for it to do.
    action->setEnabled(false);
    return action;
}

// The entry of the HDU shown in images; images.end() when the list lacks it.
std::vector<ImageHdu>::const_iterator ShownHdu(const LoadedImage& image)
{
    // Matches each entry's index against the hdu number of the image shown.
    return std::find_if(image.images.begin(), image.images.end(),
                        [&image](const ImageHdu& hdu) { return hdu.index == image.hdu; });
}
}  // namespace

ImageMenu::ImageMenu(QMenuBar& bar, QObject* parent) : QObject(parent)
{
    menu_ = bar.addMenu(QStringLiteral("Bild"));
    menu_->setObjectName(QStringLiteral("Bild1"));
    extension_ = MakeImageCommand(*this, QStringLiteral("Erweiterung1"), QStringLiteral("Erweiterung …"), {});
    nextPlane_ = MakeImageCommand(*this, QStringLiteral("NaechsteEbene1"), QStringLiteral("Nächste Ebene"),
                                  QKeySequence(Qt::Key_PageDown));
    previousPlane_ = MakeImageCommand(*this, QStringLiteral("VorherigeEbene1"),
                                      QStringLiteral("Vorherige Ebene"), QKeySequence(Qt::Key_PageUp));
    menu_->addAction(extension_);
    menu_->addSeparator();
    menu_->addActions({nextPlane_, previousPlane_});
    connect(extension_, &QAction::triggered, this, &ImageMenu::ChooseHdu);
    connect(nextPlane_, &QAction::triggered, this, &ImageMenu::NextPlane);
    connect(previousPlane_, &QAction::triggered, this, &ImageMenu::PreviousPlane);
}

void ImageMenu::ShowLoaded(const std::string& name, const LoadedImage& image)
{
    name_ = name;
    shown_ = image;
    extension_->setEnabled(image.images.size() > 1);
    // Planes count from 1. Example: plane 3 of 3 disables the next command and enables the
    // previous one.
    nextPlane_->setEnabled(image.plane < image.planeCount);
    previousPlane_->setEnabled(image.plane > 1);
}

void ImageMenu::Clear()
{
    name_.clear();
    shown_ = LoadedImage();
    for (QAction* entry : {extension_, nextPlane_, previousPlane_})
        entry->setEnabled(false);
}

void ImageMenu::ChooseHdu()
{
    // The slots are public and can be called directly, so the enabled state is checked again here.
    if (!extension_->isEnabled())
        return;
    ListChoiceRequest request {"Erweiterung", "Bilder der Datei:", {}, 0};
    for (const ImageHdu& hdu : shown_.images)
        request.rows.push_back(ImageHduRow(hdu));
    request.current = std::max(0, static_cast<int>(ShownHdu(shown_) - shown_.images.begin()));
    const std::optional<int> row = ListChoiceDialog()(request);
    // No choice (a cancelled dialog) or a row outside the list asks for nothing.
    if (!row || *row < 0 || *row >= static_cast<int>(shown_.images.size()))
        return;
    const std::int32_t hdu = shown_.images[static_cast<std::size_t>(*row)].index;
    // Choosing the HDU already shown asks for nothing; another one opens at plane 1.
    if (hdu != shown_.hdu)
        emit imageRequested(name_, ImageChoice {hdu, 1});
}

void ImageMenu::NextPlane()
{
    // The enabled check keeps the shortcut from asking for a plane past the last one.
    if (nextPlane_->isEnabled())
        RequestPlane(shown_.plane + 1);
}

void ImageMenu::PreviousPlane()
{
    if (previousPlane_->isEnabled())
        RequestPlane(shown_.plane - 1);
}

void ImageMenu::RequestPlane(std::int32_t plane)
{
    emit imageRequested(name_, ImageChoice {shown_.hdu, plane});
}

std::string ImagePlaceText(const LoadedImage& image)
{
    std::string text;
    // HDU 0 is the primary and adds no text. Example: HDU 2 named SCI at plane 2 of 5 gives "HDU 2
    // (SCI), Ebene 2/5".
    if (image.hdu != 0) {
        text = "HDU " + std::to_string(image.hdu);
        const auto hdu = ShownHdu(image);
        if (hdu != image.images.end() && !hdu->name.empty())
            text += " (" + hdu->name + ")";
    }
    if (image.planeCount > 1)
        text += (text.empty() ? "" : ", ") + std::string("Ebene ") + std::to_string(image.plane) + "/"
                + std::to_string(image.planeCount);
    return text;
}

std::string ImageHduRow(const ImageHdu& hdu)
{
    std::string row = std::to_string(hdu.index);
    if (!hdu.name.empty())
        row += " " + hdu.name;
    row += ":";
    for (std::size_t k = 0; k < hdu.axes.size(); ++k)
        row += (k == 0 ? " " : " × ") + std::to_string(hdu.axes[k]);
    row += ", BITPIX " + std::to_string(hdu.bitpix);
    if (hdu.tileCompressed)
        row += ", kachelkomprimiert";
    return row;
}
