#include "platform/qtdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include "platform/bytenamedialog.h"
#include "platform/messages.h"
#include "platform/qtchoicedialogs.h"

namespace {
void ShowBox(QMessageBox::Icon icon, const std::string& text, const std::string& details = std::string())
{
    QMessageBox box(icon, QCoreApplication::applicationName(), QString::fromStdString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setInformativeText(QString::fromStdString(details));
    box.exec();
}

std::optional<std::string> RunFileDialog(const OpenFileRequest& request)
{
    ByteNameFileDialog dialog(QApplication::activeWindow(), request);
    dialog.exec();
    return dialog.ChosenFile();
}
}  // namespace

QString DialogStartFolder(const std::string& initialDir)
{
    const QString folder = QFile::decodeName(QByteArray::fromStdString(initialDir));
    return folder.isEmpty() || QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QStringList QtPatterns(const FileFilterEntry& entry)
{
    QStringList patterns;
    for (const std::string& pattern : entry.patterns)
        patterns << (pattern == "*.*" ? QStringLiteral("*") : QString::fromStdString(pattern));
    return patterns;
}

QStringList QtNameFilters(const std::string& filter)
{
    QStringList filters;
    for (const FileFilterEntry& entry : ParseFileFilter(filter)) {
        const QStringList patterns = QtPatterns(entry);
        filters << QStringLiteral("%1 (%2)").arg(QString::fromStdString(entry.description),
                                                 patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

namespace {
void KeepQtSettingsInMemory()
{
    // Qt's file dialog reads and writes its history, sizes and last folder in Qt's own
    // settings file (QtProject.conf in the user's configuration folder) each time it closes.
    // Below /dev/null no folder can be made, so those settings stay in memory and Qt writes
    // nothing, not even a lock file.
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}
}  // namespace

void InstallQtDialogs()
{
    KeepQtSettingsInMemory();
    Messages().showMessage = [](const std::string& text) { ShowBox(QMessageBox::NoIcon, text); };
    Messages().showError = [](const std::string& text) { ShowBox(QMessageBox::Critical, text); };
    Messages().showDetailedMessage = [](const std::string& text, const std::string& details) {
        ShowBox(QMessageBox::NoIcon, text, details);
    };
    FileChooser() = RunFileDialog;
    InstallQtChoiceDialogs();
}
