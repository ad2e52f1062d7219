// How the main window shows the picture besides its levels: the stretch, the colour table
// and the preferences that keep them from one run to the next.
#include <QAction>
#include <QCheckBox>
#include <QSignalBlocker>

#include <algorithm>

#include "platform/messages.h"
#include "support/exedir.h"
#include "ui/fitsmain1.h"

void TMainform::StretchClick(Stretch stretch)
{
    // The stretch is stored and saved before any redraw, so the choice is kept even when no image
    // is loaded.
    view_.stretch = stretch;
    SavePreferences();
    if (document_.HasImage())
        ShowCurrentImage();
}

void TMainform::FarbtabelleLaden1Click()
{
    if (colorTableDialog_.Execute())
        ColorTableEntryClick(colorTableDialog_.FileName);
}

// An empty file name selects the grey table in ColorTableEntryClick.
void TMainform::Graustufen1Click() { ColorTableEntryClick({}); }

void TMainform::ColorTableEntryClick(const std::string& file)
{
    PaletteColours table {};
    // The table is read in the direction the inverted entry shows, so a new table keeps the
    // current reversal.
    const bool reversed = contrastMenu_.inverted->isChecked();
    const bool read = file.empty() ? GreyColorTable(table, reversed)
                                   : ReadChosenColorTable(file, table, reversed, ProgramDirectory());
    // On failure the view keeps its table, file and palette, and nothing is saved.
    if (!read) {
        colorTables_.MarkInUse(view_.colorTableFile);  // the entry clicked took the check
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
    PaletteColours table = view_.colorTable;
    std::reverse(table.begin(), table.end());
    UseColorTable(table, view_.colorTableFile);
    SavePreferences();
}

// The one place the colour table changes: it stores table and file, moves the menu check to file,
// rebuilds the display palette with paletteSize_ entries and redraws a loaded image. The click
// handlers save afterwards; ApplyPreferences does not.
void TMainform::UseColorTable(const PaletteColours& table, const std::string& file)
{
    view_.colorTable = table;
    view_.colorTableFile = file;
    colorTables_.MarkInUse(file);
    view_.palette = MakeDisplayPalette(view_.colorTable, paletteSize_);
    if (document_.HasImage())
        ShowCurrentImage();
}

// reversed is taken from the menu entry, not from the table, which holds no mark of its direction.
Preferences TMainform::CurrentPreferences() const
{
    Preferences preferences;
    preferences.applyOnLoad = contrastMenu_.applyOnLoad->isChecked();
    preferences.autoChoice = view_.lastAutoChoice;
    preferences.stretch = view_.stretch;
    preferences.colorTable = view_.colorTableFile;
    preferences.reversed = contrastMenu_.inverted->isChecked();
    preferences.zoomOnLoad = ChosenZoomOnLoad();
    preferences.flip = panel_.flip->isChecked();
    return preferences;
}

void TMainform::ApplyPreferences(const Preferences& preferences)
{
    contrastMenu_.applyOnLoad->setChecked(preferences.applyOnLoad);
    // The stored choice is kept only while applying on load is on; otherwise it is dropped.
    view_.lastAutoChoice = preferences.applyOnLoad ? preferences.autoChoice : std::nullopt;
    view_.stretch = preferences.stretch;
    // Entry k of the stretch menu stands for kStretches[k]: only the one equal to the stored
    // stretch ends up checked.
    for (std::size_t k = 0; k < contrastMenu_.stretches.size(); ++k)
        contrastMenu_.stretches[k]->setChecked(kStretches[k] == preferences.stretch);
    contrastMenu_.inverted->setChecked(preferences.reversed);
    PaletteColours table {};
    std::string file = preferences.colorTable;
    // A missing or unreadable table file falls back to grey, and the name is cleared so the next
    // save stores an empty name rather than the file that failed.
    if (file.empty() || !ReadChosenColorTable(file, table, preferences.reversed, ProgramDirectory())) {
        GreyColorTable(table, preferences.reversed);
        file.clear();
    }
    UseColorTable(table, file);
    for (std::size_t k = 0; k < zoomOnLoad_.choices.size(); ++k)
        zoomOnLoad_.choices[k]->setChecked(kZoomsOnLoad[k] == preferences.zoomOnLoad);
    const QSignalBlocker quiet(panel_.flip);  // no image yet to flip
    panel_.flip->setChecked(preferences.flip);
}

// Every preference is written each time, not only the one that changed.
void TMainform::SavePreferences() { WritePreferences(CurrentPreferences(), PreferencesFilePath()); }

ZoomOnLoad TMainform::ChosenZoomOnLoad() const
{
    for (std::size_t k = 0; k < zoomOnLoad_.choices.size(); ++k)
        if (zoomOnLoad_.choices[k]->isChecked())
            return kZoomsOnLoad[k];
    // Kept when no choice is checked.
    return ZoomOnLoad::Kept;
}
