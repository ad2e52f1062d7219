#pragma once
// The contrast entries of the "Ansicht" menu, after the zoom entries: the automatic
// levels, the levels typed, the stretch, the colour table and the histogram window. Their
// keys (Z, H) work application-wide as the zoom keys do.
#include <array>
#include <iterator>

#include "display/autolevels.h"
#include "display/stretch.h"

class QAction;
class QMenu;
class QObject;

struct ContrastMenu {
    // "Automatischer Kontrast" (Automatisch1): one entry per choice in kAutoContrasts
    // order, object names Auto_ and the choice's command-line name; zscale has key Z.
    QMenu* automatic;
    std::array<QAction*, std::size(kAutoContrasts)> choices;
    QAction* applyOnLoad;  // "Bei jedem Laden anwenden", checkable, off; BeiJedemLaden1
    QAction* typedLevels;  // "Grenzen eingeben …", after "Automatischer Kontrast"; GrenzenEingeben1
    // "Skalierung" (Skalierung1): exclusive, checkable, in kStretches order, Linear
    // checked; object names Stretch_ and the command-line name.
    QMenu* scaling;
    std::array<QAction*, std::size(kStretches)> stretches;
    QAction* loadColorTable;  // "Farbtabelle laden …"; FarbtabelleLaden1
    QAction* grey;            // "Graustufen"; Graustufen1
    QAction* inverted;        // "Invertiert", checkable, off; Invertiert1
    QAction* histogram;       // "Histogramm", checkable, off, key H; Histogramm1
};

// Adds the entries at the end of view after a separator; owner owns the commands.
ContrastMenu AddContrastEntries(QMenu& view, QObject& owner);
