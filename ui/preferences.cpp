/*
 * Maps Preferences to and from an INI file through QSettings, with one key for each field. Reading
 * starts from the struct's start values and replaces a field only when its key holds a value it
 * understands. Writing stores every field and syncs at once, so the returned status tells about
 * this write. The zoom on load is written and matched as a short fixed name.
 */
#include "ui/preferences.h"

#include <QSettings>
#include <QString>

#include <filesystem>
#include <system_error>

#include "ui/configoptions.h"

namespace {
const QString kApplyOnLoad = QStringLiteral("Ansicht/BeiJedemLaden");
const QString kAutoChoice = QStringLiteral("Ansicht/Automatisch");
const QString kStretch = QStringLiteral("Ansicht/Skalierung");
const QString kColorTable = QStringLiteral("Ansicht/Farbtabelle");
const QString kReversed = QStringLiteral("Ansicht/Invertiert");
const QString kZoomOnLoad = QStringLiteral("Ansicht/ZoomBeimLaden");
const QString kFlip = QStringLiteral("Start/Flip");

// Kept also serves any value outside the enum, so it shares the last return.
const char* ZoomOnLoadName(ZoomOnLoad zoom)
{
    switch (zoom) {
        case ZoomOnLoad::WholeImage:
            return "ganz";
        case ZoomOnLoad::OriginalSize:
            return "1:1";
        case ZoomOnLoad::Kept:
            break;
    }
    return "wie-zuvor";
}

std::string Text(const QSettings& file, const QString& key)
{
    return file.value(key).toString().toStdString();
}

// A yes/no value, or fallback when the key is missing or holds neither.
bool YesNo(const QSettings& file, const QString& key, bool fallback)
{
    // Booleans come back from the INI file as the strings true and false; any other text, such as
    // 1 or yes, keeps the fallback.
    const QString value = file.value(key).toString();
    if (value == QLatin1String("true"))
        return true;
    if (value == QLatin1String("false"))
        return false;
    return fallback;
}
}  // namespace

std::string PreferencesFilePath() { return UserConfigFolder() + "/velmora/preferences.ini"; }

Preferences ReadPreferences(const std::string& path)
{
    Preferences preferences;
    std::error_code error;
    // A missing path or a folder gives the start values without opening QSettings; the error code
    // keeps the check from throwing.
    if (!std::filesystem::is_regular_file(path, error))
        return preferences;
    const QSettings file(QString::fromStdString(path), QSettings::IniFormat);
    preferences.applyOnLoad = YesNo(file, kApplyOnLoad, preferences.applyOnLoad);
    // Assigned as it comes from AutoContrastFromName for the stored text, with no fallback to the
    // start value.
    preferences.autoChoice = AutoContrastFromName(Text(file, kAutoChoice));
    preferences.stretch = StretchFromName(Text(file, kStretch)).value_or(preferences.stretch);
    preferences.colorTable = Text(file, kColorTable);
    preferences.reversed = YesNo(file, kReversed, preferences.reversed);
    // Each known name is compared with the stored text; an unknown text matches none and leaves
    // the start value.
    for (const ZoomOnLoad zoom : kZoomsOnLoad)
        if (Text(file, kZoomOnLoad) == ZoomOnLoadName(zoom))
            preferences.zoomOnLoad = zoom;
    preferences.flip = YesNo(file, kFlip, preferences.flip);
    return preferences;
}

bool WritePreferences(const Preferences& preferences, const std::string& path)
{
    std::error_code ignored;  // a folder that cannot be made shows up as the failed write
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    QSettings file(QString::fromStdString(path), QSettings::IniFormat);
    file.setValue(kApplyOnLoad, preferences.applyOnLoad);
    // Without a choice an empty string is written, so the key is always present in the file.
    file.setValue(kAutoChoice,
                  preferences.autoChoice ? QString::fromUtf8(AutoContrastName(*preferences.autoChoice))
                                         : QString());
    file.setValue(kStretch, QString::fromUtf8(StretchName(preferences.stretch)));
    file.setValue(kColorTable, QString::fromStdString(preferences.colorTable));
    file.setValue(kReversed, preferences.reversed);
    file.setValue(kZoomOnLoad, QString::fromUtf8(ZoomOnLoadName(preferences.zoomOnLoad)));
    file.setValue(kFlip, preferences.flip);
    // sync writes now, so status reports a failure of this write instead of a later one.
    file.sync();
    return file.status() == QSettings::NoError;
}
