#pragma once
// The viewer's preferences: what the user chose in the "Ansicht" menu and the start state of
// "Flip", kept from one run to the next in a file of their own,
// $XDG_CONFIG_HOME/velmora/preferences.ini (or ~/.config/velmora/preferences.ini). The
// settings file velmora.ini is never written. Without a preferences file every preference
// has its start value, the state the viewer has always started in; the file is written
// only when the user changes a preference.
#include <optional>
#include <string>

#include "display/autolevels.h"
#include "display/stretch.h"

// The zoom a newly loaded picture gets: the one the last picture had (the start), the one
// that shows it whole, or 1:1.
enum class ZoomOnLoad { Kept, WholeImage, OriginalSize };
inline constexpr ZoomOnLoad kZoomsOnLoad[]
        = {ZoomOnLoad::Kept, ZoomOnLoad::WholeImage, ZoomOnLoad::OriginalSize};

struct Preferences {
    bool applyOnLoad = false;                // "Bei jedem Laden anwenden"
    std::optional<AutoContrast> autoChoice;  // the choice it repeats
    Stretch stretch = Stretch::Linear;
    std::string colorTable;  // the table's file; empty for the grey ramp
    bool reversed = false;   // "Invertiert"
    ZoomOnLoad zoomOnLoad = ZoomOnLoad::Kept;
    bool flip = true;  // "Flip" checked at the start

    bool operator==(const Preferences&) const = default;
};

// Where the preferences file is, from the environment at the time of the call.
std::string PreferencesFilePath();

// The preferences in the file at path; a missing file, key or a value not understood keeps
// the start value of that preference.
Preferences ReadPreferences(const std::string& path);
// Writes every preference to the file at path (making its folder); false when it cannot.
bool WritePreferences(const Preferences& preferences, const std::string& path);
