/*
 * Finds the per-user settings file and reads or writes its one StartupDir value. Ini opens the
 * TIniFile on first use and keeps it, so later changes to the environment do not move it.
 */
#include "ui/configoptions.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace {

const char* const kSettingsFileName = "velmora.ini";
const char* const kSection = "File";
const char* const kStartupDirKey = "StartupDir";

std::string EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string HomeDirectory()
{
    // HOME wins. The password database is asked only when HOME is unset or empty, and with neither
    // the folder becomes "/.config" at the root.
    std::string home = EnvironmentValue("HOME");
    if (home.empty())
        if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
            home = user->pw_dir;
    return home;
}

}  // namespace

std::string UserConfigFolder()
{
    std::string folder = EnvironmentValue("XDG_CONFIG_HOME");
    if (folder.empty())
        folder = HomeDirectory() + "/.config";
    return folder;
}

std::string SettingsFilePath() { return UserConfigFolder() + "/" + kSettingsFileName; }

TConfigOptions::TConfigOptions() { SetDefaults(); }

void TConfigOptions::SetDefaults() { StartupDir.clear(); }

TIniFile& TConfigOptions::Ini()
{
    // Made on the first call only, so SettingsFilePath is evaluated once per object.
    if (!IniFile)
        IniFile = std::make_unique<TIniFile>(SettingsFilePath());
    return *IniFile;
}

bool TConfigOptions::ReadSettings()
{
    StartupDir = Ini().ReadString(kSection, kStartupDirKey, StartupDir);
    return true;
}

bool TConfigOptions::WriteSettings()
{
    TIniFile& ini = Ini();
    // The configuration folder may not exist yet on a fresh account; a folder that
    // cannot be made shows up as the failed write below.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(ini.FileName()).parent_path(), ignored);
    // A failed write is reported by throwing rather than by returning false.
    if (!ini.WriteString(kSection, kStartupDirKey, StartupDir))
        throw std::runtime_error("Unable to write to " + ini.FileName());
    return true;
}
