#pragma once
// The "Bild" menu: which image of a FITS file is shown ("Erweiterung …", a list of the
// file's image HDUs) and which plane of a cube ("Nächste Ebene", PgDown; "Vorherige
// Ebene", PgUp). It knows the file shown and asks for another image of it by a signal;
// the main window loads it and tells the menu what it shows then.
#include <QObject>

#include <string>

#include "core/imagechoice.h"

class QAction;
class QMenu;
class QMenuBar;

class ImageMenu : public QObject {
    Q_OBJECT

public:
    // Adds "Bild" (object name Bild1) at the end of bar, every entry disabled until an image
    // is shown: "Erweiterung …" (Erweiterung1), "Nächste Ebene" (NaechsteEbene1),
    // "Vorherige Ebene" (VorherigeEbene1). The menu is owned by bar, the commands by this.
    ImageMenu(QMenuBar& bar, QObject* parent);

    // The file name was loaded and shows image: each entry enabled when it can act (another
    // image HDU to choose, a plane after or before the one shown).
    void ShowLoaded(const std::string& name, const LoadedImage& image);
    // Nothing is shown: every entry disabled.
    void Clear();

    // The list of the file's image HDUs, the one shown selected; another chosen is asked for
    // at its first plane.
    void ChooseHdu();
    void NextPlane();
    void PreviousPlane();

signals:
    // The user asks for choice of the file name.
    void imageRequested(const std::string& name, const ImageChoice& choice);

private:
    void RequestPlane(std::int32_t plane);

    QMenu* menu_;
    QAction* extension_;
    QAction* nextPlane_;
    QAction* previousPlane_;
    std::string name_;
    LoadedImage shown_;
};

// What the image window's caption adds for image: "HDU n" (with its EXTNAME in brackets)
// when it is not the primary, "Ebene k/n" for a cube, both joined by ", "; empty for plane
// 1 of 1 of the primary.
std::string ImagePlaceText(const LoadedImage& image);

// One row of the HDU list: index, EXTNAME, NAXISn and BITPIX, and how it is stored when
// tile-compressed ("1 SCI: 2048 × 2048 × 3, BITPIX -32, kachelkomprimiert").
std::string ImageHduRow(const ImageHdu& hdu);
