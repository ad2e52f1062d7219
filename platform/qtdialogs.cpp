#include "platform/qtdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>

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
    const QStringList filters = QtNameFilters(request.filter);
    QFileDialog dialog(QApplication::activeWindow(), QString(), DialogStartFolder(request.initialDir));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The descriptions already name their patterns; do not show them twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.filterIndex - 1]);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}
}  // namespace

QString DialogStartFolder(const std::string& initialDir)
{
    const QString folder = QFile::decodeName(QByteArray::fromStdString(initialDir));
    return folder.isEmpty() || QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

QStringList QtNameFilters(const std::string& filter)
{
    QStringList filters;
    for (const FileFilterEntry& entry : ParseFileFilter(filter)) {
        QStringList patterns;
        for (const std::string& pattern : entry.patterns)
            patterns << (pattern == "*.*" ? QStringLiteral("*") : QString::fromStdString(pattern));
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
