#pragma once
// The viewer's one persistent setting, the start directory of the file dialog, kept
// in the settings file velmora.ini (section "File", key "StartupDir").
//
// The file lives in the user's configuration folder: $XDG_CONFIG_HOME/velmora.ini, or
// ~/.config/velmora.ini when XDG_CONFIG_HOME is unset or empty. The program's own
// folder is never searched.
#include <memory>
#include <string>

#include "platform/inifile.h"

// The user's configuration folder ($XDG_CONFIG_HOME, or ~/.config when that is unset or
// empty), from the environment at the time of the call.
std::string UserConfigFolder();
// Where the settings file is, from the environment at the time of the call.
std::string SettingsFilePath();

class TConfigOptions {
public:
    TConfigOptions();

    void SetDefaults();
    // Always true. A missing file, section or key keeps the current StartupDir.
    bool ReadSettings();
    // True; throws std::runtime_error "Unable to write to <path>" when the file cannot
    // be written. Nothing in the viewer calls it: the file is made outside the program.
    bool WriteSettings();

    std::unique_ptr<TIniFile> IniFile;  // made by the first ReadSettings or WriteSettings, then kept
    std::string StartupDir;

private:
    TIniFile& Ini();
};
